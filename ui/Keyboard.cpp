#include "ui/Keyboard.h"

#include <cstring>

#include "platform/Pokitto.h"
#include "ui/DialogFrame.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace Popup {

const char keyboardLayoutPage0[49] = "1234567890qwertyuiop[]asdfghjkl;'\\zxcvbnm,./-=AB";
const char keyboardLayoutPage1[49] = "!@#$%^&*()QWERTYUIOP{}ASDFGHJKL:\"|ZXCVBNM<>?_+ab";
const char* const keyboardLayout[2] = {keyboardLayoutPage0, keyboardLayoutPage1};

namespace {

// Where the switch key's label starts in a layout.
constexpr int kSwitchLabel = 46;
// Texts are counted in a signed byte.
constexpr int kMaxText = 127;

// The colours of the keys at rest and under the cursor (background, foreground).
constexpr uint8_t kKeyFill = Palette::kSurface;
constexpr uint8_t kKeyGlyph = Palette::kText;
constexpr uint8_t kSpecialFill = Palette::kDarkGrey;
constexpr uint8_t kSpecialGlyph = Palette::kLightGrey;
constexpr uint8_t kExitFill = Palette::kCancel;
constexpr uint8_t kEnterFill = Palette::kConfirm;
constexpr uint8_t kCursorFill = Palette::kHighlight;
constexpr uint8_t kCursorGlyph = Palette::kWhite;

// The keys of row 4 by column.
bool isSwitch(int8_t column) { return column <= 2; }
bool isSpace(int8_t column) { return column >= 3 && column <= 7; }
bool isExit(int8_t column) { return column == 8 || column == 9; }

void drawGlyphAt(int16_t x, int16_t y, char c, uint8_t colour) {
  Display::setColor(colour);
  Display::setCursor(x, y);
  Display::print(c);
}

void drawSwitchLabel(const char* layout, uint8_t background, uint8_t foreground) {
  const char label[3] = {layout[kSwitchLabel], layout[kSwitchLabel + 1], 0};
  keyboardDrawSwitch(label, background, foreground);
}

// The text field: its box, and where the text starts in it (font size 2).
constexpr int16_t kFieldX = 5, kFieldY = 56, kFieldWidth = 210, kFieldHeight = 22;
constexpr int16_t kFieldRight = kFieldX + kFieldWidth - 1;
constexpr int16_t kTextX = 7, kTextY = 58;
// A character cell at size 2 is 12 pixels wide, its glyph 10 of them (a blank is narrower);
// the cursor line after the last character is as long as a glyph. The field shows as many
// characters as leave room for the whole cursor line inside it.
constexpr int16_t kCellWidth = 12;
constexpr int16_t kCursorLength = 10;
constexpr int16_t kCursorY = 74;
constexpr int kFieldCharacters = (kFieldRight + 1 - kTextX - kCursorLength) / kCellWidth;

// The text as the font shows it (a character the font lacks, as from a name on the card, is
// one block) and the cursor line after its last character. A text longer than the field shows
// its last characters, those just typed, with the cursor line after them.
void drawTextField(const char* text) {
  std::string shown = TextFit::forScreen(text);
  if (shown.size() > size_t(kFieldCharacters))
    shown.erase(0, shown.size() - size_t(kFieldCharacters));
  Display::setColor(Palette::kSurface);
  Display::fillRoundRect(kFieldX, kFieldY, kFieldWidth, kFieldHeight, 2);
  Display::setColor(Palette::kText);
  Display::setCursor(kTextX, kTextY);
  Display::print(shown.c_str());
  Display::setColor(Palette::kHighlight);
  const int cursor = kTextX + kCellWidth * int(shown.size());
  Display::drawFastHLine(static_cast<int16_t>(cursor), kCursorY, kCursorLength);
}

void moveLeft(int8_t& column, int8_t row) {
  if (row == 0) {
    column = column >= 10 ? 9 : column == 0 ? 11 : column - 1;
  } else if (row == 4) {
    column = column >= 10 ? 9 : isExit(column) ? 7 : isSpace(column) ? 2 : 11;
  } else {
    column = column == 0 ? 11 : column - 1;
  }
}

void moveRight(int8_t& column, int8_t row) {
  if (row == 4) {
    column = isSwitch(column) ? 3 : isSpace(column) ? 8 : isExit(column) ? 10 : 0;
  } else if (column == 11 || (row == 0 && column == 10)) {
    column = 0;
  } else {
    column++;
  }
}

}  // namespace

