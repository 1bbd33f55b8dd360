// The pop-up menu on the simulated device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Pokitto.h"
#include "tests/support/ScreenProbe.h"
#include "ui/Icons.h"
#include "ui/Popup.h"

using namespace Pokitto;
using probe::filled;
using probe::Shot;
using probe::textAt;

namespace {

// Labels count from 0 like the menu's result, so "Entry 3" is the text of the row that returns 3.
std::vector<std::string> entries(uint32_t count) {
  std::vector<std::string> e;
  for (uint32_t i = 0; i < count; ++i) e.push_back("Entry " + std::to_string(i));
  return e;
}

// The choice stays 0, the same value as the first entry, when the script ends before the menu
// returns. That is why the tests assert result.returned before they look at it.
struct MenuRun {
  SimHarness::Result result;
  uint32_t choice = 0;
  Shot shot;
};

// Plays the key script against a menu of count entries over a screen filled with 6, a colour that
// shows where the menu has not drawn. The shot is copied here because the text checks run a fresh
// device and lose this screen buffer. If icons are passed, there must be one for each entry.
MenuRun runMenu(const std::string& script, uint32_t count,
                const unsigned char* const* icons = nullptr) {
  SimHarness sim;
  EXPECT_TRUE(sim.script(script));
  const std::vector<std::string> e = entries(count);
  MenuRun m;
  m.result = sim.run([&] {
    probe::setUpDisplay();
    Display::fillScreen(6);
    m.choice = Popup::Menu("Menu", e.data(), icons, count);
  });
  m.shot = probe::take(sim);
  return m;
}

// Pins the layout that the later tests express through top = 88 - 5 * count. Here top is 83: the
// frame starts at top - 10 = 73 and is 10 * count + 20 = 30 high, so its last line is 102. The
// title is at top - 7, the rule at top + 3, the first bar at top + 5 and its text at top + 7.
TEST(Menu, OneEntryGeometry) {
  const MenuRun m = runMenu("wait 2\npress A\nwait 1\n", 1);
  ASSERT_TRUE(m.result.returned) << m.result.message;
  EXPECT_EQ(m.choice, 0u);
  const Shot& s = m.shot;
  // Frame (10, 73, 200, 30, 5).
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, 0));
  EXPECT_TRUE(probe::pixelIs(s, 209, 88, 0));
  EXPECT_TRUE(probe::pixelIs(s, 110, 73, 0));
  EXPECT_TRUE(probe::pixelIs(s, 110, 102, 0));
  EXPECT_TRUE(probe::pixelIs(s, 110, 72, 6));
  EXPECT_TRUE(probe::pixelIs(s, 110, 103, 6));
  // The corner still shows the background because the frame is rounded.
  EXPECT_TRUE(probe::pixelIs(s, 10, 73, 6));
  EXPECT_TRUE(textAt(s, "Menu", 20, 76, 0));
  EXPECT_TRUE(filled(s, 15, 86, 190, 1, 0));  // the rule
  EXPECT_TRUE(probe::pixelIs(s, 14, 86, 3));
  EXPECT_TRUE(probe::pixelIs(s, 205, 86, 3));
  EXPECT_TRUE(filled(s, 11, 88, 24, 10, 7));  // the highlight bar, left of the text
  EXPECT_TRUE(filled(s, 200, 88, 9, 10, 7));
  // The lines just above and below the bar are white, so the bar covers exactly 88 to 97.
  EXPECT_TRUE(probe::pixelIs(s, 110, 87, 3));
  EXPECT_TRUE(probe::pixelIs(s, 110, 98, 3));
  EXPECT_TRUE(textAt(s, "Entry 0", 35, 90, 3));
}

