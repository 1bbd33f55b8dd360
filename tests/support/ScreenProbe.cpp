/*
 * Copies the simulated screen into Shots and compares their pixels with a text, a bitmap, one
 * colour or another Shot. The box checks stop at the first pixel that differs and hand failure() a
 * predicate, which it runs again over the box to mark every wrong pixel for the pictures. Expected
 * glyphs are not stored: the display's own print draws them, on a fresh device in mask() or on the
 * current one in printed(), and they are read back from the screen buffer. Display state is
 * global, so the order in which colours, font and cursor are set matters throughout. The count
 * that Quiet keeps makes failure() answer without pictures.
 */
#include "tests/support/ScreenProbe.h"

#include <algorithm>
#include <cstdio>

#include "platform/LittleEndian.h"
#include "platform/Pokitto.h"
#include "platform/host/HostDevice.h"
#include "sim/core/SimHarness.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenGallery.h"
#include "tests/support/ScreenPictures.h"
#include "ui/Palette.h"

namespace probe {

namespace {

// What a check looks at: the screen buffer, pictured in the application's palette, or the LCD.
enum class Seen { Buffer, Lcd };

// The Quiet scopes open now.
int quietScopes = 0;

// A failed check of the box (x, y, w, h) of what it looked at: what it found first, and the
// pictures of the screen and of every pixel in the box that `isWrong`, kept for a look; only
// what it found when the check is a question (Quiet).
::testing::AssertionResult failure(const Shot& shot, const std::string& what, int x, int y, int w,
                                   int h, const std::function<bool(int, int)>& isWrong,
                                   Seen seen = Seen::Buffer) {
  // Returning before `isWrong` is run spares a search over many candidates the marking and the
  // pictures.
  if (quietScopes > 0) return ::testing::AssertionFailure() << what;
  std::vector<bool> wrong(kW * kH);
  // A box may reach over the screen's edge: textAt with the cursor at x = 0 asks for column -1.
  // Clamping keeps such coordinates from `isWrong`, which reads the shot with them.
  for (int j = std::max(y, 0); j < std::min(y + h, kH); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, kW); ++i)
      wrong[static_cast<size_t>(j * kW + i)] = isWrong(i, j);
  const support::Rgb screen = seen == Seen::Lcd ? support::rgbOfLcd(shot.lcd.data())
                                                : support::rgbOfBuffer(shot.px.data(), popPalette);
  return ::testing::AssertionFailure()
         << what << support::ScreenGallery::keepFailedCheck(what, screen, wrong, x, y, w, h);
}

std::string pixelFound(int x, int y, const std::string& is) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + is;
}

std::string pixelFound(int x, int y, int is) { return pixelFound(x, y, std::to_string(is)); }

std::string rgb565Text(uint16_t rgb565) {
  // Seven characters at most, "0x", four digits and the terminator, since a uint16_t never needs a
  // fifth digit.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", rgb565);
  return text;
}

// Why one pixel of what the shot holds cannot be looked at; empty when it can.
std::string cannotLookAt(const Shot& shot, int x, int y, Seen seen) {
  // readFb fills only `px` and readLcd only `lcd`, so the size tells which one the shot holds.
  // Without this test at() would throw instead of the check failing with a reason.
  const size_t held = seen == Seen::Lcd ? shot.lcd.size() : shot.px.size();
  if (held != static_cast<size_t>(kW * kH))
    return seen == Seen::Lcd ? "the shot holds no LCD" : "the shot holds no screen buffer";
  // Both coordinates are tested, not the index: (-1, 1) gives 1 * 220 - 1 = 219, a valid index
  // that belongs to the last pixel of row 0.
  if (x < 0 || y < 0 || x >= kW || y >= kH)
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is off the screen";
  return "";
}

