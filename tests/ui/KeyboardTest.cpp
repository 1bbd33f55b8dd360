// The on-screen keyboard on the simulated device: keys in, the edited buffer and the screen
// buffer out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Pokitto.h"
#include "platform/host/HostDevice.h"
#include "tests/support/KeyboardScript.h"
#include "tests/support/ScreenProbe.h"
#include "ui/Keyboard.h"
#include "ui/TextFit.h"

using namespace Pokitto;
using probe::Shot;
using probe::textAt;
using support::KeyboardScript;

namespace {

struct KeyboardRun {
  SimHarness::Result result;
  std::string text;  // the buffer afterwards
  uint8_t fontSize = 0;
  Shot shot;
};

KeyboardRun runKeyboard(const std::string& script, const char* start = "",
                        unsigned maxLength = 30) {
  SimHarness sim;
  EXPECT_TRUE(sim.script(script));
  char buffer[160] = {};
  std::strncpy(buffer, start, sizeof buffer - 1);
  KeyboardRun k;
  k.result = sim.run([&] {
    probe::setUpDisplay();
    Display::fillScreen(6);
    Popup::keyboard("enter file name", buffer, maxLength);
  });
  k.text = buffer;
  k.fontSize = Display::fontSize;
  k.shot = probe::take(sim);
  return k;
}

// A point of each key that its glyph never covers, and the key found highlighted there.
struct KeySpot {
  std::string name;
  int x, y;
};
std::vector<KeySpot> keySpots() {
  std::vector<KeySpot> spots = {{"backspace", 178, 96},
                                {"switch", 18, 172},
                                {"space", 100, 170},
                                {"exit", 145, 172},
                                {"enter", 178, 172}};
  for (int row = 0; row < 4; row++)
    for (int column = 0; column < (row == 0 ? 10 : 12); column++)
      spots.push_back({std::string(1, char(Popup::keyboardGetChar(int8_t(column), int8_t(row),
                                                                  Popup::keyboardLayout[0]))),
                       Popup::keyboardCellX(column) + 7, Popup::keyboardCellY(row) + 17});
  return spots;
}
// The one highlighted key by its page-0 character or its name; "" when none or several.
std::string highlightedKey(const Shot& s) {
  std::string found;
  for (const KeySpot& k : keySpots()) {
    if (s.at(k.x, k.y) != 7) continue;
    if (!found.empty()) return "";
    found = k.name;
  }
  return found;
}

TEST(Keyboard, OpensOverTheScreenWithItsKeysAndTheCursorOnJ) {
  const KeyboardRun k = runKeyboard("wait 2\n", "New Folder");
  EXPECT_EQ(k.result.outcome, SimHarness::ScriptEnd);
  const Shot& s = k.shot;
  EXPECT_TRUE(probe::pixelIs(s, 0, 43, 6));  // the screen above y = 44 stays
  EXPECT_TRUE(probe::pixelIs(s, 0, 44, 2));
  EXPECT_TRUE(probe::pixelIs(s, 219, 175, 2));
  EXPECT_TRUE(textAt(s, "enter file name", 17, 46, 3));
  // The text field with the starting text and its cursor line after the tenth character.
  EXPECT_TRUE(probe::pixelIs(s, 6, 57, 3));
  EXPECT_TRUE(textAt(s, "New Folder", 7, 58, 0, font5x7, 2));
  EXPECT_TRUE(probe::filled(s, 7 + 12 * 10, 74, 10, 1, 7));
  // Character keys in their colours, "j" highlighted.
  EXPECT_EQ(highlightedKey(s), "j");
  EXPECT_TRUE(
      textAt(s, "j", Popup::keyboardCellX(6) + 3, Popup::keyboardCellY(2) + 2, 3, font5x7, 2, 0));
  EXPECT_TRUE(
      textAt(s, "q", Popup::keyboardCellX(0) + 3, Popup::keyboardCellY(1) + 2, 0, font5x7, 2, 0));
  EXPECT_TRUE(
      textAt(s, "=", Popup::keyboardCellX(11) + 3, Popup::keyboardCellY(3) + 2, 0, font5x7, 2, 0));
  EXPECT_TRUE(probe::pixelIs(s, Popup::keyboardCellX(0) + 7, Popup::keyboardCellY(1) + 17, 3));
  EXPECT_TRUE(probe::pixelIs(s, Popup::keyboardCellX(0), Popup::keyboardCellY(1) + 10,
                             2));  // the gap between keys
  // The special keys.
  EXPECT_TRUE(probe::pixelIs(s, 178, 96, 1));
  EXPECT_TRUE(textAt(s, "\x1b", 184, 82, 2, font5x7, 2));
  EXPECT_TRUE(probe::pixelIs(s, 18, 172, 1));
  EXPECT_TRUE(textAt(s, "AB", 28, 158, 2, font5x7, 2));
  EXPECT_TRUE(probe::pixelIs(s, 100, 170, 1));
  EXPECT_TRUE(probe::pixelIs(s, 145, 172, 10));
  EXPECT_TRUE(textAt(s, "x", 152, 157, 3, font5x7, 2));
  EXPECT_TRUE(probe::pixelIs(s, 178, 172, 15));
  EXPECT_TRUE(textAt(s, "\x1a", 184, 158, 3, font5x7, 2));
}

struct MoveCase {
  const char* what;
  const char* keys;
  const char* lands;  // the key highlighted afterwards
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }
class KeyboardMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(KeyboardMoves, CursorLandsOnTheExpectedKey) {
  const MoveCase& c = GetParam();
  std::string script;
  for (const char* k = c.keys; *k;) {
    const char* end = std::strchr(k, ' ');
    std::string key = end ? std::string(k, end) : std::string(k);
    script += "press " + key + "\n";
    k = end ? end + 1 : k + key.size();
  }
  const KeyboardRun k = runKeyboard(script + "wait 1\n");
  EXPECT_EQ(highlightedKey(k.shot), c.lands);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardMoves,
    ::testing::Values(
        MoveCase{"UP from the space bar at column 5", "LEFT DOWN DOWN UP", "n"},
        MoveCase{"UP from ] to backspace", "UP RIGHT RIGHT RIGHT RIGHT RIGHT UP", "backspace"},
        MoveCase{"DOWN from backspace back to ]", "UP RIGHT RIGHT RIGHT RIGHT RIGHT UP DOWN", "]"},
        MoveCase{"LEFT on q wraps to ]", "UP LEFT LEFT LEFT LEFT LEFT LEFT LEFT", "]"},
        MoveCase{"RIGHT on 0 to backspace", "UP UP RIGHT RIGHT RIGHT RIGHT", "backspace"},
        MoveCase{"RIGHT on backspace to 1", "UP UP RIGHT RIGHT RIGHT RIGHT RIGHT", "1"},
        MoveCase{"LEFT on 1 to backspace, LEFT again to 0",
                 "UP UP RIGHT RIGHT RIGHT RIGHT RIGHT LEFT LEFT", "0"},
        MoveCase{"UP on row 0 wraps to row 4", "UP UP UP", "space"},
        MoveCase{"DOWN on row 4 wraps to row 0", "DOWN DOWN DOWN", "7"},
        MoveCase{"row 4 LEFT: space, switch, enter, exit, space", "DOWN DOWN LEFT", "switch"},
        MoveCase{"row 4 LEFT from switch to enter", "DOWN DOWN LEFT LEFT", "enter"},
        MoveCase{"row 4 LEFT from enter to exit", "DOWN DOWN LEFT LEFT LEFT", "exit"},
        MoveCase{"row 4 LEFT from exit to the space bar", "DOWN DOWN LEFT LEFT LEFT LEFT", "space"},
        MoveCase{"exit keeps column 9: UP lands on /", "DOWN DOWN LEFT LEFT LEFT UP", "/"},
        MoveCase{"row 4 RIGHT: space to exit", "DOWN DOWN RIGHT", "exit"},
        MoveCase{"row 4 RIGHT: exit to enter", "DOWN DOWN RIGHT RIGHT", "enter"},
        MoveCase{"row 4 RIGHT: enter to switch", "DOWN DOWN RIGHT RIGHT RIGHT", "switch"},
        MoveCase{"row 4 RIGHT: switch to the space bar at column 3, UP lands on v",
                 "DOWN DOWN RIGHT RIGHT RIGHT RIGHT UP", "v"},
        MoveCase{"RIGHT on = wraps to z", "DOWN RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT", "z"}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(Keyboard, HeldKeysRepeatEveryFiveFrames) {
  // RIGHT held for 6 frames moves twice (frames 1 and 6): from j to l.
  EXPECT_EQ(highlightedKey(runKeyboard("hold RIGHT 6\nwait 1\n").shot), "l");
  EXPECT_EQ(highlightedKey(runKeyboard("hold RIGHT 5\nwait 1\n").shot), "k");
}

struct EditCase {
  const char* what;
  const char* start;
  unsigned maxLength;
  std::string keys;
  const char* result;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }
class KeyboardEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(KeyboardEdits, BufferHoldsTheExpectedText) {
  const EditCase& c = GetParam();
  const KeyboardRun k = runKeyboard(c.keys + "wait 1\n", c.start, c.maxLength);
  ASSERT_TRUE(k.result.returned) << k.result.message;
  EXPECT_EQ(k.text, c.result);
  EXPECT_EQ(k.fontSize, 1);
}

// From the starting position (j, page 0): the way to a key and A on it.
const std::string kToBackspace =
    "press UP\npress UP\npress RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\n";
const std::string kToSwitch = "press DOWN\npress DOWN\npress LEFT\n";
const std::string both(const char* a, const char* b) {
  return std::string("down ") + a + "\ndown " + b + "\nwait 1\nup " + a + "\nup " + b +
         "\nwait 1\n";
}
// 126 bytes, then a character of two bytes that would pass the 127 a text can hold.
const std::string kLongStart = std::string(126, 'a') + "\u00e9z";
const std::string kLongKept(126, 'a');
std::string enterFrom(const std::string& keys, int column, int row, int page) {
  return keys + KeyboardScript(column, row, page).enter().script();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardEdits,
    ::testing::Values(
        EditCase{"typed on both pages", "", 30,
                 KeyboardScript().type("Hi there, 2 \"x\"!").enter().script(),
                 "Hi there, 2 \"x\"!"},
        EditCase{"enter keeps the starting text", "New Folder", 30,
                 KeyboardScript().enter().script(), "New Folder"},
        EditCase{"exit empties a starting text", "New Folder", 30, KeyboardScript().exit().script(),
                 ""},
        EditCase{"typing past maxLength changes nothing", "abc", 3,
                 KeyboardScript().type("jk").enter().script(), "abc"},
        EditCase{"B removes the last character", "abc", 30,
                 KeyboardScript().back().enter().script(), "ab"},
        EditCase{"B on an empty text changes nothing", "", 30,
                 KeyboardScript().back().type("a").enter().script(), "a"},
        EditCase{"A on backspace with B removes one character", "abcd", 30,
                 enterFrom(kToBackspace + both("A", "B"), 10, 0, 0), "abc"},
        EditCase{"A on backspace on an empty text", "", 30,
                 enterFrom(kToBackspace + "press A\n", 10, 0, 0), ""},
        EditCase{"A on a key with B types and removes it", "ab", 30,
                 enterFrom(both("A", "B"), 6, 2, 0), "ab"},
        EditCase{"A on switch with B switches and removes", "ab", 30,
                 enterFrom(kToSwitch + both("A", "B") + "press UP\npress UP\npress A\n", 2, 2, 1),
                 "aD"},
        EditCase{"A on switch with C switches once", "", 30,
                 enterFrom(kToSwitch + both("A", "C") + "press UP\npress UP\npress A\n", 2, 2, 1),
                 "D"},
        EditCase{"A on a key with C types, then switches", "", 30,
                 both("A", "C") + "press A\n" + KeyboardScript().enter().script(), "jJ"},
        EditCase{"C and C again come back to page 0", "", 30,
                 "press C\npress C\npress A\n" + KeyboardScript().enter().script(), "j"},
        EditCase{"B removes a character of several bytes whole", "Gr\u00fc\u00dfe", 30,
                 KeyboardScript().back().back().enter().script(), "Gr\u00fc"},
        EditCase{"B removes a four-byte character whole", "a\U0001F600", 30,
                 KeyboardScript().back().enter().script(), "a"},
        EditCase{"B on a character cut short removes its stray byte", "a\xe6\x97", 30,
                 KeyboardScript().back().enter().script(), "a\xe6"},
        EditCase{"a starting text past 127 bytes is cut before the character crossing it",
                 kLongStart.c_str(), 200, KeyboardScript().enter().script(), kLongKept.c_str()},
        EditCase{"typing after a character of several bytes", "\u00e9", 30,
                 KeyboardScript().type("x").enter().script(), "\u00e9x"}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(Keyboard, CSwitchesThePageAtOnceAndKeepsTheCursor) {
  const KeyboardRun k = runKeyboard("press UP\npress UP\npress UP\npress LEFT\npress C\n");
  const Shot& s = k.shot;
  // On the switch key, which now reads "ab" highlighted, and the keys show the capitals.
  EXPECT_EQ(highlightedKey(s), "switch");
  EXPECT_TRUE(textAt(s, "ab", 28, 158, 3, font5x7, 2));
  EXPECT_TRUE(
      textAt(s, "Q", Popup::keyboardCellX(0) + 3, Popup::keyboardCellY(1) + 2, 0, font5x7, 2, 0));
  EXPECT_TRUE(
      textAt(s, "\"", Popup::keyboardCellX(10) + 3, Popup::keyboardCellY(2) + 2, 0, font5x7, 2));
  EXPECT_TRUE(
      textAt(s, "!", Popup::keyboardCellX(0) + 3, Popup::keyboardCellY(0) + 2, 0, font5x7, 2, 0));
}

TEST(Keyboard, ATextLongerThanTheFieldShowsItsLastCharactersInsideIt) {
  // 16 characters and the 10-pixel cursor line after them fit the field (x 7 to 214). A longer
  // text shows its last 16, the one just typed at the end (at x, less where blanks, 7 pixels
  // wide at size 2, come before it); a character of several bytes counts once, as its block.
  // The cursor line after them is whole, inside the field.
  const std::string block(1, TextFit::kReplacement);
  const std::string umlauts = "\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc";
  const struct {
    const char* what;
    std::string start, typed, shown;
    int x;
  } cases[] = {
      {"one character more typed", "abcdefghijklmnopqrst", "u", "fghijklmnopqrstu", 7 + 12 * 15},
      {"a name from the card", "The Long Story of the Quern.po", "p", "of the Quern.pop",
       7 + 12 * 13 + 7 * 2},
      {"characters of two bytes", umlauts + "abcdefghi", "j",
       std::string(6, block[0]) + "abcdefghij", 7 + 12 * 15},
      {"a text that just fits, as it is", "abcdefghijklmno", "p", "abcdefghijklmnop", 7 + 12 * 15},
      {"one more than fits", "abcdefghijklmnop", "q", "bcdefghijklmnopq", 7 + 12 * 15},
  };
  for (const auto& c : cases) {
    const KeyboardRun k =
        runKeyboard(KeyboardScript().type(c.typed).script() + "wait 1\n", c.start.c_str(), 40);
    const Shot& s = k.shot;
    EXPECT_TRUE(textAt(s, c.shown, 7, 58, 0, font5x7, 2)) << c.what;
    EXPECT_TRUE(textAt(s, c.typed, c.x, 58, 0, font5x7, 2)) << c.what;
    EXPECT_TRUE(probe::filled(s, 7 + 12 * 16, 74, 10, 1, 7)) << c.what;
    EXPECT_TRUE(probe::filled(s, 7 + 12 * 16 + 10, 74, 215 - (7 + 12 * 16 + 10), 1, 3)) << c.what;
    // Left of, right of and below the field, the keyboard's background is untouched.
    EXPECT_TRUE(probe::filled(s, 0, 56, 5, 24, 2)) << c.what;
    EXPECT_TRUE(probe::filled(s, 215, 56, 5, 24, 2)) << c.what;
    EXPECT_TRUE(probe::filled(s, 0, 78, 220, 2, 2)) << c.what;
    EXPECT_EQ(k.text, c.start + c.typed) << c.what;
  }
}

TEST(Keyboard, ANameFromTheCardShowsEachCharacterTheFontLacksAsOneBlock) {
  // "Grüße": seven bytes, five characters. After B the field shows "Gr" and two blocks, the
  // cursor line after the fourth character.
  const KeyboardRun k =
      runKeyboard(KeyboardScript().back().script() + "wait 1\n", "Gr\u00fc\u00dfe");
  const std::string block(1, TextFit::kReplacement);
  EXPECT_TRUE(textAt(k.shot, "Gr" + block + block, 7, 58, 0, font5x7, 2));
  EXPECT_TRUE(probe::filled(k.shot, 7 + 12 * 4, 74, 10, 1, 7));
  EXPECT_TRUE(
      probe::pixelIs(k.shot, 7 + 12 * 5 + 2, 74, 3));  // nothing where the seventh byte would be
}

// What each frame repaints: marks painted between two frames stay unless their key is drawn.
struct Marks {
  int at = 0;  // the push after which the marks are painted
  int pushes = 0;
};
void paintMarks(void* user) {
  Marks& m = *static_cast<Marks*>(user);
  if (++m.pushes != m.at) return;
  const int spots[][2] = {{30, 48},
                          {178, 96},
                          {18, 172},
                          {100, 170},
                          {145, 172},
                          {178, 172},
                          {Popup::keyboardCellX(0) + 7, Popup::keyboardCellY(1) + 17}};
  for (const auto& p : spots) Display::drawPixel(int16_t(p[0]), int16_t(p[1]), 13);
}

TEST(Keyboard, EachFrameRepaintsOnlyTheKeysThatChange) {
  Marks marks;
  marks.at = 3;
  HostDevice::setLcdHook(paintMarks, &marks);
  // RIGHT and A after the marks: the cursor's keys and the text field are drawn, nothing else.
  KeyboardRun k = runKeyboard("wait 3\npress RIGHT\npress A\nwait 1\n");
  Shot s = k.shot;
  EXPECT_TRUE(probe::pixelIs(s, 30, 48, 13));    // the title line
  EXPECT_TRUE(probe::pixelIs(s, 178, 96, 13));   // backspace
  EXPECT_TRUE(probe::pixelIs(s, 18, 172, 13));   // switch
  EXPECT_TRUE(probe::pixelIs(s, 100, 170, 13));  // space
  EXPECT_TRUE(probe::pixelIs(s, 145, 172, 13));  // exit
  EXPECT_TRUE(probe::pixelIs(s, 178, 172, 13));  // enter
  EXPECT_TRUE(
      probe::pixelIs(s, Popup::keyboardCellX(0) + 7, Popup::keyboardCellY(1) + 17, 13));  // "q"
  EXPECT_TRUE(textAt(s, "k", 7, 58, 0, font5x7, 2));
  // A page switch draws the character keys and the switch key again, not the others.
  marks = Marks{3, 0};
  k = runKeyboard("wait 3\npress C\nwait 1\n");
  s = k.shot;
  EXPECT_TRUE(probe::pixelIs(s, Popup::keyboardCellX(0) + 7, Popup::keyboardCellY(1) + 17, 3));
  EXPECT_TRUE(probe::pixelIs(s, 18, 172, 1));
  EXPECT_TRUE(probe::pixelIs(s, 30, 48, 13));
  EXPECT_TRUE(probe::pixelIs(s, 178, 96, 13));
  EXPECT_TRUE(probe::pixelIs(s, 100, 170, 13));
  EXPECT_TRUE(probe::pixelIs(s, 145, 172, 13));
  EXPECT_TRUE(probe::pixelIs(s, 178, 172, 13));
  HostDevice::setLcdHook(nullptr, nullptr);
}

}  // namespace
