/*
 * Paints the dialogs' shared parts and blocks on their keys; the drawing calls only paint, so the
 * picture appears with a later frame update.
 */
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
    // With no Core::update in this loop, the key states have to be refreshed here.
    Buttons::update();
    if (Buttons::pressed(BTN_A)) return true;
    if (Buttons::pressed(BTN_B)) return false;
  }
}

void frame(int16_t top, int16_t height, uint8_t outline, int16_t ruleY) {
  Display::setColor(Palette::kSurface);
  Display::fillRoundRect(kFrameX, top, kFrameWidth, height, kFrameRadius);
  Display::setColor(outline);
  // Same rectangle as the fill, so the outline has to come second or the fill would cover it.
  Display::drawRoundRect(kFrameX, top, kFrameWidth, height, kFrameRadius);
  Display::drawFastHLine(kRuleX, ruleY, kRuleWidth);
}

void button(uint8_t fill, int16_t x, int16_t y, int16_t width, int16_t labelX, const char* label) {
  Display::setColor(fill);
  Display::fillRoundRect(x, y, width, kButtonHeight, kButtonRadius);
  Display::setColor(Palette::kTextOnDark);
  Display::setCursor(labelX, static_cast<int16_t>(y + kButtonLabelDown));
  Display::print(label);
}

int16_t centredX(int centre, size_t length, int advance) {
  // Titles longer than the screen start left of it and are clipped; never wrap the cursor.
  const size_t limit = 10000;
  // Ten characters of 6 pixels around 110 give half 30 and x 80; at the limit, 110 - 30000 =
  // -29890 still fits int16_t.
  const int half = static_cast<int>((length > limit ? limit : length)) * advance / 2;
  return static_cast<int16_t>(centre - half);
}

}  // namespace DialogFrame
