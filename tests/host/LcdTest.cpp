// Direct writes to the LCD memory, past the screen buffer.
#include <gtest/gtest.h>

#include "TestDevice.h"

using namespace Pokitto;

namespace {

TEST(LcdTest, WindowWritesFillTheWindowRowByRowAndWrap) {
  SimHarness sim;
  Display::fillLCD(0x1234);
  EXPECT_EQ(sim.lcdPixel(219, 175), 0x1234);
  // Rows 63..112, columns 60..159 (the row range comes first), as a centred 100 x 50 picture.
  setWindow(63, 60, 112, 159);
  write_command_16(0x22);
  for (int i = 0; i < 100 * 50; ++i) write_data_16(static_cast<uint16_t>(i));
  EXPECT_EQ(sim.lcdPixel(60, 63), 0);
  EXPECT_EQ(sim.lcdPixel(159, 63), 99);
  EXPECT_EQ(sim.lcdPixel(60, 64), 100);
  EXPECT_EQ(sim.lcdPixel(159, 112), 4999);
  EXPECT_EQ(sim.lcdPixel(59, 63), 0x1234);
  EXPECT_EQ(sim.lcdPixel(160, 63), 0x1234);
  EXPECT_EQ(sim.lcdPixel(60, 113), 0x1234);
  // Past the end the position starts again at the window's top left.
  write_data_16(0xBEEF);
  EXPECT_EQ(sim.lcdPixel(60, 63), 0xBEEF);
}

TEST(LcdTest, PixelDataNeedsTheDataCommand) {
  SimHarness sim;
  setWindow(0, 0, 175, 219);
  write_command_16(0x20);
  write_data_16(0xFFFF);
  EXPECT_EQ(sim.lcdPixel(0, 0), 0);
  write_command_16(0x22);
  write_data_16(0xFFFF);
  EXPECT_EQ(sim.lcdPixel(0, 0), 0xFFFF);
}

TEST(LcdTest, AFullScreenStreamFromTheTopLeftCoversTheScreenInRefreshOrder) {
  SimHarness sim;
  setWindow(0, 0, 175, 219);
  setDRAMpoint(0, 0);
  for (int y = 0; y < 176; ++y)
    for (int x = 0; x < 220; ++x) write_data_16(static_cast<uint16_t>(y * 256 + x));
  EXPECT_EQ(sim.lcdPixel(0, 0), 0);
  EXPECT_EQ(sim.lcdPixel(219, 0), 219);
  EXPECT_EQ(sim.lcdPixel(0, 1), 256);
  EXPECT_EQ(sim.lcdPixel(219, 175), 175 * 256 + 219);
}

TEST(LcdTest, DirectPicturesStayUntilTheNextPush) {
  SimHarness sim;
  Display::persistence = true;
  Display::fillScreen(2);
  Display::update();
  const uint16_t pushed = sim.lcdPixel(5, 5);
  Display::fillLCD(0x0000);
  // Button polls and time passing do not touch the LCD.
  sim.setHeld(0);
  for (int i = 0; i < 5; ++i) Buttons::update();
  EXPECT_EQ(sim.lcdPixel(5, 5), 0x0000);
  Display::update();
  EXPECT_EQ(sim.lcdPixel(5, 5), pushed);
}

}  // namespace
