/*
 * Paints a menu and turns one frame of keys into a selection change and a result; it keeps no
 * state, so the owner holds the selected row and passes it to both calls.
 */
#include "ui/IconList.h"

#include "platform/Buttons.h"
#include "platform/Display.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

using namespace Pokitto;

namespace IconList {

void draw(const Row* rows, uint32_t count, uint32_t highlighted) {
  Display::setColor(Palette::kListBackground);
  Display::fillRect(0, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  for (uint32_t row = 0; row < count; ++row) {
    // A highlighted value of count or more lights no row.
    const bool lit = row == highlighted;
    const int16_t top = rowTop(row);
    Display::setColor(lit ? Palette::kHighlight : Palette::kSurface);
    Display::fillRect(kRowX, top, Display::width - 2 * kRowX, kRowHeight);
    Display::setColor(lit ? Palette::kTextOnDark : Palette::kText);
    Display::setCursor(kLabelX, static_cast<int16_t>(top + 6));
    Display::print(rows[row].label);
    Display::drawBitmap(kIconX, static_cast<int16_t>(top + 2), rows[row].icon);
  }
}

Keys handleKeys(uint32_t& selected, uint32_t count) {
  if (Buttons::repeat(BTN_UP, 2)) {
    if (selected > 0) --selected;
  } else if (Buttons::repeat(BTN_DOWN, 2)) {
    // Adding 1 to selected, rather than taking 1 from count, keeps an empty menu from wrapping the
    // unsigned subtraction.
    if (selected + 1 < count) ++selected;
  }
  if (Buttons::pressed(BTN_A)) return Chosen;
  if (Buttons::pressed(BTN_B)) return Left;
  return Stay;
}

}  // namespace IconList
