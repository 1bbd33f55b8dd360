#include "ui/ProgressBar.h"

#include "platform/Display.h"
#include "ui/Palette.h"

using namespace Pokitto;

namespace ProgressBar {

void draw(int16_t x, int16_t y, int16_t width, int16_t height, int16_t radius, int16_t filled) {
  Display::setColor(Palette::kDim);
  Display::fillRoundRect(x, y, width, height, radius);
  if (filled <= 0) return;
  Display::setColor(Palette::kConfirm);
  Display::fillRoundRect(x, y, filled, height, radius);
}

}  // namespace ProgressBar