// With 15 entries top is 13, and the frame runs from 3 to 172 on a screen 176 lines high. One more
// entry would add 10 lines, more than the 6 that are left.
TEST(Menu, FifteenEntriesFillTheHeight) {
  const MenuRun m = runMenu("wait 2\npress B\nwait 1\n", 15);
  ASSERT_TRUE(m.result.returned) << m.result.message;
  EXPECT_EQ(m.choice, Popup::kMenuCancel);
  const Shot& s = m.shot;
  EXPECT_TRUE(probe::pixelIs(s, 110, 3, 0));
  EXPECT_TRUE(probe::pixelIs(s, 110, 172, 0));
  EXPECT_TRUE(probe::pixelIs(s, 110, 2, 6));
  EXPECT_TRUE(probe::pixelIs(s, 110, 173, 6));
  EXPECT_TRUE(textAt(s, "Menu", 20, 6, 0));
  EXPECT_TRUE(filled(s, 15, 16, 190, 1, 0));
  EXPECT_TRUE(filled(s, 11, 18, 24, 10, 7));
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(textAt(s, "Entry " + std::to_string(i), 35, 20 + 10 * i, i == 0 ? 3 : 0))
        << "entry " << i;
  }
}

struct MoveCase {
  const char* what;
  const char* script;
  uint32_t count;
  uint32_t choice;
  // It can differ from choice, because a key may move the selection in the same frame in which A
  // closes the menu, before the new row is drawn.
  int drawnHighlight;  // the row drawn highlighted in the last frame
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }
class MenuMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MenuMoves, ChoosesTheExpectedEntry) {
  const MoveCase c = GetParam();
  const MenuRun m = runMenu(c.script, c.count);
  ASSERT_TRUE(m.result.returned) << c.what << ": " << m.result.message;
  EXPECT_EQ(m.choice, c.choice) << c.what;
  const int top = 88 - 5 * static_cast<int>(c.count);
  // x = 12 lies left of both the icons and the text, so only the bar can colour it. For 15 entries
  // and row 1 the line is 13 + 5 + 10 = 28, the first of that row's bar.
  EXPECT_TRUE(probe::pixelIs(m.shot, 12, top + 5 + 10 * c.drawnHighlight, 7)) << c.what;
}

// A held key moves in its first frame and every third one after it: DOWN for 7 frames moves in
// frames 1, 4 and 7 and reaches entry 3. The selection stops at both ends. With A in the frame of
// a repeat, the second move counts and 2 is returned, while the screen still shows row 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuMoves,
    ::testing::Values(
        MoveCase{"UP on the first entry", "press UP\npress A\nwait 1\n", 15, 0, 0},
        MoveCase{"DOWN on the only entry", "press DOWN\npress A\nwait 1\n", 1, 0, 0},
        MoveCase{"held DOWN moves every 3 frames", "hold DOWN 7\npress A\nwait 1\n", 15, 3, 3},
        MoveCase{"DOWN held past the last entry", "hold DOWN 60\npress A\nwait 1\n", 15, 14, 14},
        MoveCase{"back UP", "hold DOWN 4\npress UP\npress A\nwait 1\n", 15, 1, 1},
        MoveCase{"A in the frame of a DOWN repeat", "down DOWN\nwait 3\ndown A\nwait 1\n", 15, 2,
                 1},
        MoveCase{"B after moving", "press DOWN\npress B\nwait 1\n", 8, Popup::kMenuCancel, 1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the index is
      // used and PrintTo supplies the readable description.
      return "case" + std::to_string(info.index);
    });

TEST(Menu, IconsShowTheHighlightThroughTheirTransparentPixels) {
  static const unsigned char* const kIcons[] = {Icons::Actions::Info, Icons::Actions::Open,
                                                Icons::Actions::Copy};
  const MenuRun m = runMenu("wait 1\npress A\nwait 1\n", 3, kIcons);
  ASSERT_TRUE(m.result.returned) << m.result.message;
  const int top = 88 - 15;
  // The last argument is the colour expected under transparent pixels: the bar's 7 on the selected
  // row, white 3 on the others.
  EXPECT_TRUE(probe::bitmapAt(m.shot, Icons::Actions::Info, 20, top + 7, 7));
  EXPECT_TRUE(probe::bitmapAt(m.shot, Icons::Actions::Open, 20, top + 17, 3));
  EXPECT_TRUE(probe::bitmapAt(m.shot, Icons::Actions::Copy, 20, top + 27, 3));
  EXPECT_TRUE(textAt(m.shot, "Entry 1", 35, top + 17, 0));
}

