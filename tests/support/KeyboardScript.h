// Key scripts that use the on-screen keyboard as a user would: walk to each key of a text and
// press A on it, switch the page with C where the character is on the other page, and end
// with enter or exit. The walk keeps to the rows of character keys, where LEFT and RIGHT move
// one column, so it never depends on the special keys' own moves.
#pragma once
#include <string>

namespace support {

class KeyboardScript {
 public:
  // The keyboard as it opens: the cursor on "j", the first page; or the cursor where other
  // keys left it.
  KeyboardScript();
  KeyboardScript(int column, int row, int page);
  // Types each character (those of the two pages and the blank); a character the keyboard
  // does not have fails the running test.
  KeyboardScript& type(const std::string& text);
  // Presses B (removes the last character).
  KeyboardScript& back();
  KeyboardScript& enter();
  KeyboardScript& exit();
  const std::string& script() const { return script_; }

 private:
  void press(const char* key, int times = 1);
  // Into a row of character keys (1..3), then to the column, then to the row.
  void walkTo(int column, int row);
  std::string script_;
  int column_ = 6, row_ = 2, page_ = 0;
};

}  // namespace support
