#include "ui/DialogFrame.h"

#include "platform/Core.h"
#include "platform/Display.h"
#include "ui/Palette.h"

namespace DialogFrame {

void waitForFrame() {
  while (!Pokitto::Core::update(false, 0, 0, 220, 176)) {
  }
}

int16_t centredX(int centre, size_t length, int advance) {
  // Titles longer than the screen start left of it and are clipped; never wrap the cursor.
  const size_t limit = 10000;
  const int half = static_cast<int>((length > limit ? limit : length)) * advance / 2;
  return static_cast<int16_t>(centre - half);
}

void drawButton(uint8_t fill, int16_t x, int16_t w, const char* label, int16_t labelX) {
  using namespace Pokitto;
  Display::setColor(fill);
  Display::fillRoundRect(x, 115, w, 15, 3);
  Display::setColor(Palette::TextOnDark);
  Display::setCursor(labelX, 119);
  Display::print(label);
}

}  // namespace DialogFrame
