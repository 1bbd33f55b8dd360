// Text output: advance, space, size 2, newline, wrapping, numbers and the special glyphs.
#include <gtest/gtest.h>

#include "TestDevice.h"

using namespace Pokitto;

namespace {

// Prints through the static Display calls and judges the result by the cursor, by pixels of the
// simulated screen or by the font tables themselves. Each test starts from SetUp's colours on a
// screen of 0, so a pixel of 3 comes from printed text. Cursor, font and size are shared state
// that carries over from one print to the next.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text background 9 is also the invisible colour, so a glyph's unset pixels leave the
    // screen as it was.
    Display::setInvisibleColor(9);
    Display::setColor(3, 9);
    Display::fillScreen(0);
  }
  // The size is static and outlives the fixture, so a test that ends at size 2 would otherwise
  // pass it on.
  void TearDown() override { Display::fontSize = 1; }
  SimHarness sim;
};

// Expected pixels per font and size. Size 2 doubles the advance (6 to 12) but not the space (4 to
// 7), and leaves the line pitch and the wrap limit alone: 220 - 5 = 215 at both sizes of font5x7.
struct Metrics {
  const unsigned char* font;
  const char* name;
  int size, advance, space, pitch, wrapAt;
};

const Metrics kMetrics[] = {
    {font5x7, "font5x7", 1, 6, 4, 8, 215},
    {font5x7, "font5x7", 2, 12, 7, 8, 215},
    {font3x5, "font3x5", 1, 4, 3, 6, 217},
    {font3x5, "font3x5", 2, 8, 5, 6, 217},
};

TEST_F(TextTest, AdvanceSpaceAndNewlineAtBothSizes) {
  for (const Metrics& m : kMetrics) {
    SCOPED_TRACE(std::string(m.name) + " size " + std::to_string(m.size));
    Display::setFont(m.font);
    Display::fontSize = static_cast<uint8_t>(m.size);
    Display::setCursor(10, 20);
    Display::print("AB");
    EXPECT_EQ(Display::getCursorX(), 10 + 2 * m.advance);
    Display::print(" ");
    EXPECT_EQ(Display::getCursorX(), 10 + 2 * m.advance + m.space);
    // The newline returns to x = 0, not to the starting x = 10, so the A alone accounts for the
    // final cursor x.
    Display::print("x\nA");
    EXPECT_EQ(Display::getCursorY(), 20 + m.pitch);
    EXPECT_EQ(Display::getCursorX(), m.advance);
  }
}

TEST_F(TextTest, ACharacterThatWouldStartAtTheLastGlyphPositionWrapsFirst) {
  for (const Metrics& m : kMetrics) {
    SCOPED_TRACE(std::string(m.name) + " size " + std::to_string(m.size));
    Display::setFont(m.font);
    Display::fontSize = static_cast<uint8_t>(m.size);
    Display::setCursor(m.wrapAt - 1, 50);
    Display::print("A");  // starts before the limit: drawn on this line
    EXPECT_EQ(Display::getCursorY(), 50);
    Display::setCursor(m.wrapAt, 50);
    Display::print("A");  // at the limit: wraps to x = 0 of the next line first
    EXPECT_EQ(Display::getCursorY(), 50 + m.pitch);
    EXPECT_EQ(Display::getCursorX(), m.advance);
  }
}

TEST_F(TextTest, ThirtySevenCharactersOfFont5x7FillOneLineAndWrapOnce) {
  Display::setCursor(0, 10);
  // 35 * 6 = 210 is below the limit of 215, so one more M fits; it leaves the cursor at 216, and
  // the 37th wraps.
  for (int i = 0; i < 35; ++i) Display::print("M");
  EXPECT_EQ(Display::getCursorX(), 210);  // the 36th character starts here
  Display::print("M");
  EXPECT_EQ(Display::getCursorY(), 10);
  EXPECT_EQ(sim.pixel(210, 10), 3);  // M: corners set
  Display::print("M");
  EXPECT_EQ(Display::getCursorY(), 18);
  EXPECT_EQ(sim.pixel(0, 18), 3);
  EXPECT_EQ(Display::getCursorX(), 6);
}

TEST_F(TextTest, SizeTwoDoublesEveryGlyphPixel) {
  Display::setCursor(0, 0);
  Display::print("L");
  Display::fontSize = 2;
  Display::setCursor(100, 100);
  Display::print("L");
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 5; ++x) {
      const uint8_t small = sim.pixel(x, y);
      // d runs over the 2x2 block of one glyph pixel: d % 2 is the column, d / 2 the row.
      for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(sim.pixel(100 + 2 * x + d % 2, 100 + 2 * y + d / 2), small) << x << "," << y;
      }
    }
  }
}