int8_t keyboardGetChar(int8_t column, int8_t row, const char* layout) {
  if (column < 0 || column >= kKeyboardColumns || row < 0 || row >= kKeyboardRows) return 0;
  if (row == 4) return isSpace(column) ? ' ' : 0;
  if (row == 0) return column >= 10 ? 0 : static_cast<int8_t>(layout[column]);
  return static_cast<int8_t>(layout[12 * row + column - 2]);
}

void keyboardDrawKey(int16_t x, int16_t y, char character, uint8_t background, uint8_t foreground) {
  Display::setColor(background);
  Display::fillRoundRect(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), 14, 18, 2);
  drawGlyphAt(static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 2), character, foreground);
}

void keyboardDrawBackspace(uint8_t background, uint8_t foreground) {
  Display::setColor(background);
  Display::fillRoundRect(175, 80, 31, 18, 2);
  drawGlyphAt(184, 82, 27, foreground);
}

void keyboardDrawSwitch(const char* label, uint8_t background, uint8_t foreground) {
  Display::setColor(background);
  Display::fillRoundRect(15, 156, 46, 19, 2);
  Display::setColor(foreground);
  Display::setCursor(28, 158);
  Display::print(label);
}

void keyboardDrawSpace(uint8_t background) {
  Display::setColor(background);
  Display::fillRoundRect(63, 156, 78, 18, 2);
}

void keyboardDrawExit(uint8_t background, uint8_t foreground) {
  Display::setColor(background);
  Display::fillRoundRect(143, 156, 30, 18, 2);
  drawGlyphAt(152, 157, 'x', foreground);
}

void keyboardDrawSelect(uint8_t background, uint8_t foreground) {
  Display::setColor(background);
  Display::fillRoundRect(175, 156, 31, 18, 2);
  drawGlyphAt(184, 158, 26, foreground);
}

void keyboardDrawLayout(const char* layout) {
  for (int8_t row = 0; row < 4; row++) {
    const int8_t columns = row == 0 ? 10 : 12;
    for (int8_t column = 0; column < columns; column++)
      keyboardDrawKey(keyboardCellX(column), keyboardCellY(row),
                      static_cast<char>(keyboardGetChar(column, row, layout)), kKeyFill, kKeyGlyph);
  }
  drawSwitchLabel(layout, kSpecialFill, kSpecialGlyph);
}

void keyboardDrawCursorReal(int8_t column, int8_t row, uint8_t page, bool highlighted) {
  const char* layout = keyboardLayout[page & 1];
  if (row == 0 && column >= 10) {
    keyboardDrawBackspace(highlighted ? kCursorFill : kSpecialFill,
                          highlighted ? kCursorGlyph : kSpecialGlyph);
  } else if (row == 4) {
    if (isSwitch(column))
      drawSwitchLabel(layout, highlighted ? kCursorFill : kSpecialFill,
                      highlighted ? kCursorGlyph : kSpecialGlyph);
    else if (isSpace(column))
      keyboardDrawSpace(highlighted ? kCursorFill : kSpecialFill);
    else if (isExit(column))
      keyboardDrawExit(highlighted ? kCursorFill : kExitFill, kCursorGlyph);
    else
      keyboardDrawSelect(highlighted ? kCursorFill : kEnterFill, kCursorGlyph);
  } else {
    keyboardDrawKey(keyboardCellX(column), keyboardCellY(row),
                    static_cast<char>(keyboardGetChar(column, row, layout)),
                    highlighted ? kCursorFill : kKeyFill, highlighted ? kCursorGlyph : kKeyGlyph);
  }
}

