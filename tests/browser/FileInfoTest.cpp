// The file information dialogs: any file or folder, a POP game, a loader image.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "PopWriter.h"
#include "browser/FileInfo.h"
#include "browser/Pop.h"
#include "platform/Pokitto.h"
#include "platform/ff.h"
#include "ui/Icons.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace {

constexpr long kMay25of2019 = 1558742400;  // 2019-05-25 00:00:00 UTC

TEST(SizeText, KilobytesWithOneDigit) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0.0 KB"},      {100, "0.0 KB"},
      {101, "0.0 KB"},    {102, "0.1 KB"},
      {1023, "0.9 KB"},   {1024, "1.0 KB"},
      {1536, "1.5 KB"},   {2047, "1.9 KB"},
      {10240, "10.0 KB"}, {0xFFFFFFFFu, "4194303.9 KB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Popup::sizeText(bytes), text) << bytes;
}

class FileInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    image = CardImage(testDir())
                .file("/a1536.txt", Bytes(1536, 'a'), kMay25of2019)
                .file("/b2047.bin", Bytes(2047, 'b'), kMay25of2019 + 13 * 3600 + 7 * 60 + 31)
                .file("/c100.dat", Bytes(100, 'c'))
                .file("/ro.txt", Bytes(3, 'r'))
                .attrib("/ro.txt", "+r")
                .folder("/Games")
                .folder("/Quernfold-pictures-of-summer")
                .file("/Quernfold-pictures-of-summer/a-rather-long-file-name.txt", Bytes(5000, 'x'))
                .build();
  }
  // Runs the dialog until the script ends; the screen it left.
  Shot show(const std::string& path, const std::string& script = "wait 2\n") {
    SimHarness sim;
    startDevice(image);
    Display::fillScreen(6);
    sim.script(script);
    sim.run([&] { Popup::fileInfo(path); });
    return probe::take(sim);
  }
  std::string image;
};

