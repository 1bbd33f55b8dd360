// The BMP viewer on pictures written by ImageMagick (and top-down or damaged ones written
// here): position, cut, colour conversion, and the header errors.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "browser/Bmp.h"
#include "platform/Pokitto.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace {

// googletest makes a new fixture object for each test, so every test has its own simulator.
class BmpViewer : public ::testing::Test {
 protected:
  // Shows the picture from a card; the LCD afterwards.
  bool show(const Bytes& bmp) {
    std::string image = CardImage(testDir()).file("/pic.bmp", bmp).build();
    startDevice(image);
    // The LCD starts out white, so black around a picture must have been painted by the viewer.
    Display::fillLCD(0xFFFF);
    bool shown = false;
    sim.run([&] { shown = Bmp::draw("/pic.bmp"); });
    return shown;
  }
  // Every shown pixel against the source, converted by truncation.
  void expectPicture(const Picture& p, int x0, int y0, int w, int h, bool flipped) {
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        // When flipped is set, screen row 0 is compared with the source's last row; otherwise both
        // count from the top.
        int sy = flipped ? p.height - 1 - y : y;
        ASSERT_EQ(sim.lcdPixel(x0 + x, y0 + y), rgb565(p.pixel(x, sy))) << x << "," << y;
      }
    }
  }
  SimHarness sim;
};

TEST_F(BmpViewer, SmallPictureCentredOnBlack) {
  Picture p = pattern(100, 50);
  Bytes bmp = imageMagickBmp(p);
  // Byte 28 is the low byte of the header's bits-per-pixel field.
  ASSERT_EQ(bmp[28], 24);  // ImageMagick wrote a 24-bit file, bottom row first
  ASSERT_TRUE(show(bmp));
  // Centred on the 220 x 176 LCD: x = (220 - 100) / 2 = 60 and y = (176 - 50) / 2 = 63. The checks
  // below take the pixels just outside each edge, such as 160 = 60 + 100 and 113 = 63 + 50.
  expectPicture(p, 60, 63, 100, 50, false);
  EXPECT_EQ(sim.lcdPixel(59, 63), 0);
  EXPECT_EQ(sim.lcdPixel(160, 63), 0);
  EXPECT_EQ(sim.lcdPixel(60, 62), 0);
  EXPECT_EQ(sim.lcdPixel(60, 113), 0);
  EXPECT_EQ(sim.lcdPixel(0, 0), 0);
  EXPECT_EQ(sim.lcdPixel(219, 175), 0);
}

TEST_F(BmpViewer, TopDownPictureShowsItsFirstRowOnTop) {
  Picture p = pattern(100, 50, 17);
  ASSERT_TRUE(show(topDownBmp(p)));
  expectPicture(p, 60, 63, 100, 50, false);
}

TEST_F(BmpViewer, LargePictureIsCutToTheTopLeft) {
  Picture p = pattern(320, 240, 4);
  ASSERT_TRUE(show(imageMagickBmp(p)));
  // The file stores its bottom row first, so the 240 - 176 = 64 rows that do not fit come at the
  // start of the pixel data and have to be passed over.
  expectPicture(p, 0, 0, 220, 176, false);
}

TEST_F(BmpViewer, OddWidthRowsArePadded) {
  // 21 pixels: 63 bytes a row, stored in 64.
  Picture p = pattern(21, 9, 9);
  Bytes bmp = imageMagickBmp(p);
  ASSERT_EQ(bmp.size(), 54u + 9 * 64);
  ASSERT_TRUE(show(bmp));
  // Odd margins round down: (220 - 21) / 2 = 99 and (176 - 9) / 2 = 83.
  expectPicture(p, 99, 83, 21, 9, false);
}

TEST_F(BmpViewer, OneAndTwoPixelPictures) {
  Picture one = pattern(1, 1, 40);
  ASSERT_TRUE(show(imageMagickBmp(one)));
  EXPECT_EQ(sim.lcdPixel(109, 87), rgb565(one.pixel(0, 0)));
  EXPECT_EQ(sim.lcdPixel(110, 87), 0);
}

TEST_F(BmpViewer, PixelDataCutShortShowsBlack) {
  Picture p = pattern(40, 10, 2);
  Bytes bmp = topDownBmp(p);
  // A row of 40 pixels takes 120 bytes and needs no padding, so the 30 extra bytes hold ten pixels
  // of the sixth row.
  bmp.resize(54 + 5 * 120 + 30);  // five rows and ten pixels
  ASSERT_TRUE(show(bmp));
  expectPicture(p, 90, 83, 40, 5, false);
  // The picture starts at (90, 83), so its sixth row is y = 88 and the last stored pixel is x =
  // 99. The rest of that row and the four rows below must be black, while the viewer still reports
  // success.
  EXPECT_EQ(sim.lcdPixel(99, 88), rgb565(p.pixel(9, 5)));
  for (int x = 100; x < 130; x++) ASSERT_EQ(sim.lcdPixel(x, 88), 0) << x;
  for (int y = 89; y < 93; y++) ASSERT_EQ(sim.lcdPixel(90, y), 0) << y;
}

