// Popup::Menu, the modal list chooser.
#include "platform/Pokitto.h"
#include "ui/DialogFrame.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace {

void drawMenu(const std::string& title, const std::string* entries,
              const unsigned char* const* icons, uint32_t count, uint32_t highlighted) {
  const int16_t top = static_cast<int16_t>(88 - 5 * count);
  DialogFrame::frame(static_cast<int16_t>(top - 10), static_cast<int16_t>(10 * count + 20), Palette::Text,
                     static_cast<int16_t>(top + 3));
  Display::setCursor(20, top - 7);
  Display::print(title.c_str());
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t y = static_cast<int16_t>(top + 7 + 10 * i);
    if (i == highlighted) {
      Display::setColor(Palette::Highlight);
      Display::fillRect(11, y - 2, 198, 10);
      Display::setColor(Palette::TextOnDark);
    } else {
      Display::setColor(Palette::Text);
    }
    Display::setCursor(35, y);
    Display::print(entries[i].c_str());
    if (icons != nullptr && icons[i] != nullptr) Display::drawBitmap(20, y, icons[i]);
  }
}

}  // namespace

namespace Popup {

uint32_t Menu(std::string title, const std::string* entries, const unsigned char* const* icons,
              uint32_t count) {
  // An empty list has nothing to choose; more entries than fit are not shown.
  if (count == 0 || entries == nullptr) return MENU_CANCEL;
  if (count > MENU_MAX_ENTRIES) count = MENU_MAX_ENTRIES;
  uint32_t highlighted = 0;
  for (;;) {
    DialogFrame::waitForFrame();
    drawMenu(title, entries, icons, count, highlighted);
    if (Buttons::repeat(BTN_UP, 3) && highlighted > 0) --highlighted;
    if (Buttons::repeat(BTN_DOWN, 3) && highlighted + 1 < count) ++highlighted;
    if (Buttons::pressed(BTN_A)) return highlighted;
    if (Buttons::pressed(BTN_B)) return MENU_CANCEL;
  }
}

}  // namespace Popup
