// Texts made fit for their box: characters beyond ASCII as one block each, and the cut.
#include <gtest/gtest.h>

#include <string>

#include "platform/Fonts.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

namespace {

const std::string kBlock(1, TextFit::kReplacement);
// n must not be negative: the cast would turn -1 into a huge length and the string constructor
// would throw.
std::string blocks(int n) { return std::string(size_t(n), TextFit::kReplacement); }

// A complete UTF-8 sequence gives one block whatever its length, while a byte that is part of no
// complete sequence gives a block of its own: E6 97 lacks its third byte and gives two.
TEST(TextFit, EachCharacterBeyondAsciiIsOneBlock) {
  // A hex escape takes every hex digit after it, so the characters that follow one here (z, ! and
  // y) must not be 0 to 9 or a to f.
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"ASCII stays", "Quern 1.pop", "Quern 1.pop"},
      {"two-byte letters", "Gr\u00fc\u00dfe", "Gr" + blocks(2) + "e"},
      {"three-byte characters", "\u65e5\u672c\u8a9e.txt", blocks(3) + ".txt"},
      {"a four-byte character", "a\U0001F600b", "a" + kBlock + "b"},
      {"a stray continuation byte", "a\x80z", "a" + kBlock + "z"},
      {"a Latin-1 byte", "caf\xe9!", "caf" + kBlock + "!"},
      {"a lead byte cut short, then ASCII", "x\xe6\x97y", 'x' + blocks(2) + "y"},
      {"a lead byte at the end", "end\xc3", "end" + kBlock},
      {"an overlong lead byte", "\xc0\xaf", blocks(2)},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFit::forScreen(c.text), c.shown) << c.what;
}

// A glyph is followed by one column of gap, except after the last: "AB" is 5 + 1 + 5 = 11, "A B"
// is 6 + 4 + 5 = 15, and in the small font 4 + 3 + 3 = 10.
TEST(TextFit, WidthsFollowTheKitsAdvance) {
  EXPECT_EQ(TextFit::width(""), 0);
  EXPECT_EQ(TextFit::width("A"), 5);
  EXPECT_EQ(TextFit::width("AB"), 11);
  EXPECT_EQ(TextFit::width("A B"), 15);  // a blank advances 4
  EXPECT_EQ(TextFit::width("AB", font3x5), 7);
  EXPECT_EQ(TextFit::width("A B", font3x5), 10);  // a blank advances 3
}

// The mark counts toward the width. Thirty n take 30 * 6 - 1 = 179 of 180 pixels and stay; of 31,
// 27 and the mark take the same 179. fitPath cuts at the front and prefers a slash: at 80 pixels
// "...1/Level 2/" would fit with 75, yet the cut moves on to the slash. fitCount counts characters
// instead of pixels, so 33 leaves 30 beside the mark.
TEST(TextFit, CutsAtTheEdgeOfTheBox) {
  const std::string thirty(30, 'n'), thirtyOne(31, 'n');
  const struct {
    const char* what;
    std::string got, expected;
  } cases[] = {
      {"a name that fits is whole", TextFit::fitEnd(thirty, 180), thirty},
      {"one character more is cut with the mark", TextFit::fitEnd(thirtyOne, 180),
       std::string(27, 'n') + "..."},
      {"blanks before the mark go", TextFit::fitEnd("abc    defghijk", 50), "abc..."},
      {"the cut counts characters, not bytes",
       TextFit::fitEnd("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 29), blocks(2) + "..."},
      {"blocks that fit are whole", TextFit::fitEnd("\u00e9\u00e9\u00e9\u00e9\u00e9", 29),
       blocks(5)},
      {"a path keeps its end", TextFit::fitPath("/Nested/Level 1/Level 2/", 70), ".../Level 2/"},
      {"from a folder boundary", TextFit::fitPath("/Nested/Level 1/Level 2/", 80), ".../Level 2/"},
      {"a folder name longer than the room",
       TextFit::fitPath("/Games/" + std::string(40, 'x') + "/", 41),
       "..." + std::string(3, 'x') + "/"},
      {"a path that fits is whole", TextFit::fitPath("/GAMES/", 60), "/GAMES/"},
      {"no room at all", TextFit::fitEnd("abc", 0), ""},
      {"room for the mark only", TextFit::fitEnd("abcdef", 17), "..."},
      {"small font", TextFit::fitEnd("by Someone Long", 30, font3x5), "by So..."},
      {"count: whole", TextFit::fitCount("Error 0", 33), "Error 0"},
      {"count: cut", TextFit::fitCount(std::string(40, 'T'), 33), std::string(30, 'T') + "..."},
      {"a line break in a row's text is a block", TextFit::fitCount("Two\nrows\r", 33),
       "Two" + kBlock + "rows" + kBlock},
      {"in a path too", TextFit::fitPath("/a\nb/", 60), "/a" + kBlock + "b/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.what;
  }
}

// The counts agree with 8 rows to a line, rounded down: 45 rows hold 5 lines, 62 hold 7, 43 hold 5
// and 6 hold none.
TEST(TextFit, LinesBeyondTheBoxAreDroppedAndTheLastKeptSaysSo) {
  EXPECT_EQ(TextFit::linesBetween(70, 115), 5u);  // the dialog body above its buttons
  EXPECT_EQ(TextFit::linesBetween(75, 137), 7u);  // the game page's description
  EXPECT_EQ(TextFit::linesBetween(25, 68), 5u);   // above the file information's rule
  EXPECT_EQ(TextFit::linesBetween(10, 16), 0u);

  const std::string three = "    one\n    two\n    three\n";
  EXPECT_EQ(TextFit::fitLines(three, 3, 208), three);
  EXPECT_EQ(TextFit::fitLines(three, 2, 208), "    one\n    two...\n");
  EXPECT_EQ(TextFit::fitLines("", 2, 208), "");
  const std::string wrapped = Popup::fmt(4, 32, std::string(100, 'x'));
  EXPECT_EQ(TextFit::fitLines(wrapped, 2, 208),
            "    " + std::string(16, 'x') + "\n    " + std::string(16, 'x') + "...\n");
  // A full line gives up characters for the mark.
  const std::string full = "    " + std::string(32, 'x') + "\n    y\n";
  // The indent takes 4 * 4 and the 32 x take 192, less the last gap 207 of 208 pixels, so three x
  // must go for the mark.
  EXPECT_EQ(TextFit::fitLines(full, 1, 208), "    " + std::string(29, 'x') + "...\n");
  // Newlines inside the text start screen lines too.
  EXPECT_EQ(TextFit::fitLines("    a\nb\nc\n", 2, 208), "    a\nb...\n");
}

}  // namespace
