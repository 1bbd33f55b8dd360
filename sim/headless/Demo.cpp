// The simulator's built-in drawing demo, run until the application has its entry point: every
// primitive of the kit on one screen, and a bouncing box that the arrow keys move.
#include "platform/Pokitto.h"

using namespace Pokitto;

namespace {
const uint16_t kPalette[16] = {0x0000, 0xFFFF, 0xA513, 0x4A8A, 0xF800, 0x07E0, 0x001F, 0xFFE0,
                               0xF81F, 0xF494, 0xFC00, 0x07FF, 0x8410, 0x3D9B, 0x53E2, 0x8663};
// A 8 x 6 bitmap: a framed diamond on transparent (9) ground.
const uint8_t kBitmap[] = {8, 6,
                           0x99, 0x94, 0x49, 0x99,  //
                           0x99, 0x45, 0x54, 0x99,  //
                           0x94, 0x55, 0x55, 0x49,  //
                           0x94, 0x55, 0x55, 0x49,  //
                           0x99, 0x45, 0x54, 0x99,  //
                           0x99, 0x94, 0x49, 0x99};
}  // namespace

int quernfold_entry() {
  Core::begin();
  Core::setFrameRate(50);
  Display::load565Palette(kPalette);
  Display::setInvisibleColor(9);
  Display::persistence = true;
  int bx = 150, by = 120;
  for (;;) {
    if (!Core::update()) continue;
    if (Buttons::repeat(BTN_LEFT, 1)) bx -= 2;
    if (Buttons::repeat(BTN_RIGHT, 1)) bx += 2;
    if (Buttons::repeat(BTN_UP, 1)) by -= 2;
    if (Buttons::repeat(BTN_DOWN, 1)) by += 2;
    Display::fillScreen(3);
    Display::setColor(2);
    Display::fillRoundRect(10, 10, 200, 40, 5);
    Display::setColor(0);
    Display::drawRoundRect(10, 10, 200, 40, 5);
    Display::drawFastHLine(15, 30, 190);
    Display::drawFastVLine(110, 12, 36);
    Display::setColor(4);
    Display::drawLine(0, 60, 219, 100);
    Display::setColor(5);
    Display::fillRect(-10, 150, 40, 40);  // clipped at the left and bottom edges
    Display::setColor(7);
    Display::fillTriangle(60, 140, 100, 170, 30, 175);
    for (int i = 0; i < 16; ++i) Display::drawPixel(120 + i, 60, static_cast<uint8_t>(i));
    Display::drawBitmap(bx, by, kBitmap);
    Display::drawBitmap(216, 80, kBitmap);  // clipped at the right edge
    Display::setFont(font5x7);
    Display::setColor(1, 9);
    Display::setCursor(16, 14);
    Display::print("Quernfold kit demo");
    Display::setCursor(16, 36);
    Display::printf("t=%lu ms", static_cast<unsigned long>(Core::getTime()));
    Display::setCursor(0, 110);
    Display::fontSize = 2;
    Display::print("Size 2");
    Display::fontSize = 1;
    Display::setCursor(0, 128);
    Display::print(static_cast<int>(Buttons::timeHeld(BTN_A)));
    Display::print(' ');
    Display::print(9, 0);
    Display::print(16, 0);
    Display::print(19, 0);
    Display::print(20, 0);
    Display::print(26, 0);
    Display::print(27, 0);
    Display::setFont(font3x5);
    Display::setCursor(150, 160);
    Display::print("font3x5 0123");
    Display::setFont(font5x7);
    if (Buttons::pressed(BTN_C)) {
      // A full-colour stripe written straight to the LCD, until the next push.
      Core::update();  // push the frame first
      setWindow(100, 20, 119, 199);
      write_command_16(0x22);
      for (int i = 0; i < 20 * 180; ++i) write_data_16(static_cast<uint16_t>(i * 37));
      do {
        Buttons::update();
      } while (!Buttons::pressed(BTN_C));
      setWindow(0, 0, 175, 219);
    }
  }
}
