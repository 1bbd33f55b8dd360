// The on-screen keyboard: a grid of character keys in two pages (lower case with digits and
// punctuation, upper case with shifted symbols), backspace, a page switch, a space bar, exit
// and enter. It edits a zero-terminated text in the caller's buffer in place.
#pragma once
#include <cstdint>
#include <string>

namespace Popup {

// The key grid of each page in reading order (rows 0..3: 10, 12, 12, 12 characters), then the
// two-character label of the page-switch key.
// NOLINTBEGIN(readability-identifier-naming): the toolkit's names
// for the layout
extern const char keyboardLayoutPage0[49];
extern const char keyboardLayoutPage1[49];
extern const char* const keyboardLayout[2];
// NOLINTEND(readability-identifier-naming)

// Columns 0..11, rows 0..4; the cell of (column, row) has its top-left corner here.
constexpr int8_t kKeyboardColumns = 12;
constexpr int8_t kKeyboardRows = 5;
constexpr int16_t keyboardCellX(int column) { return static_cast<int16_t>(14 + 16 * column); }
constexpr int16_t keyboardCellY(int row) { return static_cast<int16_t>(79 + 19 * row); }

// The character that the key at (column, row) types: a space for the space bar, 0 for the
// other special keys (backspace, switch, exit, enter).
int8_t keyboardGetChar(int8_t column, int8_t row, const char* layout);

// The keys, each with its rounded box and glyph; colours as background, then foreground.
void keyboardDrawKey(int16_t x, int16_t y, char character, uint8_t background, uint8_t foreground);
void keyboardDrawBackspace(uint8_t background, uint8_t foreground);
void keyboardDrawSwitch(const char* label, uint8_t background, uint8_t foreground);
void keyboardDrawSpace(uint8_t background);
void keyboardDrawExit(uint8_t background, uint8_t foreground);
void keyboardDrawSelect(uint8_t background, uint8_t foreground);
// The 46 character keys of a page and its switch key, in their normal colours.
void keyboardDrawLayout(const char* layout);
// The key covering (column, row) on that page, highlighted or in its normal colours.
void keyboardDrawCursorReal(int8_t column, int8_t row, uint8_t page, bool highlighted);
void keyboardDrawCursor(int8_t column, int8_t row, uint8_t page);
void keyboardEraseCursor(int8_t column, int8_t row, uint8_t page);

// Modal. The buffer holds the starting text and must have room for maxLength + 1 bytes. Enter
// leaves the edited text in it (possibly empty), exit leaves it empty. B removes the last
// character, C switches the page. The font size is 1 again on return.
void keyboard(std::string title, char* buffer, unsigned maxLength);

}  // namespace Popup
