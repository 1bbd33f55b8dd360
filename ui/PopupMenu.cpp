// Popup::Menu, the modal list chooser.
#include "platform/Pokitto.h"
#include "ui/DialogFrame.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace {

// The title's and the entries' columns; their texts end inside the frame.
constexpr int16_t kTitleX = 20;
constexpr int16_t kEntryX = 35;

void drawMenu(const std::string& title, const std::string* entries,
              const unsigned char* const* icons, uint32_t count, uint32_t highlighted) {
  const int16_t top = static_cast<int16_t>(88 - 5 * count);
  DialogFrame::frame(static_cast<int16_t>(top - 10), static_cast<int16_t>(10 * count + 20),
                     Palette::kText, static_cast<int16_t>(top + 3));
  Display::setCursor(kTitleX, top - 7);
  Display::print(TextFit::fitEnd(title, DialogFrame::kTextRight - kTitleX).c_str());
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t y = static_cast<int16_t>(top + 7 + 10 * i);
    if (i == highlighted) {
      Display::setColor(Palette::kHighlight);
      Display::fillRect(11, y - 2, 198, 10);
      Display::setColor(Palette::kTextOnDark);
    } else {
      Display::setColor(Palette::kText);
    }
    Display::setCursor(kEntryX, y);
    // Names from the card may be longer than the row: cut, never wrapped over the rows below.
    Display::print(TextFit::fitEnd(entries[i], Popup::menuEntryRoom()).c_str());
    if (icons != nullptr && icons[i] != nullptr) Display::drawBitmap(20, y, icons[i]);
  }
}

}  // namespace

namespace Popup {

int menuEntryRoom() { return DialogFrame::kTextRight - kEntryX; }

uint32_t Menu(std::string title, const std::string* entries, const unsigned char* const* icons,
              uint32_t count) {
  // An empty list has nothing to choose; more entries than fit are not shown.
  if (count == 0 || entries == nullptr) return kMenuCancel;
  if (count > kMenuMaxEntries) count = kMenuMaxEntries;
  uint32_t highlighted = 0;
  for (;;) {
    DialogFrame::waitForFrame();
    drawMenu(title, entries, icons, count, highlighted);
    if (Buttons::repeat(BTN_UP, 3) && highlighted > 0) --highlighted;
    if (Buttons::repeat(BTN_DOWN, 3) && highlighted + 1 < count) ++highlighted;
    if (Buttons::pressed(BTN_A)) return highlighted;
    if (Buttons::pressed(BTN_B)) return kMenuCancel;
  }
}

}  // namespace Popup