// A check of the one pixel (x, y) of what it looks at: `wrong` says what it found there when
// that is not what the check expects, and nothing when it is.
::testing::AssertionResult onePixel(const Shot& shot, int x, int y, Seen seen,
                                    const std::function<std::string()>& wrong) {
  // This has to come before `wrong()`, which reads the shot at (x, y).
  const std::string cannot = cannotLookAt(shot, x, y, seen);
  if (!cannot.empty()) return ::testing::AssertionFailure() << cannot;
  const std::string what = wrong();
  if (what.empty()) return ::testing::AssertionSuccess();
  // The box is the single pixel, so a predicate that is always true marks just that one.
  return failure(
      shot, what, x, y, 1, 1, [](int, int) { return true; }, seen);
}

}  // namespace

// printed() sets the font, the text colours and the invisible colour back to these same values,
// partly as plain numbers, so a change here has to be made there too.
void setUpDisplay() {
  using namespace Pokitto;
  Display::setFont(font5x7);
  Display::load565Palette(popPalette);
  Display::setInvisibleColor(Palette::kTransparent);
  Display::setColor(Palette::kWhite, Palette::kTransparent);
  Display::persistence = true;
  Display::fontSize = 1;
}

Shot take(const SimHarness& sim) {
  Shot s;
  s.px.assign(sim.screenBuffer(), sim.screenBuffer() + kW * kH);
  s.lcd.assign(sim.lcd(), sim.lcd() + kW * kH);
  return s;
}

Shot readFb(const std::string& path) {
  Shot s;
  // An expectation that fails does not stop the function. The resize below then pads or cuts the
  // data to a full screen, so later calls of at() on the screen stay in range.
  s.px = support::readHostFile(path);
  EXPECT_EQ(s.px.size(), static_cast<size_t>(kW * kH)) << "no screen buffer in " << path;
  s.px.resize(kW * kH);
  return s;
}

Shot readLcd(const std::string& path) {
  support::Bytes raw = support::readHostFile(path);
  EXPECT_EQ(raw.size(), static_cast<size_t>(2 * kW * kH)) << "no LCD in " << path;
  // The loop below reads two bytes for each of the 38720 pixels, so a short file must first be
  // brought to 77440 bytes.
  raw.resize(2 * kW * kH);
  Shot s;
  s.lcd.resize(kW * kH);
  // The low byte comes first: the bytes 0x11, 0x0D make the colour 0x0D11.
  for (size_t i = 0; i < s.lcd.size(); ++i) s.lcd[i] = LittleEndian::read16(&raw[2 * i]);
  return s;
}

std::vector<bool> mask(const std::function<void()>& draw) {
  // Declared before the harness, so it is still there when the harness is destroyed.
  const support::ScreenGallery::Unpictured reference;
  SimHarness sim;
  sim.run([&] {
    using namespace Pokitto;
    // The invisible colour is moved away from 9 while the screen is filled with 9, and becomes 9
    // only when the text background has to be left out.
    Display::setInvisibleColor(255);
    Display::fillScreen(9);
    Display::setInvisibleColor(9);
    Display::setColor(1, 9);
    draw();
    Display::fontSize = 1;
  });
  std::vector<bool> m(kW * kH);
  const uint8_t* drawn = sim.screenBuffer();
  // Only colour 1 counts, so whatever `draw` paints after choosing another colour is missing from
  // the mask.
  for (int i = 0; i < kW * kH; ++i) m[static_cast<size_t>(i)] = drawn[i] == 1;
  return m;
}

std::vector<bool> textMask(const std::string& text, int x, int y, const unsigned char* font,
                           int size) {
  // Font, size and cursor are set inside the lambda because mask() starts a fresh device first.
  return mask([&] {
    Pokitto::Display::setFont(font);
    Pokitto::Display::fontSize = static_cast<uint8_t>(size);
    Pokitto::Display::setCursor(static_cast<int16_t>(x), static_cast<int16_t>(y));
    Pokitto::Display::print(text.c_str());
  });
}

