// Drawing into the screen buffer: clipping, the invisible colour, shapes and bitmaps.
#include <gtest/gtest.h>

#include "TestDevice.h"

using namespace Pokitto;

namespace {

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Display::setInvisibleColor(9);
    Display::fillScreen(6);
  }
  SimHarness sim;
};

TEST_F(DisplayTest, ShapesClipPixelByPixelAtEveryEdge) {
  Display::setColor(3);
  Display::fillRect(-5, -5, 10, 10);    // top left
  Display::fillRect(215, 171, 10, 10);  // bottom right
  Display::fillRoundRect(-20, 80, 40, 20, 5);
  Display::drawLine(-50, 40, 300, 40);
  EXPECT_EQ(countColour(sim, 0, 0, 10, 10, 3), 25);
  EXPECT_EQ(countColour(sim, 210, 166, 10, 10, 3), 25);
  EXPECT_EQ(sim.pixel(0, 90), 3);
  EXPECT_EQ(sim.pixel(19, 90), 3);
  EXPECT_EQ(sim.pixel(20, 90), 6);
  EXPECT_EQ(countColour(sim, 0, 40, 220, 1, 3), 220);
  // Nothing spilled into the neighbouring rows (no wrap-around in the buffer).
  EXPECT_EQ(countColour(sim, 0, 5, 220, 1, 3), 0);
  EXPECT_EQ(countColour(sim, 0, 170, 220, 1, 3), 0);
}

TEST_F(DisplayTest, BitmapsClipAndPutTheHighNibbleLeft) {
  // 4 x 2: row 0 = 1 2 3 4, row 1 = 5 6 7 8.
  const uint8_t bmp[] = {4, 2, 0x12, 0x34, 0x56, 0x78};
  Display::drawBitmap(10, 10, bmp);
  EXPECT_EQ(sim.pixel(10, 10), 1);
  EXPECT_EQ(sim.pixel(11, 10), 2);
  EXPECT_EQ(sim.pixel(13, 10), 4);
  EXPECT_EQ(sim.pixel(10, 11), 5);
  EXPECT_EQ(sim.pixel(13, 11), 8);
  EXPECT_EQ(sim.pixel(14, 10), 6);

  Display::drawBitmap(218, 175, bmp);  // only 1 2 fit
  EXPECT_EQ(sim.pixel(218, 175), 1);
  EXPECT_EQ(sim.pixel(219, 175), 2);
  EXPECT_EQ(sim.pixel(0, 175), 6);
  Display::drawBitmap(-3, -1, bmp);  // only the 8 of the second row
  EXPECT_EQ(sim.pixel(0, 0), 8);
  EXPECT_EQ(sim.pixel(1, 0), 6);
}

TEST_F(DisplayTest, InvisibleColourIsSkippedForPixelsBitmapsAndTextBackground) {
  Display::setColor(7);
  Display::fillRect(0, 0, 220, 20);     // a highlight bar
  const uint8_t icon[] = {2, 1, 0x90};  // transparent, then colour 0
  Display::drawBitmap(5, 5, icon);
  Display::drawPixel(8, 5, 9);
  Display::setColor(9);
  Display::drawPixel(9, 5);
  EXPECT_EQ(sim.pixel(5, 5), 7);
  EXPECT_EQ(sim.pixel(6, 5), 0);
  EXPECT_EQ(sim.pixel(8, 5), 7);
  EXPECT_EQ(sim.pixel(9, 5), 7);

  // Text in colour 3 on background 9: only the glyph pixels change.
  Display::setColor(3, 9);
  Display::setCursor(20, 5);
  Display::print("H");  // H: column 0 set in every row, column 1 clear in row 0
  EXPECT_EQ(sim.pixel(20, 5), 3);
  EXPECT_EQ(sim.pixel(21, 5), 7);
  EXPECT_EQ(countColour(sim, 20, 5, 5, 7, 3) + countColour(sim, 20, 5, 5, 7, 7), 35);

  // A visible background paints the glyph cell.
  Display::setColor(3, 2);
  Display::setCursor(40, 5);
  Display::print("H");
  EXPECT_EQ(sim.pixel(41, 5), 2);

  // 255: nothing is invisible, index 9 is drawn.
  Display::setInvisibleColor(255);
  Display::drawBitmap(60, 5, icon);
  EXPECT_EQ(sim.pixel(60, 5), 9);
}

