// The POP reader on files built with the host writer: records found by id, texts, icons drawn
// with every index visible, screenshots streamed to the LCD, and damaged files.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "PopWriter.h"
#include "browser/Pop.h"
#include "platform/LittleEndian.h"
#include "platform/Pokitto.h"

using namespace Pokitto;

namespace {

// Palette indices covering all 16 values, index 9 included, different in each row.
std::vector<uint8_t> iconPixels(int side, int seed) {
  std::vector<uint8_t> px(size_t(side) * side);
  for (int i = 0; i < side * side; i++) px[size_t(i)] = uint8_t((i + i / side + seed) & 15);
  return px;
}

std::vector<uint16_t> screenshot(uint16_t base) {
  std::vector<uint16_t> px(220 * 176);
  for (int y = 0; y < 176; y++)
    for (int x = 0; x < 220; x++) px[size_t(y) * 220 + x] = uint16_t(base + x * 3 + y * 1000);
  return px;
}

class PopReader : public ::testing::Test {
 protected:
  // A card holding one POP file at /game.pop.
  void card(const Bytes& pop) {
    std::string image = CardImage(testDir()).file("/game.pop", pop).build();
    startDevice(image);
    Pop::open("/game.pop");
    ASSERT_NE(Pop::popFile, nullptr);
  }
  SimHarness sim;
};

TEST_F(PopReader, MissingRecordsEndAtTheImage) {
  PopWriter w;
  w.addText(PopWriter::LongName, "Quern Racer");
  w.addText(PopWriter::Author, "Ada");
  w.addIcon36(iconPixels(36, 0));
  w.setImage(PopWriter::programImage(600));
  card(w.bytes());
  EXPECT_EQ(Pop::getLongName(), "Quern Racer");
  EXPECT_EQ(Pop::getAuthor(), "Ada");
  EXPECT_EQ(Pop::getDescription(), "");
  EXPECT_EQ(Pop::m_Tag[0], 0x10008000u);  // stopped at the image marker
  EXPECT_FALSE(Pop::drawIcon24(0, 0));
  EXPECT_TRUE(Pop::drawIcon36(0, 0));
}

TEST_F(PopReader, UnknownRecordsAreSkippedByTheirLength) {
  PopWriter w;
  w.addRecord(3, Bytes(1000, 8));                  // an id the reader does not know, full of 8s
  w.addRecord(12, Bytes{7, 0, 0, 0, 9, 0, 0, 0});  // data that looks like a header
  w.addText(PopWriter::Description, "Grind the grain.");
  w.setImage(PopWriter::programImage(64));
  card(w.bytes());
  EXPECT_EQ(Pop::getLongName(), "");
  EXPECT_EQ(Pop::getDescription(), "Grind the grain.");
}

TEST_F(PopReader, TextsLongAndUnterminated) {
  std::string author(200, 'a');
  for (size_t i = 0; i < author.size(); i++) author[i] = char('a' + i % 26);
  PopWriter w;
  w.addText(PopWriter::Author, author);
  // A description without a zero byte within its record, longer than the bound.
  w.addText(PopWriter::Description, std::string(5000, 'x'), false);
  // A name whose record is shorter than its text: the text runs on past the record, here up
  // to the end of the file.
  w.addRecord(PopWriter::LongName, Bytes{'Q', 'u'});
  w.addRawBytes(Bytes{'e', 'r', 'n'});
  card(w.bytes());
  EXPECT_EQ(Pop::getAuthor(), author);
  EXPECT_EQ(Pop::getLongName(), "Quern");
  EXPECT_EQ(Pop::getDescription(), std::string(Pop::kMaxTextLength, 'x'));
}

TEST_F(PopReader, TextCutByTheEndOfTheFile) {
  PopWriter w;
  w.addText(PopWriter::Author, "Bo", false);
  card(w.bytes());
  EXPECT_EQ(Pop::getAuthor(), "Bo");
}

TEST_F(PopReader, IconsDrawEveryIndexAndLeaveNineTransparent) {
  std::vector<uint8_t> px24 = iconPixels(24, 3), px36 = iconPixels(36, 5);
  PopWriter w;
  w.addIcon24(px24);
  w.addIcon36(px36);
  card(w.bytes());
  Display::fillScreen(2);
  ASSERT_TRUE(Pop::drawIcon24(50, 60));
  ASSERT_TRUE(Pop::drawIcon36(150, 100));
  const uint8_t* fb = HostDevice::screenBuffer();
  for (int r = 0; r < 24; r++)
    for (int c = 0; c < 24; c++)
      ASSERT_EQ(fb[(60 + r) * 220 + 50 + c], px24[size_t(r) * 24 + c]) << r << "," << c;
  for (int r = 0; r < 36; r++)
    for (int c = 0; c < 36; c++)
      ASSERT_EQ(fb[(100 + r) * 220 + 150 + c], px36[size_t(r) * 36 + c]) << r << "," << c;
  EXPECT_EQ(fb[59 * 220 + 50], 2);  // nothing outside the icon
  EXPECT_EQ(fb[60 * 220 + 74], 2);
  // The invisible colour is 9 again: a bitmap pixel of index 9 leaves the buffer alone.
  const unsigned char nines[] = {2, 1, 0x99};
  Display::drawBitmap(0, 0, nines);
  EXPECT_EQ(HostDevice::screenBuffer()[0], 2);
}

TEST_F(PopReader, IconCutOffByTheEndOfTheFile) {
  PopWriter w;
  w.addIcon24(iconPixels(24, 0));
  Bytes bytes = w.bytes();
  bytes.resize(bytes.size() - 1);
  card(bytes);
  EXPECT_FALSE(Pop::drawIcon24(0, 0));
  Display::fillScreen(2);
  const unsigned char nines[] = {2, 1, 0x99};
  Display::drawBitmap(0, 0, nines);
  EXPECT_EQ(HostDevice::screenBuffer()[0], 2);
}

TEST_F(PopReader, ScreenshotsInOrderThenNone) {
  PopWriter w;
  w.addText(PopWriter::LongName, "Shots");
  w.addScreenshot(screenshot(1));
  w.addIcon24(iconPixels(24, 0));  // records between the screenshots are skipped
  w.addScreenshot(screenshot(2));
  w.addScreenshot(screenshot(3));
  w.setImage(PopWriter::programImage(100));
  card(w.bytes());
  for (unsigned n = 0; n < 3; n++) {
    Display::fillLCD(0xFFFF);
    ASSERT_TRUE(Pop::drawScreenShoot(n)) << n;
    std::vector<uint16_t> expected = screenshot(uint16_t(n + 1));
    for (int y = 0; y < 176; y += 7)
      for (int x = 0; x < 220; x += 5)
        ASSERT_EQ(sim.lcdPixel(x, y), expected[size_t(y) * 220 + x]) << n << ":" << x << "," << y;
    EXPECT_EQ(sim.lcdPixel(219, 175), expected.back());
  }
  EXPECT_FALSE(Pop::drawScreenShoot(3));
  EXPECT_FALSE(Pop::drawScreenShoot(7));
}

TEST_F(PopReader, ScreenshotCutShortShowsBlackForTheMissingPart) {
  PopWriter w;
  w.addScreenshot(screenshot(5));
  Bytes bytes = w.bytes();
  const size_t rowsKept = 100;
  bytes.resize(8 + rowsKept * 440 + 21);  // 100 whole rows, then 10 pixels and a half
  card(bytes);
  Display::fillLCD(0xFFFF);
  ASSERT_TRUE(Pop::drawScreenShoot(0));
  std::vector<uint16_t> expected = screenshot(5);
  EXPECT_EQ(sim.lcdPixel(219, 99), expected[99 * 220 + 219]);
  EXPECT_EQ(sim.lcdPixel(9, 100), expected[100 * 220 + 9]);
  EXPECT_EQ(sim.lcdPixel(10, 100) & 0xFF00, 0);  // half a pixel: only its low byte arrived
  for (int x = 11; x < 220; x++) ASSERT_EQ(sim.lcdPixel(x, 100), 0) << x;
  for (int y = 101; y < 176; y++) ASSERT_EQ(sim.lcdPixel(0, y), 0) << y;
  EXPECT_EQ(sim.lcdPixel(219, 175), 0);
}

// The picture is the 77,440 bytes from the record's first data byte, whatever length the
// record gives.
TEST_F(PopReader, ScreenshotIsReadWholeWhateverItsRecordLength) {
  std::vector<uint16_t> px = screenshot(9);
  Bytes data(2 * px.size());
  for (size_t i = 0; i < px.size(); ++i) LittleEndian::write16(&data[2 * i], px[i]);
  PopWriter w;
  w.addRecord(PopWriter::Screenshot, Bytes(data.begin(), data.begin() + 10 * 440));
  w.addRawBytes(Bytes(data.begin() + 10 * 440, data.end()));
  card(w.bytes());
  Display::fillLCD(0xFFFF);
  ASSERT_TRUE(Pop::drawScreenShoot(0));
  for (int y = 0; y < 176; y += 5)
    for (int x = 0; x < 220; x += 3)
      ASSERT_EQ(sim.lcdPixel(x, y), px[size_t(y) * 220 + x]) << x << "," << y;
  EXPECT_EQ(sim.lcdPixel(219, 175), px.back());
}

TEST_F(PopReader, DamagedLengthsEndTheSearch) {
  // A length that would go backwards on a 32-bit file offset, and one past the end.
  for (uint32_t length : {0xFFFFFFF8u, 0x80000000u, 5000u}) {
    SCOPED_TRACE(length);
    PopWriter w;
    w.addRawBytes(Bytes{1, 0, 0, 0});
    Bytes len;
    PopWriter::putWord(len, length);
    w.addRawBytes(len);
    w.addText(PopWriter::Author, "Hidden");
    sim.reset();
    card(w.bytes());
    EXPECT_EQ(Pop::getAuthor(), "");
    EXPECT_FALSE(Pop::drawScreenShoot(0));
  }
}

TEST_F(PopReader, NothingAfterClose) {
  PopWriter w;
  w.addText(PopWriter::Author, "Ada");
  w.addIcon24(iconPixels(24, 0));
  w.addScreenshot(screenshot(0));
  card(w.bytes());
  EXPECT_EQ(Pop::getAuthor(), "Ada");
  Pop::close();
  EXPECT_EQ(Pop::popFile, nullptr);
  EXPECT_EQ(Pop::getAuthor(), "");
  EXPECT_FALSE(Pop::drawIcon24(0, 0));
  EXPECT_FALSE(Pop::drawScreenShoot(0));
  Pop::close();  // closing twice is harmless
  Pop::open("/missing.pop");
  EXPECT_EQ(Pop::popFile, nullptr);
  EXPECT_EQ(Pop::getLongName(), "");
}

}  // namespace
