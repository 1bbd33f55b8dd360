/*
 * Builds a key script while keeping track of the cursor and page that its presses lead to. Each
 * walk starts where the last one ended, so the tracked position must match the real keyboard from
 * the start.
 */
#include "tests/support/KeyboardScript.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ui/Keyboard.h"

namespace support {

KeyboardScript::KeyboardScript() = default;
KeyboardScript::KeyboardScript(int column, int row, int page)
    : column_(column), row_(row), page_(page) {}

void KeyboardScript::press(const char* key, int times) {
  for (int i = 0; i < times; i++) script_ += std::string("press ") + key + "\n";
}

void KeyboardScript::walkTo(int column, int row) {
  // Leaves the top or bottom row first, as the sideways steps belong in rows 1 to 3. From the
  // opening (6, 2) to the blank at (5, 4) the walk is LEFT once, then DOWN twice.
  if (row_ == 0 || row_ == 4) {
    press(row_ == 0 ? "DOWN" : "UP");
    row_ = row_ == 0 ? 1 : 3;
  }
  if (column > column_) press("RIGHT", column - column_);
  if (column < column_) press("LEFT", column_ - column);
  column_ = column;
  if (row > row_) press("DOWN", row - row_);
  if (row < row_) press("UP", row_ - row);
  row_ = row;
}

KeyboardScript& KeyboardScript::type(const std::string& text) {
  for (char c : text) {
    int page = -1, column = 0, row = 0;
    if (c == ' ') {
      // The blank is typed from whichever page is showing, so it needs no switch.
      page = page_, column = 5, row = 4;
    } else {
      // The first match ends all three loops, so a character on both pages is typed from page 0.
      for (int p = 0; p < 2 && page < 0; p++)
        for (int r = 0; r < 4 && page < 0; r++)
          for (int k = 0; k < (r == 0 ? 10 : 12) && page < 0; k++)
            if (Popup::keyboardGetChar(int8_t(k), int8_t(r), Popup::keyboardLayout[p]) == c)
              page = p, column = k, row = r;
    }
    if (page < 0) {
      ADD_FAILURE() << "the keyboard has no key for '" << c << "'";
      continue;
    }
    if (page != page_) {
      press("C");
      page_ = page;
    }
    walkTo(column, row);
    press("A");
  }
  return *this;
}

KeyboardScript& KeyboardScript::back() {
  press("B");
  return *this;
}

KeyboardScript& KeyboardScript::enter() {
  walkTo(10, 4);
  press("A");
  return *this;
}

KeyboardScript& KeyboardScript::exit() {
  walkTo(8, 4);
  press("A");
  return *this;
}

}  // namespace support