TEST(Menu, NoIconsLeavesTheColumnEmpty) {
  const MenuRun m = runMenu("wait 1\npress A\nwait 1\n", 3);
  ASSERT_TRUE(m.result.returned) << m.result.message;
  const int top = 88 - 15;
  EXPECT_TRUE(filled(m.shot, 11, top + 5, 24, 10, 7));
  // Rows 1 and 2 together, from x = 11 up to the text at 35. The text keeps its column even
  // without icons.
  EXPECT_TRUE(filled(m.shot, 11, top + 15, 24, 20, 3));
  EXPECT_TRUE(textAt(m.shot, "Entry 2", 35, top + 27, 0));
}

TEST(Menu, EmptyListIsCancelledAtOnce) {
  SimHarness sim;
  // There is no key script here, so the menu has to return without waiting for input; the null
  // entries are valid only because the count is 0.
  sim.setFrameLimit(5);
  uint32_t choice = 0;
  const auto r = sim.run([&] { choice = Popup::Menu("Menu", nullptr, nullptr, 0); });
  ASSERT_TRUE(r.returned);
  EXPECT_EQ(choice, Popup::kMenuCancel);
}

}  // namespace

// Entries come from the card too (the names of backup files): one longer than its row keeps
// its first characters and stays on its row inside the frame, on the highlight bar as well as
// on white; so does a long title.
TEST(MenuFit, LongEntriesStayOnTheirRowInsideTheFrame) {
  const std::string longName =
      "a backup from the summer holidays of the year before the update.rom";
  const std::string title = "Choose one of the files that were found in the folder of backups";
  const std::vector<std::string> e = {longName, longName, "EEPROM_00.rom"};
  SimHarness sim;
  ASSERT_TRUE(sim.script("wait 2\npress A\nwait 1\n"));
  // Starts as the cancel value so that the 0 expected below has to come from the menu.
  uint32_t choice = Popup::kMenuCancel;
  const auto r = sim.run([&] {
    probe::setUpDisplay();
    Display::fillScreen(6);
    choice = Popup::Menu(title, e.data(), nullptr, 3);
  });
  ASSERT_TRUE(r.returned) << r.message;
  EXPECT_EQ(choice, 0u);
  const Shot s = probe::take(sim);
  const int top = 88 - 15;
  // Nothing outside the frame (10, top - 10, 200, 50).
  EXPECT_TRUE(filled(s, 0, 0, 220, top - 10, 6));
  EXPECT_TRUE(filled(s, 0, top + 40, 220, 176 - (top + 40), 6));
  EXPECT_TRUE(filled(s, 0, top - 10, 10, 50, 6));
  EXPECT_TRUE(filled(s, 210, top - 10, 10, 50, 6));
  // Each text starts at its cursor as it would unfitted: its first 20 characters.
  auto starts = [&](const std::string& text, int x, int y, uint8_t colour) {
    const std::string first = text.substr(0, 20);
    int width = -1;  // font5x7: 6 pixels a character, 4 a blank, less the last spacing
    // Both texts have 16 letters and 4 blanks in their first 20 characters: -1 + 16 * 6 + 4 * 4 =
    // 111 pixels.
    for (char c : first) width += c == ' ' ? 4 : 6;
    return probe::sameInBox(s, probe::textMask(first, x, y), colour, x, y, width, 7);
  };
  EXPECT_TRUE(starts(title, 20, top - 7, 0));
  EXPECT_TRUE(starts(longName, 35, top + 7, 3));
  EXPECT_TRUE(starts(longName, 35, top + 17, 0));
  // Under each long row's text lies its bar or the white surface, not the next line of it.
  EXPECT_TRUE(filled(s, 11, top + 14, 198, 1, 7));
  EXPECT_TRUE(filled(s, 11, top + 24, 198, 1, 3));
  // The short entry is still at its usual place, so the long ones above have not pushed it down.
  EXPECT_TRUE(textAt(s, "EEPROM_00.rom", 35, top + 27, 0));
}
