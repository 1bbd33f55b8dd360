#include "ui/DialogFrame.h"

#include "platform/Buttons.h"
#include "platform/Core.h"
#include "platform/Display.h"
#include "ui/Palette.h"

using namespace Pokitto;

namespace DialogFrame {

void waitForFrame() {
  while (!Core::update()) {
  }
}

bool waitForAorB() {
  for (;;) {
    waitForFrame();
    if (Buttons::pressed(BTN_A)) return true;
    if (Buttons::pressed(BTN_B)) return false;
  }
}

bool pollAorB() {
  for (;;) {
    Buttons::update();
    if (Buttons::pressed(BTN_A)) return true;
    if (Buttons::pressed(BTN_B)) return false;
  }
}

void frame(int16_t top, int16_t height, uint8_t outline, int16_t ruleY) {
  Display::setColor(Palette::Surface);
  Display::fillRoundRect(frameX, top, frameWidth, height, frameRadius);
  Display::setColor(outline);
  Display::drawRoundRect(frameX, top, frameWidth, height, frameRadius);
  Display::drawFastHLine(ruleX, ruleY, ruleWidth);
}

void button(uint8_t fill, int16_t x, int16_t y, int16_t width, int16_t labelX, const char* label) {
  Display::setColor(fill);
  Display::fillRoundRect(x, y, width, buttonHeight, buttonRadius);
  Display::setColor(Palette::TextOnDark);
  Display::setCursor(labelX, static_cast<int16_t>(y + buttonLabelDown));
  Display::print(label);
}

int16_t centredX(int centre, size_t length, int advance) {
  // Titles longer than the screen start left of it and are clipped; never wrap the cursor.
  const size_t limit = 10000;
  const int half = static_cast<int>((length > limit ? limit : length)) * advance / 2;
  return static_cast<int16_t>(centre - half);
}

}  // namespace DialogFrame