::testing::AssertionResult sameInBox(const Shot& shot, const std::vector<bool>& expected,
                                     uint8_t colour, int x, int y, int w, int h) {
  int set = 0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // Clipped pixels are not counted in `set` either, so a text wholly off the screen ends at
      // the check after the loops.
      if (i < 0 || j < 0 || i >= kW || j >= kH) continue;
      const bool want = expected[static_cast<size_t>(j * kW + i)];
      const bool got = shot.at(i, j) == colour;
      set += want;
      // It fails both ways, for a glyph pixel that is missing and for a stray one of the same
      // colour. Where nothing is expected, pixels of other colours pass.
      if (want != got) {
        return failure(shot,
                       pixelFound(i, j, shot.at(i, j)) + ", expected " + (want ? "" : "not ") +
                           "colour " + std::to_string(colour),
                       x, y, w, h, [&](int a, int b) {
                         return expected[static_cast<size_t>(b * kW + a)] !=
                                (shot.at(a, b) == colour);
                       });
      }
    }
  }
  // Reached when the box matched but nothing was expected in it. Passing would let a misplaced box
  // or an empty text prove nothing, and the predicate marks no pixel since none is wrong.
  if (set == 0)
    return failure(shot, "nothing expected in the box", x, y, w, h, [](int, int) { return false; });
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameInBox(const Shot& shot, const Shot& expected, int x, int y, int w,
                                     int h) {
  // There is no clipping here, so the box must lie on the screen: column 220 would be read as
  // column 0 of the next row in both shots.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (shot.at(i, j) != expected.at(i, j))
        return failure(
            shot,
            pixelFound(i, j, shot.at(i, j)) + ", expected " + std::to_string(expected.at(i, j)), x,
            y, w, h, [&](int a, int b) { return shot.at(a, b) != expected.at(a, b); });
  return ::testing::AssertionSuccess();
}

namespace {

// The pixels of `colour` that the kit prints for the text at (x, y), on the device as it is:
// its screen buffer and font size are put back, the font and colours set back to the
// application's own. The end of the text's cells goes to *endX.
std::vector<bool> printed(const std::string& text, int x, int y, uint8_t colour,
                          const unsigned char* font, int size, int* endX) {
  using namespace Pokitto;
  const uint8_t* buffer = HostDevice::screenBuffer();
  // Copied before the fill below, because `buffer` points at the live screen.
  const std::vector<uint8_t> saved(buffer, buffer + kW * kH);
  const uint8_t savedSize = Display::fontSize;
  const int16_t cursorX = Display::getCursorX(), cursorY = Display::getCursorY();
  Display::setInvisibleColor(255);
  // The background has to differ from the text's colour, or every pixel would count as text: 13
  // serves for all colours but 13 itself, which gets 12.
  Display::fillScreen(colour == 13 ? 12 : 13);
  Display::setInvisibleColor(9);
  Display::setFont(font);
  Display::fontSize = static_cast<uint8_t>(size);
  Display::setColor(colour, 9);
  Display::setCursor(static_cast<int16_t>(x), static_cast<int16_t>(y));
  // The cursor is read right after the print, before it is put back below, since it marks where
  // the text's cells end.
  Display::print(text.c_str());
  *endX = Display::getCursorX();
  std::vector<bool> m(kW * kH);
  const uint8_t* drawn = HostDevice::screenBuffer();
  for (int i = 0; i < kW * kH; ++i) m[static_cast<size_t>(i)] = drawn[i] == colour;
  // With 9 still invisible, saved pixels of colour 9 would not be drawn and the reference text
  // would show through there.
  Display::setInvisibleColor(255);
  // Index 221 is column 221 % 220 = 1 of row 221 / 220 = 1.
  for (int i = 0; i < kW * kH; ++i)
    Display::drawPixel(static_cast<int16_t>(i % kW), static_cast<int16_t>(i / kW),
                       saved[static_cast<size_t>(i)]);
  Display::setInvisibleColor(9);
  Display::fontSize = savedSize;
  Display::setCursor(cursorX, cursorY);
  Display::setFont(font5x7);
  Display::setColor(3, 9);
  return m;
}

}  // namespace

