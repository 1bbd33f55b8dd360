// The screens' menus of labelled rows with a 16 x 16 icon each (the EEPROM manager, the
// settings list): on the list background, rows 18 pixels high and 20 apart from row 15, the
// highlighted one in the highlight colour.
#pragma once
#include <cstdint>

namespace IconList {

struct Row {
  const char* label;
  const unsigned char* icon;
};

constexpr int16_t kRowX = 5;
constexpr int16_t kRowHeight = 18;
constexpr int16_t kIconX = 10;
constexpr int16_t kLabelX = 35;

// The top of row `row`.
constexpr int16_t rowTop(uint32_t row) { return static_cast<int16_t>(15 + 20 * row); }

// Paints the screen below the status bar with the `count` rows, `highlighted` highlighted.
void draw(const Row* rows, uint32_t count, uint32_t highlighted);

// One frame of the menu's keys: UP and DOWN move `selected` (every second frame while held,
// no wrap-around); then A chooses the row, else B leaves the menu.
enum Keys { Stay, Chosen, Left };
Keys handleKeys(uint32_t& selected, uint32_t count);

}  // namespace IconList