TEST_F(FileInfo, SizeTimeStampAndAttributes) {
  struct Case {
    const char* path;
    const char* size;
    const char* stamp;
    const char* attributes;
  } cases[] = {
      {"/a1536.txt", "Size: 1.5 KB", "Timestamp: 2019/05/25, 00:00", "Attributes: ----A"},
      {"/b2047.bin", "Size: 1.9 KB", "Timestamp: 2019/05/25, 13:07", "Attributes: ----A"},
      {"/c100.dat", "Size: 0.0 KB", nullptr, "Attributes: ----A"},
      {"/ro.txt", "Size: 0.0 KB", nullptr, "Attributes: -R--A"},
      {"/Games", "Size: 0.0 KB", "Timestamp: 2025/06/01, 12:00", "Attributes: D----"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Shot fb = show(c.path);
    EXPECT_TRUE(probe::filled(fb, 20, 19, 180, 5, 3));  // the tall frame's surface
    EXPECT_TRUE(probe::pixelIs(fb, 10, 80, 6));         // its outline
    EXPECT_TRUE(probe::pixelIs(fb, 15, 68, 6));         // the rule
    EXPECT_TRUE(probe::pixelIs(fb, 204, 68, 6));
    EXPECT_TRUE(probe::textAt(fb, c.path, 16, 25, 4));
    EXPECT_TRUE(probe::textAt(fb, c.size, 16, 33, 8));
    FILINFO info{};
    ASSERT_EQ(f_stat(c.path, &info), FR_OK);
    EXPECT_TRUE(probe::textAt(fb, std::string("Short Name: ") + info.fname, 18, 75, 0));
    if (c.stamp) {
      EXPECT_TRUE(probe::textAt(fb, c.stamp, 18, 88, 0));
    }
    EXPECT_TRUE(probe::textAt(fb, c.attributes, 18, 101, 0));
    EXPECT_TRUE(probe::pixelIs(fb, 76, 145, 6));  // the button
    EXPECT_TRUE(probe::textAt(fb, "A: Close", 86, 141, 3));
  }
}

TEST_F(FileInfo, AShortNameByteAboveAsciiShowsAsOneBlock) {
  // "CAFÉ.TXT" as a DOS tool writes it: 0xC9 in the 8.3 slot, no long name (the slot keeps the
  // lower-case marks the file had, so the short name shows in lower case).
  CardImage::patchSlot(image, "A1536   TXT", "CAF\xC9    TXT");
  Shot fb = show("/CAF\u00C9.TXT");
  EXPECT_TRUE(probe::textAt(fb, "/CAF\x7F.TXT", 16, 25, 4));
  EXPECT_TRUE(probe::textAt(fb, "Short Name: caf\x7F.txt", 18, 75, 0));
}

TEST_F(FileInfo, LongPathWrapsAndTheSizeFollows) {
  std::string path = "/Quernfold-pictures-of-summer/a-rather-long-file-name.txt";
  Shot fb = show(path);
  // The same wrapping call gives the expected lines, each ended by a newline. They are probed from
  // x 0 and not 16, so leading spaces count as part of the text.
  std::string lines = Popup::fmt(4, 30, path);
  int y = 25;
  size_t start = 0, end;
  while ((end = lines.find('\n', start)) != std::string::npos) {
    EXPECT_TRUE(probe::textAt(fb, lines.substr(start, end - start), 0, y, 4)) << y;
    start = end + 1;
    y += 8;
  }
  EXPECT_GT(y, 25 + 8);  // more than one line
  // After the loop y is the row below the last path line, for instance 41 after two lines, and the
  // size has to move down with it. 5000 bytes are 4.88 KB, shown as 4.8.
  EXPECT_TRUE(probe::textAt(fb, "Size: 4.8 KB", 16, y, 8));
}

TEST_F(FileInfo, ClosesOnAOrBButNotOnTheOpeningPress) {
  for (const char* key : {"A", "B"}) {
    SimHarness sim;
    startDevice(image);
    // A held from before the dialog opened does not close it; a fresh press does.
    sim.script(std::string("down A\nwait 4\nup A\nwait 2\npress ") + key + "\n");
    uint64_t framesAtReturn = 0;
    auto r = sim.run([&] {
      // The frame in which the opening press arrives, as in a screen's update().
      while (!Core::update()) {
      }
      ASSERT_TRUE(Buttons::pressed(BTN_A));
      Popup::fileInfo("/a1536.txt");
      framesAtReturn = HostDevice::framesConsumed();
    });
    EXPECT_TRUE(r.returned) << key;
    EXPECT_EQ(framesAtReturn, 7u) << key;
  }
}

TEST_F(FileInfo, StatusThatCannotBeReadIsAnError) {
  Shot expected = referenceScreen(
      6, [] { Popup::Error("Error ", "Cannot read the file information", FR_NO_FILE); });
  // A good query first: nothing of it may come back for the missing file.
  show("/b2047.bin", "press A\n");
  Shot fb = show("/gone.txt");
  EXPECT_TRUE(probe::sameInBox(fb, expected, 0, 0, probe::kW, probe::kH));
}

class PopInfo : public ::testing::Test {
 protected:
  static std::vector<uint8_t> icon(int side, uint8_t a, uint8_t b) {
    std::vector<uint8_t> px(size_t(side) * side);
    for (size_t i = 0; i < px.size(); i++) px[i] = (i % 3) ? a : b;
    return px;
  }
  std::string card(const PopWriter& w) {
    return CardImage(testDir()).file("/game.pop", w.bytes()).file("/other.txt", Bytes(10)).build();
  }
  bool run(const std::string& image, const std::string& script, Shot* fb,
           bool* returned = nullptr) {
    SimHarness sim;
    startDevice(image);
    Display::fillScreen(1);
    sim.script(script);
    bool result = false;
    auto r = sim.run([&] {
      // The frame in which the opening press arrives, as in the browser's update().
      while (!Core::update()) {
      }
      result = Popup::PopInfo("/game.pop");
      frames = HostDevice::framesConsumed();
    });
    if (returned) *returned = r.returned;
    if (fb) *fb = probe::take(sim);
    return result;
  }
  uint64_t frames = 0;
};

TEST_F(PopInfo, GamePage) {
  PopWriter w;
  w.addText(PopWriter::LongName, "Quern Racer");
  w.addText(PopWriter::Author, "Ada");
  w.addText(PopWriter::Description,
            "Race the mill wheel down the river, grinding grain as you go, before the flood.");
  w.addIcon24(icon(24, 2, 5));
  w.addIcon36(icon(36, 12, 9));
  w.setImage(PopWriter::programImage(1200));
  std::string image = card(w);
  Shot fb;
  bool returned = false;
  run(image, "wait 2\n", &fb, &returned);
  EXPECT_FALSE(returned);
  EXPECT_TRUE(probe::textAt(fb, "Quern Racer", 56, 25, 4));
  EXPECT_TRUE(probe::textAt(fb, "by Ada", 56, 35, 8));
  size_t size = w.bytes().size();
  EXPECT_TRUE(probe::textAt(fb, "Size: " + Popup::sizeText(uint32_t(size)), 56, 45, 8));
  // The 36 x 36 icon, index 9 drawn as it is.
  for (int i = 0; i < 36 * 36; i++)
    ASSERT_TRUE(probe::pixelIs(fb, 15 + i % 36, 25 + i / 36, (i % 3) ? 12 : 9)) << i;
  std::string lines = Popup::fmt(
      4, 32, "Race the mill wheel down the river, grinding grain as you go, before the flood.");
  EXPECT_TRUE(probe::textAt(fb, lines.substr(0, lines.find('\n')), 0, 75, 0));
  EXPECT_TRUE(
      probe::textAt(fb,
                    lines.substr(lines.find('\n') + 1,
                                 lines.find('\n', lines.find('\n') + 1) - lines.find('\n') - 1),
                    0, 83, 0));
  EXPECT_TRUE(probe::pixelIs(fb, 24, 145, 6));
  EXPECT_TRUE(probe::textAt(fb, "A: Screenshots", 33, 141, 3));
  EXPECT_TRUE(probe::pixelIs(fb, 129, 145, 6));
  EXPECT_TRUE(probe::textAt(fb, "B: Close", 138, 141, 3));
}

TEST_F(PopInfo, TwentyFourPixelIconAndNoAuthor) {
  PopWriter w;
  w.addText(PopWriter::LongName, "Tiny");
  w.addIcon24(icon(24, 14, 9));
  std::string image = card(w);
  Shot fb;
  run(image, "wait 2\n", &fb);
  for (int i = 0; i < 24 * 24; i++)
    ASSERT_TRUE(probe::pixelIs(fb, 15 + i % 24, 25 + i / 24, (i % 3) ? 14 : 9)) << i;
  EXPECT_TRUE(probe::pixelIs(fb, 15 + 30, 25 + 30, 3));  // nothing beyond the small icon
  EXPECT_TRUE(probe::textAt(fb, "by ", 56, 35, 8, font5x7, 1, 30));
}

// A name or author is one row beside the icon. One that holds a line break (a POP file's
// texts are whatever its maker wrote) stays on its row, the break shown as one block, instead
// of going on from x = 0 of the next row, over the frame's edge and the rows below.
TEST_F(PopInfo, LineBreaksInTheNameAndAuthorStayOnTheirRow) {
  PopWriter w;
  w.addText(PopWriter::LongName, "Quern\nRacer");
  w.addText(PopWriter::Author, "Ada\r\n");
  std::string image = card(w);
  Shot fb;
  run(image, "wait 2\n", &fb);
  const std::string block(1, TextFit::kReplacement);
  EXPECT_TRUE(probe::textAt(fb, "Quern" + block + "Racer", 56, 25, 4));
  EXPECT_TRUE(probe::textAt(fb, "by Ada" + block + block, 56, 35, 8));
  // Left of the frame the screen behind is untouched; inside it, left of the texts, the surface.
  EXPECT_TRUE(probe::filled(fb, 0, 18, 10, 140, 1));
  EXPECT_TRUE(probe::filled(fb, 11, 61, 198, 6, 3));
  EXPECT_TRUE(probe::textAt(fb, "Size: " + Popup::sizeText(uint32_t(w.bytes().size())), 56, 45, 8));
}

TEST_F(PopInfo, AKeepsTheFileOpenBClosesIt) {
  PopWriter w;
  w.addText(PopWriter::Author, "Ada");
  std::string image = card(w);
  // The press that opened the page (held from the start) does not answer it.
  EXPECT_TRUE(run(image, "down A\nwait 3\nup A\nwait 1\npress A\n", nullptr));
  // Three frames held and one released, then the new press in the fifth. Had the opening press
  // counted, PopInfo would have returned earlier.
  EXPECT_EQ(frames, 5u);
  // After A the file stays open in Pop::popFile for whoever called PopInfo; after B it is closed
  // and the pointer is null again.
  EXPECT_NE(Pop::popFile, nullptr);
  EXPECT_FALSE(run(image, "wait 1\npress B\n", nullptr));
  EXPECT_EQ(Pop::popFile, nullptr);
}

TEST_F(PopInfo, FileThatCannotBeOpenedIsAnError) {
  Shot expected = referenceScreen(1, [] { Popup::Error("Error", "Open file failed", 0); });
  SimHarness sim;
  startDevice(CardImage(testDir()).file("/other.txt", Bytes(10)).build());
  Display::fillScreen(1);
  sim.script("wait 1\npress A\n");
  // Starts as true, so the false below has to come from PopInfo. The script's A closes the error
  // dialog, without which the call would not return.
  bool result = true;
  auto r = sim.run([&] { result = Popup::PopInfo("/game.pop"); });
  EXPECT_TRUE(r.returned);
  EXPECT_FALSE(result);
  EXPECT_EQ(Pop::popFile, nullptr);
  EXPECT_TRUE(probe::sameInBox(probe::take(sim), expected, 0, 0, 220, 176));
}

TEST(LoaderInfo, VersionAndSize) {
  auto trailer = [](size_t size, uint32_t version) {
    Bytes b(size, 0x5A);
    for (int i = 0; i < 4; i++) b[size - 8 + i] = uint8_t(version >> (8 * i));
    return b;
  };
  std::string image = CardImage(testDir())
                          .file("/loader.der", trailer(3000, 7))
                          .file("/minus.der", trailer(1536, 0xFFFFFFFE))
                          .file("/tiny.der", Bytes{1, 2, 3, 4, 5})
                          .build();
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/loader.der", "Version 7", "Size: 2.9 KB"},
      {"/minus.der", "Version -2", "Size: 1.5 KB"},
      {"/tiny.der", "Version 0", "Size: 0.0 KB"},
  };
  for (const auto& [path, version, size] : cases) {
    SCOPED_TRACE(path);
    SimHarness sim;
    startDevice(image);
    Display::fillScreen(1);
    sim.script("wait 2\n");
    sim.run([&, p = path] { Popup::LoaderInfo(p); });
    Shot fb = probe::take(sim);
    EXPECT_TRUE(probe::filled(fb, 20, 39, 180, 5, 3));
    EXPECT_TRUE(probe::pixelIs(fb, 15, 88, 6));
    EXPECT_TRUE(probe::bitmapAt(fb, Icons::Files::Der, 15, 45));
    EXPECT_TRUE(probe::textAt(fb, path, 56, 45, 4));
    EXPECT_TRUE(probe::textAt(fb, version, 56, 55, 8));
    EXPECT_TRUE(probe::textAt(fb, size, 56, 65, 8));
    EXPECT_TRUE(probe::textAt(fb, "A: Install", 33, 121, 3));
    EXPECT_TRUE(probe::textAt(fb, "B: Close", 138, 121, 3));
  }
  for (const auto& [script, expected] :
       {std::pair{"wait 1\npress A\n", true}, std::pair{"wait 1\npress B\n", false}}) {
    SimHarness sim;
    startDevice(image);
    sim.script(script);
    bool result = !expected;
    EXPECT_TRUE(sim.run([&] { result = Popup::LoaderInfo("/loader.der"); }).returned);
    EXPECT_EQ(result, expected);
  }
  // A file that cannot be opened: false at once, nothing drawn.
  SimHarness sim;
  startDevice(image);
  Display::fillScreen(1);
  bool result = true;
  EXPECT_TRUE(sim.run([&] { result = Popup::LoaderInfo("/none.der"); }).returned);
  EXPECT_FALSE(result);
  EXPECT_TRUE(probe::filled(probe::take(sim), 0, 0, 220, 176, 1));
}

}  // namespace
