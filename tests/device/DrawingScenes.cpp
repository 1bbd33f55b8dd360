#include "DrawingScenes.h"

#include <cstdint>

#include "platform/Display.h"
#include "platform/Fonts.h"
#include "ui/Icons.h"

namespace scenes {

namespace {

using namespace Pokitto;

// A 5 x 3 bitmap (odd width: rows share bytes) with the invisible colour 9 in it.
const unsigned char kOdd[] = {5, 3, 0x12, 0x93, 0x45, 0x69, 0x78, 0x9A, 0xBC, 0xD0};

void start() {
  Display::setFont(font5x7);
  Display::fontSize = 1;
  Display::setInvisibleColor(255);
  Display::setColor(1, 0);
  Display::setCursor(0, 0);
  Display::fillScreen(0);
}

}  // namespace

void draw(int n) {
  start();
  switch (n) {
    case 0:  // text: background, wrap at the right edge, new lines, numbers
      Display::setColor(3, 8);
      Display::setCursor(1, 11);
      Display::print("Quernfold 0.1 - The quick brown fox jumps over the lazy dog\nnext line");
      Display::setCursor(7, 60);
      Display::print(-123L);
      Display::print(' ');
      Display::print(0xBEEFu, 16);
      Display::print(65, 0);
      Display::printf(" %02u:%02u %s", 9u, 5u, "end");
      break;
    case 1:  // large and small fonts, invisible background, clipped at the edges
      Display::setInvisibleColor(9);
      Display::setColor(7, 9);
      Display::fontSize = 2;
      Display::setCursor(-5, -3);
      Display::print("Edge");
      Display::setCursor(205, 170);
      Display::print("Wq");
      Display::fontSize = 1;
      Display::setFont(font3x5);
      Display::setColor(5, 2);
      Display::setCursor(3, 80);
      Display::print("small font 3x5: ABC xyz 0123456789 !?");
      break;
    case 2:  // rectangles, lines and pixels
      Display::setColor(4);
      Display::fillRect(3, 5, 7, 4);
      Display::fillRect(10, 20, 1, 1);
      Display::fillRect(-4, 100, 9, 9);
      Display::fillRect(215, 170, 20, 20);
      Display::setColor(6);
      Display::drawFastHLine(1, 40, 218);
      Display::drawFastVLine(219, -5, 50);
      for (int i = 0; i < 8; ++i)
        Display::drawLine(110, 88, 110 + (i % 3 - 1) * 90, 88 + (i / 3 - 1) * 80);
      Display::drawLine(-20, 175, 240, 150);
      Display::drawPixel(0, 0);
      Display::drawPixel(219, 175, 12);
      Display::drawPixel(300, 3, 12);
      break;
    case 3:  // rounded rectangles, radius 0 to more than half the side
      Display::setColor(10);
      Display::fillRoundRect(5, 5, 60, 40, 6);
      Display::fillRoundRect(71, 6, 31, 31, 40);
      Display::drawRoundRect(110, 3, 101, 50, 9);
      Display::drawRoundRect(-10, 60, 40, 30, 0);
      Display::fillRoundRect(100, 150, 200, 60, 12);
      Display::setColor(11);
      Display::drawRoundRect(3, 100, 7, 7, 3);
      break;
    case 4:  // triangles
      Display::setColor(13);
      Display::fillTriangle(10, 10, 60, 10, 35, 50);
      Display::fillTriangle(70, 50, 120, 50, 95, 10);
      Display::fillTriangle(130, 5, 215, 40, 140, 90);
      Display::fillTriangle(-30, 100, 50, 170, 20, 200);
      Display::fillTriangle(150, 120, 150, 120, 150, 120);
      Display::fillTriangle(160, 130, 200, 130, 180, 130);
      break;
    case 5:  // bitmaps at odd and even columns, clipped, with the invisible colour
      Display::setInvisibleColor(9);
      Display::fillRect(0, 0, 220, 176);
      Display::drawBitmap(11, 13, Icons::MainMenu::SDCard);
      Display::drawBitmap(70, 13, Icons::Files::Folder);
      Display::drawBitmap(-7, 100, Icons::MainMenu::About);
      Display::drawBitmap(200, 160, Icons::Files::Pop);
      Display::drawBitmap(101, 77, kOdd);
      Display::drawBitmap(100, 90, kOdd);
      Display::setInvisibleColor(255);
      Display::drawBitmap(150, 13, kOdd);
      break;
    case 6:  // one colour over the whole buffer, then a pixel read back and drawn again
      Display::fillScreen(14);
      Display::setColor(2);
      Display::fillRect(50, 50, 3, 3);
      Display::drawPixel(0, 1, Display::getPixel(51, 51));
      Display::drawPixel(1, 1, Display::getPixel(0, 0));
      break;
  }
}

}  // namespace scenes