void keyboardDrawCursor(int8_t column, int8_t row, uint8_t page) {
  keyboardDrawCursorReal(column, row, page, true);
}

void keyboardEraseCursor(int8_t column, int8_t row, uint8_t page) {
  keyboardDrawCursorReal(column, row, page, false);
}

void keyboard(std::string title, char* buffer, unsigned maxLength) {
  if (!buffer) return;
  Display::setColor(Palette::kDim);
  Display::fillRect(0, 44, 220, 132);
  Display::fontSize = 1;
  Display::setColor(Palette::kWhite);
  Display::setCursor(17, 46);
  Display::print(title.c_str());

  Display::fontSize = 2;
  keyboardDrawBackspace(kSpecialFill, kSpecialGlyph);
  keyboardDrawSpace(kSpecialFill);
  keyboardDrawExit(kExitFill, kCursorGlyph);
  keyboardDrawSelect(kEnterFill, kCursorGlyph);
  keyboardDrawLayout(keyboardLayout[0]);

  int8_t column = 6, row = 2;
  uint8_t page = 0;
  const int limit = maxLength > unsigned(kMaxText) ? kMaxText : int(maxLength);
  // A starting text beyond the counter's range is cut there, before the character that would
  // pass it, so that the counter and the text always agree. The length counts bytes.
  size_t start = std::strlen(buffer);
  if (start > size_t(kMaxText)) {
    const std::string_view text(buffer, start);
    size_t whole = 0;
    while (whole + TextFit::characterBytes(text, whole) <= size_t(kMaxText))
      whole += TextFit::characterBytes(text, whole);
    start = whole;
    buffer[start] = 0;
  }
  int8_t length = static_cast<int8_t>(start);

  // The last character goes whole, all its bytes if it has several.
  auto removeLast = [&] {
    if (length <= 0) return;
    length = static_cast<int8_t>(TextFit::lastCharacter(std::string_view(buffer, size_t(length))));
    buffer[length] = 0;
  };
  auto switchPage = [&] {
    page ^= 1;
    keyboardDrawLayout(keyboardLayout[page]);
    // The page redraw painted over the cursor: show it again at once.
    keyboardDrawCursor(column, row, page);
  };

  for (;;) {
    DialogFrame::waitForFrame();
    keyboardEraseCursor(column, row, page);
    if (Buttons::repeat(BTN_LEFT, 5)) moveLeft(column, row);
    if (Buttons::repeat(BTN_RIGHT, 5)) moveRight(column, row);
    row = static_cast<int8_t>(row + (Buttons::repeat(BTN_DOWN, 5) ? 1 : 0) -
                              (Buttons::repeat(BTN_UP, 5) ? 1 : 0));
    if (row >= kKeyboardRows) row = 0;
    if (row < 0) row = kKeyboardRows - 1;
    keyboardDrawCursor(column, row, page);

    bool b = Buttons::pressed(BTN_B);
    bool c = Buttons::pressed(BTN_C);
    if (Buttons::pressed(BTN_A)) {
      const char typed = static_cast<char>(keyboardGetChar(column, row, keyboardLayout[page]));
      if (typed) {
        if (length < limit) {
          buffer[length++] = typed;
          buffer[length] = 0;
        }
      } else if (row == 0) {  // backspace: B adds nothing to it
        removeLast();
        b = false;
      } else if (isSwitch(column)) {  // the page changes once, whatever C says
        switchPage();
        c = false;
      } else if (isExit(column)) {
        buffer[0] = 0;
        Display::fontSize = 1;
        return;
      } else {  // enter
        Display::fontSize = 1;
        return;
      }
    }
    if (b) removeLast();
    if (c) switchPage();
    drawTextField(buffer);
  }
}

}  // namespace Popup