TEST_F(TextTest, GlyphsClipAtTheScreenEdges) {
  Display::fontSize = 2;
  Display::setCursor(200, 170);  // lower rows fall off the screen
  Display::print("H");
  EXPECT_EQ(sim.pixel(200, 175), 3);
  Display::setCursor(-3, 0);
  Display::fontSize = 1;
  Display::print("H");  // the right column of H lands at x = 1
  EXPECT_EQ(sim.pixel(1, 3), 3);
  // Three glyph columns lie left of x = 0; the right edge of this row must stay 0.
  EXPECT_EQ(sim.pixel(219, 3), 0);
}

TEST_F(TextTest, NumbersAndCharacterCodes) {
  Display::setCursor(0, 0);
  Display::print(-42);
  EXPECT_EQ(Display::getCursorX(), 18);
  Display::print(1234567890UL);
  EXPECT_EQ(Display::getCursorX(), 18 + 60);
  Display::print(255, 16);
  EXPECT_EQ(Display::getCursorX(), 18 + 60 + 12);

  // Base 0 prints one character code; printf formats into the same text output.
  Display::fillScreen(0);
  Display::setCursor(0, 0);
  Display::print(65, 0);
  Display::setCursor(0, 10);
  Display::print("A");
  Display::setCursor(0, 20);
  Display::printf("%c%d", 'A', 7);
  // Compares the first character cell only; the 7 from printf shows in the cursor, 2 * 6 = 12.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(sim.pixel(x, y), sim.pixel(x, y + 10));
      EXPECT_EQ(sim.pixel(x, y), sim.pixel(x, y + 20));
    }
  EXPECT_EQ(Display::getCursorX(), 12);
}

TEST_F(TextTest, BothFontsDrawEveryPrintableCharacterAndTheSpecialGlyphs) {
  for (const unsigned char* font : {font5x7, font3x5}) {
    EXPECT_EQ(font[2], 0);
    EXPECT_EQ(font[3], 128);
    const int h = font[1];
    // A glyph is h bytes, one per row, after a 4-byte header, indexed by the unshifted code: 'A'
    // in font5x7 starts at 4 + 65 * 7 = 459.
    auto blank = [&](int code) {
      for (int r = 0; r < h; ++r)
        if (font[4 + code * h + r]) return false;
      return true;
    };
    for (int code = 33; code < 127; ++code) EXPECT_FALSE(blank(code)) << code;
    for (int code : {9, 16, 19, 20, 26, 27}) EXPECT_FALSE(blank(code)) << code;
    EXPECT_TRUE(blank(' '));
  }
  // The arrows point their own way: 26's head on the right, 27's on the left.
  const unsigned char* right = font5x7 + 4 + 26 * 7;
  const unsigned char* left = font5x7 + 4 + 27 * 7;
  // The five columns sit in the top bits, leftmost at 0x80, so 0xF8 is a full-width shaft; 0x10 is
  // the fourth column and 0x40 the second.
  EXPECT_EQ(right[3], 0xF8);
  EXPECT_NE(right[2] & 0x10, 0);
  EXPECT_NE(left[2] & 0x40, 0);
}

TEST_F(TextTest, TextAtFindsAPrintedTextAndNamesTheFirstDifference) {
  Display::setColor(7);
  Display::fillRect(0, 60, 220, 30);
  Display::setColor(3, 9);
  Display::setCursor(16, 70);
  // The second line lands at (0, 78), still inside the filled box, and textAt has to follow the
  // same newline rule.
  Display::print("Do you\nwant");
  EXPECT_EQ(sim.textAt(16, 70, "Do you\nwant", 3), "");
  EXPECT_NE(sim.textAt(16, 70, "Do yoU", 3), "");
  EXPECT_NE(sim.textAt(17, 70, "Do", 3), "");
  EXPECT_NE(sim.textAt(16, 70, "Do", 7), "");
  Display::fontSize = 2;
  Display::setFont(font3x5);
  Display::setCursor(200, 100);
  Display::print("12:34");  // "3" would start at 224: it wraps to (0, 106)
  EXPECT_EQ(sim.textAt(200, 100, "12:34", 3, font3x5, 2), "");
  // The 4 was printed at x = 8 after the wrap; x = 10 is column 1 of the doubled glyph, set in the
  // top row of a 5 but not of a 4.
  EXPECT_EQ(sim.textAt(200, 100, "12:35", 3, font3x5, 2),
            "'5' at (8, 106): pixel (10, 106) is colour 0, expected colour 3");
}

}  // namespace