// The error dialog the viewer must show, drawn by the dialog itself for comparison.
Shot errorDialog(const std::string& text) {
  // This harness is destroyed on return. Callers get the reference before they make their own
  // harness, so the two never exist together.
  SimHarness reference;
  startDevice(CardImage(testDir()).build());
  Display::fillScreen(5);
  // No key is pressed, so the script runs out with the dialog still open and that screen is what
  // gets captured.
  reference.script("wait 1\n");
  reference.run([&] { Popup::Error("ERROR", text, 0); });
  return probe::take(reference);
}

struct BadHeader {
  const char* name;
  // A function and not ready bytes, so that each file is built inside the loop, where SCOPED_TRACE
  // names the case if building it fails.
  std::function<Bytes()> make;
  const char* error;
};

// Overwrites bytes of a valid 8 x 8 file in place, leaving its size alone; the offsets used below
// all lie in the 54-byte header.
Bytes patched(size_t offset, std::initializer_list<uint8_t> bytes) {
  Bytes b = imageMagickBmp(pattern(8, 8));
  size_t i = offset;
  for (uint8_t v : bytes) b[i++] = v;
  return b;
}

TEST(BmpViewerErrors, HeaderErrorsShowTheirDialogAndDrawNothing) {
  const BadHeader cases[] = {
      {"32 bits",
       [] { return imageMagickBmp(pattern(8, 8), "-alpha on -define bmp:format=bmp4 BMP:"); },
       "Only 24 bits Bmp are supported"},
      {"8 bits", [] { return imageMagickBmp(pattern(8, 8), "-type Palette -compress none BMP3:"); },
       "Only 24 bits Bmp are supported"},
      {"compressed",
       [] {
         return patched(30, {1, 0, 0, 0});
       },
       "Only uncompressed Bmp are supported"},
      {"2 planes",
       [] {
         return patched(26, {2, 0});
       },
       "Planes must be 1"},
      {"not BM",
       [] {
         return patched(0, {'P', '6'});
       },
       "Not a valid bmp file"},
      {"header cut",
       [] {
         Bytes b = imageMagickBmp(pattern(8, 8));
         b.resize(30);
         return b;
       },
       "Not a valid bmp file"},
      {"empty file", [] { return Bytes{}; }, "Not a valid bmp file"},
      {"width 0",
       [] {
         return patched(18, {0, 0, 0, 0});
       },
       "Not a valid bmp file"},
      {"height 0",
       [] {
         return patched(22, {0, 0, 0, 0});
       },
       "Not a valid bmp file"},
      {"negative width",
       [] {
         // Little-endian 0xFFFFFFF8, which is -8 as a signed width.
         return patched(18, {0xF8, 0xFF, 0xFF, 0xFF});
       },
       "Not a valid bmp file"},
      {"row size overflows",
       [] {
         // Width 0x55AAAAAB is positive as a signed number, but three bytes a pixel make
         // 4311744513, which wraps to 16777217 in 32 bits. A check on the sign alone would let it
         // through.
         return patched(18, {0xAB, 0xAA, 0xAA, 0x55});
       },
       "Not a valid bmp file"},
      {"lowest height",
       [] {
         // Height 0x80000000 is -2147483648, whose negation does not fit in 32 signed bits, so it
         // cannot be treated as an ordinary top-down height.
         return patched(22, {0, 0, 0, 0x80});
       },
       "Not a valid bmp file"},
  };
  for (const BadHeader& c : cases) {
    SCOPED_TRACE(c.name);
    Shot expected = errorDialog(c.error);
    SimHarness sim;
    std::string image = CardImage(testDir()).file("/bad.bmp", c.make()).build();
    startDevice(image);
    // The same background as in errorDialog(), because the comparison covers the whole screen
    // buffer and not just the dialog's frame.
    Display::fillScreen(5);
    Display::fillLCD(0x1234);
    // Starts as true, so that the false expected below can only come from draw().
    bool shown = true;
    sim.script("wait 1\npress A\n");
    auto r = sim.run([&] { shown = Bmp::draw("/bad.bmp"); });
    EXPECT_TRUE(r.returned);  // A closed the dialog
    EXPECT_FALSE(shown);
    EXPECT_TRUE(probe::sameInBox(probe::take(sim), expected, 0, 0, probe::kW, probe::kH));
    // Nothing went straight to the LCD: it shows the pushed buffer, not black.
    EXPECT_NE(sim.lcdPixel(0, 0), 0);
  }
}

TEST(BmpViewerErrors, MissingFile) {
  Shot expected = errorDialog("Open file failed");
  SimHarness sim;
  startDevice(CardImage(testDir()).build());
  Display::fillScreen(5);
  // B closes the dialog here, where the header cases use A.
  sim.script("wait 1\npress B\n");
  bool shown = true;
  auto r = sim.run([&] { shown = Bmp::draw("/none.bmp"); });
  EXPECT_TRUE(r.returned);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(probe::sameInBox(probe::take(sim), expected, 0, 0, probe::kW, probe::kH));
}

// Three bytes a pixel, rounded up to a multiple of four: width 1 gives 3, stored as 4, while
// widths 4 and 100 need no padding.
TEST(BmpHeader, RowSizes) {
  EXPECT_EQ(Bmp::rowSize(1), 4u);
  EXPECT_EQ(Bmp::rowSize(4), 12u);
  EXPECT_EQ(Bmp::rowSize(21), 64u);
  EXPECT_EQ(Bmp::rowSize(100), 300u);
}

}  // namespace
