// Word wrapping of dialog texts.
#include <gtest/gtest.h>

#include <string>

#include "ui/Popup.h"

namespace {

// `margin` is the number of blanks put before each line, and `width` counts the characters after
// them.
struct FmtCase {
  const char* what;
  unsigned margin;
  unsigned width;
  std::string text;
  std::string expected;
};

// The run contains no blank, so fmt finds no natural place to break it.
std::string letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

TEST(Fmt, WrapsAsTheDialogsShowIt) {
  // Forty letters exceed the width of 32 and are cut at 16, half of it; the remaining 24 fit on
  // the second line.
  const std::string a16 = letters(40).substr(0, 16), rest24 = letters(40).substr(16);
  // In the expected texts a blank at a break stays at the end of its line, and the last line ends
  // in a newline too.
  const FmtCase cases[] = {
      {"empty text", 4, 32, "", ""},
      {"one short word", 4, 32, "Hello", "    Hello\n"},
      {"break after the blank at index 30", 4, 32,
       "The quick brown fox jumps over the lazy dog today",
       "    The quick brown fox jumps over \n    the lazy dog today\n"},
      {"40 letters are cut at half the width", 4, 32, letters(40),
       "    " + a16 + "\n    " + rest24 + "\n"},
      {"exactly 32 characters stay on one line", 4, 32, letters(32), "    " + letters(32) + "\n"},
      {"33 letters become 16 and 17", 4, 32, letters(33),
       "    " + letters(16) + "\n    " + letters(33).substr(16) + "\n"},
      {"punctuation at the break starts the next line", 0, 32, letters(31) + ",xyz",
       letters(31) + "\n,xyz\n"},
      {"an embedded newline is an ordinary character", 4, 32,
       "Do you want to delete:\n/Quernfold/EEPROM/EEPROM_01.rom",
       "    Do you want to delete:\n/\n    Quernfold/EEPROM/EEPROM_01.rom\n"},
      {"no margin", 0, 10, "ab cd ef gh ij", "ab cd ef \ngh ij\n"},
  };
  for (const FmtCase& c : cases) {
    EXPECT_EQ(Popup::fmt(c.margin, c.width, c.text), c.expected) << c.what;
  }
}

TEST(Fmt, BrokenLinesNeverExceedWidthMinusOne) {
  const std::string text =
      "Backup written to /Quernfold/EEPROM/EEPROM_07.rom, 4032 bytes, checked twice.";
  const std::string out = Popup::fmt(2, 20, text);
  std::string rebuilt;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    // Without this stop, a missing newline would make end + 1 wrap round to 0 and the loop would
    // start over for ever.
    ASSERT_NE(end, std::string::npos);
    const std::string line = out.substr(start, end - start);
    ASSERT_EQ(line.substr(0, 2), "  ");
    const bool last = end + 1 == out.size();
    // A line that was broken holds at most 19 characters after its margin; the last one, which
    // needs no break, may use all 20.
    EXPECT_LE(line.size() - 2, last ? 20u : 19u) << line;
    rebuilt += line.substr(2);
    start = end + 1;
  }
  // With margins and newlines removed the text must come back whole, so no character is lost,
  // doubled or replaced at a break.
  EXPECT_EQ(rebuilt, text);
}

TEST(Fmt, TinyWidthsStillEnd) {
  // Widths below 2 leave no room to look back for a break: one character per line.
  EXPECT_EQ(Popup::fmt(1, 1, "abc"), " a\n b\n c\n");
  // Even width 0 has to use up one character per line, or the wrapping would never reach the end
  // of the text.
  EXPECT_EQ(Popup::fmt(0, 0, "ab"), "a\nb\n");
}

}  // namespace