::testing::AssertionResult textAt(const Shot& shot, const std::string& text, int x, int y,
                                  uint8_t colour, const unsigned char* font, int size,
                                  int trailing) {
  int endX = x;
  const std::vector<bool> expected = printed(text, x, y, colour, font, size, &endX);
  // The height of one line, so the text must not contain a line break.
  const int height = font[1] * size;
  // The box runs from column x - 1 to endX - 1 + trailing. With x = 16, endX = 100 and trailing =
  // 6 it is 91 wide and covers columns 15 to 105. The extra columns catch a text that goes on
  // after the expected one.
  return sameInBox(shot, expected, colour, x - 1, y - 1, endX - x + 1 + trailing, height + 2);
}

::testing::AssertionResult filled(const Shot& shot, int x, int y, int w, int h, uint8_t colour) {
  // The rectangle must lie on the screen. One with no width or height passes without a pixel being
  // read.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (shot.at(i, j) != colour)
        return failure(shot, pixelFound(i, j, shot.at(i, j)) + ", not " + std::to_string(colour), x,
                       y, w, h, [&](int a, int b) { return shot.at(a, b) != colour; });
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult bitmapAt(const Shot& shot, const unsigned char* bitmap, int x, int y,
                                    int under) {
  const int w = bitmap[0], h = bitmap[1];
  // The colour the bitmap asks for at its pixel (i, j); negative: anything.
  auto wanted = [&](int i, int j) {
    // Two header bytes, width and height, come before the pixels, which are packed two to a byte
    // with the left one in the high half. With w = 4, pixel (3, 1) is number 7, in the low half of
    // byte 2 + 3 = 5.
    const uint8_t byte = bitmap[2 + (j * w + i) / 2];
    const uint8_t v = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
    // The result is an int so that a negative `under` survives as "anything".
    return v == 9 ? under : v;
  };
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // A bitmap wholly off the screen therefore passes.
      if (x + i < 0 || y + j < 0 || x + i >= kW || y + j >= kH) continue;
      const int want = wanted(i, j);
      if (want >= 0 && shot.at(x + i, y + j) != want)
        return failure(shot,
                       "bitmap pixel (" + std::to_string(i) + ", " + std::to_string(j) + ") at (" +
                           std::to_string(x + i) + ", " + std::to_string(y + j) + ") is " +
                           std::to_string(shot.at(x + i, y + j)) + ", not " + std::to_string(want),
                       x, y, w, h, [&](int a, int b) {
                         // failure() passes screen coordinates, while wanted() takes the bitmap's
                         // own.
                         const int c = wanted(a - x, b - y);
                         return c >= 0 && shot.at(a, b) != c;
                       });
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult pixelIs(const Shot& shot, int x, int y, uint8_t colour) {
  return onePixel(shot, x, y, Seen::Buffer, [&]() -> std::string {
    if (shot.at(x, y) == colour) return "";
    return pixelFound(x, y, shot.at(x, y)) + ", not " + std::to_string(colour);
  });
}

::testing::AssertionResult pixelIsNot(const Shot& shot, int x, int y, uint8_t colour) {
  return onePixel(shot, x, y, Seen::Buffer, [&]() -> std::string {
    if (shot.at(x, y) != colour) return "";
    // The pixel found has the unwanted colour itself, so `colour` serves as both.
    return pixelFound(x, y, colour) + ", expected any colour but " + std::to_string(colour);
  });
}

::testing::AssertionResult lcdPixelIs(const Shot& shot, int x, int y, uint16_t rgb565) {
  return onePixel(shot, x, y, Seen::Lcd, [&]() -> std::string {
    if (shot.lcdAt(x, y) == rgb565) return "";
    return "LCD " + pixelFound(x, y, rgb565Text(shot.lcdAt(x, y))) + ", not " + rgb565Text(rgb565);
  });
}

// A count rather than a flag, so the end of an inner scope leaves an outer one quiet.
Quiet::Quiet() { ++quietScopes; }

// It also runs when a check throws, so the count cannot stay raised.
Quiet::~Quiet() { --quietScopes; }

}  // namespace probe
