// The main menu on the simulated device: moves, entering and leaving screens, its drawing.
#include <gtest/gtest.h>

#include "settings/About.h"
#include "tests/app/AppRun.h"
#include "ui/Icons.h"

namespace {

// After the ten frames of the splash.
const std::string kAfterSplash = "wait 10\n";

// One row of the move table: the script lines played once the splash is over, and the item that
// must be highlighted afterwards. Items count row by row in three columns, 0 to 2 on top and 3 and
// 4 below.
struct MoveCase {
  const char* what;
  const char* keys;
  int selected;
};
// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it, a failure would show the struct's raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }
class MainMenuMoves : public ::testing::TestWithParam<MoveCase> {};

// Each case boots the whole program again, so a move never depends on where an earlier case left
// the highlight. The card must already have the working folders, or a start-up dialog would take
// the keys.
TEST_P(MainMenuMoves, HighlightsTheExpectedItem) {
  const MoveCase c = GetParam();
  const app::Run r = app::run(app::readyCard(), kAfterSplash + c.keys + "wait 1\n");
  // This also checks the other four tiles: highlighted() gives -1 when two tiles are lit or a
  // tile's corner has neither menu colour, and no case expects -1.
  EXPECT_EQ(app::highlighted(r.last), c.selected) << c.what;
}

// The rows cover the grid's edges. LEFT and RIGHT run through the items in reading order, so RIGHT
// goes from 2 to 3, while UP and DOWN stay put where no tile lies beyond. Holding RIGHT for five
// frames moves on the first, third and fifth, 0 to 3. In the UP and RIGHT case the start is 3: UP
// alone gives 0, RIGHT alone would give 4, and both together 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, MainMenuMoves,
    ::testing::Values(MoveCase{"nothing pressed", "", 0},
                      MoveCase{"UP in the top row", "press RIGHT\npress UP\n", 1},
                      MoveCase{"UP from Help", "press DOWN\npress UP\n", 0},
                      MoveCase{"DOWN on Settings", "press RIGHT\npress RIGHT\npress DOWN\n", 2},
                      MoveCase{"DOWN on Help", "press DOWN\npress DOWN\n", 3},
                      MoveCase{"DOWN on About", "press RIGHT\npress DOWN\npress DOWN\n", 4},
                      MoveCase{"LEFT on SD Card", "press LEFT\n", 0},
                      MoveCase{"RIGHT on About", "press DOWN\npress RIGHT\npress RIGHT\n", 4},
                      MoveCase{"RIGHT on Settings to Help",
                               "press RIGHT\npress RIGHT\npress RIGHT\n", 3},
                      MoveCase{"and LEFT back to Settings",
                               "press RIGHT\npress RIGHT\npress RIGHT\npress LEFT\n", 2},
                      MoveCase{"held RIGHT repeats every second frame", "hold RIGHT 5\n", 3},
                      MoveCase{"one move a frame: UP wins over RIGHT",
                               "press DOWN\ndown UP\ndown RIGHT\nwait 1\nup UP\nup RIGHT\n", 0},
                      MoveCase{"B and C do nothing", "press RIGHT\npress B\npress C\n", 1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the index stands
      // in for the descriptive text. Inserting a row renumbers the cases after it.
      return "case" + std::to_string(info.index);
    });

// RIGHT moves the highlight to EEPROM first, so one picture shows both tile backgrounds: 7 behind
// the selected icon and 1 behind the others.
TEST(MainMenu, Drawing) {
  const app::Run r = app::run(app::readyCard(), kAfterSplash + "press RIGHT\nwait 1\n");
  const probe::Shot& s = r.last;
  EXPECT_TRUE(probe::filled(s, 0, 10, 220, 10, 1));
  EXPECT_TRUE(probe::bitmapAt(s, Icons::MainMenu::SDCard, 26, 20, 1));
  EXPECT_TRUE(probe::bitmapAt(s, Icons::MainMenu::EEPROM, 86, 20, 7));
  EXPECT_TRUE(probe::bitmapAt(s, Icons::MainMenu::Settings, 146, 20, 1));
  EXPECT_TRUE(probe::bitmapAt(s, Icons::MainMenu::Help, 26, 90, 1));
  EXPECT_TRUE(probe::bitmapAt(s, Icons::MainMenu::About, 86, 90, 1));
  EXPECT_TRUE(probe::textAt(s, "SD Card", 26, 72, 3));
  EXPECT_TRUE(probe::textAt(s, "EEPROM", 86, 72, 3));
  EXPECT_TRUE(probe::textAt(s, "Settings", 146, 72, 3));
  EXPECT_TRUE(probe::textAt(s, "Help", 26, 142, 3));
  EXPECT_TRUE(probe::textAt(s, "About", 86, 142, 3));
  EXPECT_TRUE(probe::textAt(s, "v0.1.1", 191, 166, 2, font3x5));
  // A sixth item would sit at column 2, row 1: x = 26 + 60 * 2 = 146 and y = 20 + 70 = 90.
  EXPECT_TRUE(probe::filled(s, 146, 90, 60, 50, 1));  // no sixth tile
  // On the LCD through the palette: dark grey screen, sky-blue highlight, white labels.
  EXPECT_TRUE(probe::lcdPixelIs(s, 100, 160, 0x4A8A));
  EXPECT_TRUE(probe::lcdPixelIs(s, 86, 20, 0x3D9B));
  // The corner lies in the status bar, so this checks palette entry 0, next to entries 1 and 7
  // above.
  EXPECT_TRUE(probe::lcdPixelIs(s, 0, 0, 0x18E4));
}

// The move must be handled before A: DOWN takes the highlight from SD Card to Help, and A then
// opens Help. In the other order the SD Card screen would open and the Help text would be missing.
TEST(MainMenu, ArrowAndAInTheSameFrameEnterTheNewItem) {
  const app::Run r = app::run(app::readyCard(),
                              kAfterSplash + "down DOWN\ndown A\nwait 1\nup DOWN\nup A\nwait 2\n");
  EXPECT_TRUE(probe::textAt(r.last, "Arrows buttons to change selection", 5, 15, 0));
}

// Here the expected item is the one the screen was entered from.
struct LeaveCase {
  const char* what;
  const char* keys;
  int selected;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.what; }
class LeavingAScreen : public ::testing::TestWithParam<LeaveCase> {};

// The expected items are 2, 3 and 4, never 0, so a menu that started again on its first item would
// fail every case.
TEST_P(LeavingAScreen, BringsBackTheMenuWithTheSameItem) {
  const LeaveCase c = GetParam();
  const app::Run r = app::run(app::readyCard(), kAfterSplash + c.keys + "wait 2\n");
  EXPECT_EQ(app::highlighted(r.last), c.selected) << c.what;
  // The labels are back at the normal font size.
  EXPECT_TRUE(probe::textAt(r.last, "About", 86, 142, 3)) << c.what;
}

// The last row opens About twice without an arrow key in between, so its second A reaches About
// only if the menu kept item 4.
INSTANTIATE_TEST_SUITE_P(
    Keys, LeavingAScreen,
    ::testing::Values(LeaveCase{"Settings closed with B",
                                "press RIGHT\npress RIGHT\npress A\nwait 2\npress B\n", 2},
                      LeaveCase{"Help closed with B", "press DOWN\npress A\nwait 2\npress B\n", 3},
                      LeaveCase{"Help closed with A", "press DOWN\npress A\nwait 2\npress A\n", 3},
                      LeaveCase{"About closed with B",
                                "press DOWN\npress RIGHT\npress A\nwait 2\npress B\n", 4},
                      LeaveCase{"About closed with A, opened and closed again",
                                "press DOWN\npress RIGHT\npress A\nwait 2\npress A\nwait 2\n"
                                "press A\nwait 2\npress B\n",
                                4}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) {
      return "case" + std::to_string(info.index);
    });

// Entering a screen again makes it afresh: the row highlighted on the earlier visit is gone,
// the first row is highlighted again (the icon lists of the EEPROM manager and the settings).
TEST(MainMenu, EnteringAScreenAgainStartsItAfresh) {
  const struct {
    const char* what;
    const char* toItem;
  } cases[] = {{"EEPROM", "press RIGHT\n"}, {"Settings", "press RIGHT\npress RIGHT\n"}};
  for (const auto& c : cases) {
    // Two DOWNs move the highlight from the first row to the third before the capture. After B the
    // menu is still on the same item, so the single A that follows enters the same screen again.
    const std::string visit =
        "press A\nwait 2\npress DOWN\npress DOWN\nwait 1\nfb @first\npress B\nwait 2\n";
    const app::Run r =
        app::run(app::readyCard(), kAfterSplash + c.toItem + visit + "press A\nwait 2\n");
    const probe::Shot& first = r.shots.at("first");
    // The rows are 20 pixels apart, so y = 16 samples the first and y = 56 the third; 7 is the
    // highlighted background and 3 the plain one. The earlier visit must show the third row lit,
    // otherwise the check on the second visit would prove nothing.
    EXPECT_TRUE(probe::pixelIs(first, 6, 16, 3)) << c.what;
    EXPECT_TRUE(probe::pixelIs(first, 6, 56, 7)) << c.what;
    EXPECT_TRUE(probe::pixelIs(r.last, 6, 16, 7)) << c.what;
    EXPECT_TRUE(probe::pixelIs(r.last, 6, 56, 3)) << c.what;
  }
}

TEST(Help, Drawing) {
  const app::Run r = app::run(app::readyCard(), kAfterSplash + "press DOWN\npress A\nwait 2\n");
  const probe::Shot& s = r.last;
  // Two opposite corners of the area below the status bar stand for the whole background.
  EXPECT_TRUE(probe::pixelIs(s, 0, 10, 3));
  EXPECT_TRUE(probe::pixelIs(s, 219, 175, 3));
  EXPECT_TRUE(probe::textAt(s, "Arrows buttons to change selection", 5, 15, 0));
  EXPECT_TRUE(probe::textAt(s, "A button to open/confirm", 5, 25, 0));
  EXPECT_TRUE(probe::textAt(s, "B button to return", 5, 35, 0));
  EXPECT_TRUE(probe::textAt(s, "C button for context menu", 5, 45, 0));
  EXPECT_TRUE(probe::pixelIs(s, 0, 0, 0));  // the status bar stays on top
}

// A closes Help too, but only on a new press. The key that opened the screen stays down for 12
// frames here, and if its repeats counted, Help would already be gone.
TEST(Help, AKeyHeldSinceOpeningDoesNotCloseIt) {
  const app::Run r = app::run(app::readyCard(), kAfterSplash + "press DOWN\nhold A 12\nwait 1\n");
  EXPECT_TRUE(probe::textAt(r.last, "B button to return", 5, 35, 0));
}

TEST(About, Drawing) {
  const app::Run r =
      app::run(app::readyCard(), kAfterSplash + "press DOWN\npress RIGHT\npress A\nwait 2\n");
  const probe::Shot& s = r.last;
  EXPECT_TRUE(probe::pixelIs(s, 0, 10, 3));
  EXPECT_TRUE(probe::bitmapAt(s, Icons::About::Icon36, 5, 15, -1));
  // The title is drawn in two colours, so it is checked in two parts. At double size a 5x7
  // character advances 12 pixels, which puts the rest at 50 + 12 = 62.
  EXPECT_TRUE(probe::textAt(s, "Q", 50, 20, 7, font5x7, 2));
  EXPECT_TRUE(probe::textAt(s, "uernfold", 62, 20, 0, font5x7, 2));
  EXPECT_TRUE(probe::textAt(s, "v0.1.1", 50, 40, 2));
  // The author line and web address come from the constants in About.h, so a new wording there
  // needs no change here, while the version texts below are literals and must be kept in step.
  EXPECT_TRUE(probe::textAt(s, About::kAuthorLine, 5, 55, 0));
  EXPECT_TRUE(probe::textAt(s, About::kWebAddress, 5, 67, 7));
  EXPECT_TRUE(probe::filled(s, 5, 80, 206, 1, 7));
  EXPECT_TRUE(probe::textAt(s, "PokittoLib version: 25-05-2019", 5, 85, 0));
  EXPECT_TRUE(probe::textAt(s, "mbed version: 107", 5, 95, 0));
  EXPECT_TRUE(probe::textAt(s, "FatFs version: 4004", 5, 105, 0));
  EXPECT_TRUE(probe::filled(s, 77, 157, 6, 11, 6));
  EXPECT_TRUE(probe::textAt(s, "A: Close", 86, 159, 3));
}

}  // namespace