TEST_F(DisplayTest, RoundedRectanglesKeepTheirCornersFree) {
  Display::setColor(3);
  Display::fillRoundRect(10, 38, 200, 100, 5);  // the dialog frame
  Display::setColor(0);
  Display::drawRoundRect(10, 38, 200, 100, 5);
  // Corners stay background; the straight edges start r pixels in.
  for (auto [x, y] : {std::pair{10, 38}, {209, 38}, {10, 137}, {209, 137}, {11, 39}}) {
    EXPECT_EQ(sim.pixel(x, y), 6) << x << "," << y;
  }
  EXPECT_EQ(sim.pixel(15, 38), 0);
  EXPECT_EQ(sim.pixel(204, 38), 0);
  EXPECT_EQ(sim.pixel(10, 43), 0);
  EXPECT_EQ(sim.pixel(209, 132), 0);
  EXPECT_EQ(sim.pixel(110, 137), 0);
  EXPECT_EQ(sim.pixel(110, 88), 3);  // inside filled, outline only at the border
  EXPECT_EQ(sim.pixel(11, 88), 3);
  // The outline closes: every row of the frame has its left and right pixel in colour 0.
  for (int y = 38; y <= 137; ++y) {
    int first = 10;
    while (first < 110 && sim.pixel(first, y) == 6) ++first;
    EXPECT_EQ(sim.pixel(first, y), 0) << y;
    EXPECT_EQ(sim.pixel(219 - first, y), 0) << y;  // symmetric
  }
  // The filled shape covers exactly what the outline encloses: no fill outside it.
  Display::fillScreen(6);
  Display::setColor(3);
  Display::fillRoundRect(10, 38, 200, 100, 5);
  int fillCount = countColour(sim, 0, 0, 220, 176, 3);
  Display::setColor(0);
  Display::drawRoundRect(10, 38, 200, 100, 5);
  EXPECT_EQ(countColour(sim, 0, 0, 220, 176, 3) + countColour(sim, 0, 0, 220, 176, 0), fillCount);

  // Radius 0 is a plain rectangle; a button of height 15 and radius 3 keeps its corners free.
  Display::fillScreen(6);
  Display::setColor(15);
  Display::fillRoundRect(55, 115, 50, 15, 3);
  EXPECT_EQ(sim.pixel(55, 115), 6);
  EXPECT_EQ(sim.pixel(58, 115), 15);
  EXPECT_EQ(sim.pixel(55, 118), 15);
  EXPECT_EQ(countColour(sim, 55, 118, 50, 9, 15), 450);
  Display::fillRoundRect(0, 0, 4, 4, 0);
  EXPECT_EQ(countColour(sim, 0, 0, 4, 4, 15), 16);
}

TEST_F(DisplayTest, RulesAndLinesCoverTheirLength) {
  Display::setColor(11);
  Display::drawFastHLine(15, 60, 190);
  EXPECT_EQ(countColour(sim, 0, 60, 220, 1, 11), 190);
  EXPECT_EQ(sim.pixel(14, 60), 6);
  EXPECT_EQ(sim.pixel(204, 60), 11);
  EXPECT_EQ(sim.pixel(205, 60), 6);
  Display::drawFastHLine(0, 61, 0);
  Display::drawFastHLine(0, 61, -4);
  EXPECT_EQ(countColour(sim, 0, 61, 220, 1, 11), 0);
  Display::drawLine(0, 100, 10, 110);  // a diagonal: both ends and every step
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(sim.pixel(i, 100 + i), 11);
  EXPECT_EQ(countColour(sim, 0, 100, 12, 12, 11), 11);
}

TEST_F(DisplayTest, TrianglesFillBetweenTheirVertices) {
  Display::setColor(1);
  Display::fillTriangle(100, 10, 120, 50, 80, 50);
  EXPECT_EQ(sim.pixel(100, 10), 1);
  EXPECT_EQ(sim.pixel(120, 50), 1);
  EXPECT_EQ(sim.pixel(80, 50), 1);
  EXPECT_EQ(sim.pixel(100, 30), 1);
  EXPECT_EQ(sim.pixel(85, 20), 6);
  EXPECT_EQ(sim.pixel(100, 51), 6);
  EXPECT_EQ(sim.pixel(99, 10), 6);
  // Any vertex order gives the same picture.
  const int count = countColour(sim, 0, 0, 220, 176, 1);
  Display::fillScreen(6);
  Display::fillTriangle(80, 50, 100, 10, 120, 50);
  EXPECT_EQ(countColour(sim, 0, 0, 220, 176, 1), count);
  // A flat triangle is one line; off-screen parts are clipped.
  Display::fillScreen(6);
  Display::fillTriangle(-10, 5, 230, 5, 100, 5);
  EXPECT_EQ(countColour(sim, 0, 5, 220, 1, 1), 220);
}

TEST_F(DisplayTest, PushGoesThroughThePaletteAndPersistenceKeepsTheBuffer) {
  uint16_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>(0x1000 * i + 0x21);
  Display::load565Palette(palette);
  Display::fillScreen(5);
  Display::setColor(12);
  Display::drawPixel(219, 175);
  Display::persistence = true;
  Display::update();
  EXPECT_EQ(sim.lcdPixel(0, 0), 0x5021);
  EXPECT_EQ(sim.lcdPixel(219, 175), 0xC021);
  EXPECT_EQ(sim.pixel(0, 0), 5);
  Display::persistence = false;
  Display::update();
  EXPECT_EQ(sim.lcdPixel(0, 0), 0x5021);
  EXPECT_EQ(countColour(sim, 0, 0, 220, 176, 0), 220 * 176);  // cleared after the push
  // A partial push touches only its rectangle.
  Display::fillScreen(1);
  Display::update(false, 10, 20, 30, 40);
  EXPECT_EQ(sim.lcdPixel(10, 20), 0x1021);
  EXPECT_EQ(sim.lcdPixel(39, 59), 0x1021);
  EXPECT_EQ(sim.lcdPixel(40, 59), 0x5021);
  EXPECT_EQ(sim.lcdPixel(9, 20), 0x5021);
}

}  // namespace
