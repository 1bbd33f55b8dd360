// The whole program from power-on on fresh copies of the sample card, its EEPROM and its flash,
// walked through every kind of screen as a user walks it: the main menu on each item, the
// EEPROM tools, the settings with each picker and the benchmark at each phase, the browser
// with its file menu, the keyboard, a picture, a game's page and the player, and each kind of
// dialog that stays on the screen between frames. Each capture is checked for what fixes that
// state; the gallery of screens gives each one the script that reaches it from power-on.
#include <gtest/gtest.h>

#include <string>

#include "platform/Fonts.h"
#include "tests/app/AppRun.h"
#include "tests/support/HostFiles.h"
#include "tests/support/KeyboardScript.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/SimRun.h"
#include "ui/Keyboard.h"
#include "ui/Palette.h"

namespace {

using probe::textAt;

const std::string kDir = SAMPLECARD_DIR;

// A dialog's title, centred on x = 110 at y = 45, and the first line of its text.
void expectDialog(const probe::Shot& s, const std::string& title, const std::string& text,
                  uint8_t colour) {
  EXPECT_TRUE(textAt(s, title, 110 - 3 * static_cast<int>(title.size()), 45, colour)) << title;
  EXPECT_TRUE(textAt(s, text, 16, 70, colour, font5x7, 1, 0)) << text;
}

// A row of the lists of the EEPROM and settings screens: its text, white on the highlight.
int listY(int row) { return 21 + 20 * row; }

TEST(SampleWalk, TheMainMenuOnEachItemAndTheEepromTools) {
  const support::Run r = support::runOnTheSample(
      "wait 15\nfb @sd-card\n"
      "press RIGHT\nwait 1\nfb @eeprom\npress RIGHT\nwait 1\nfb @settings\n"
      "press RIGHT\nwait 1\nfb @help\npress RIGHT\nwait 1\nfb @about\n"
      "press UP\npress A\nwait 2\nfb @tools\n"
      "press A\nwait 3\nfb @cookies\npress B\nwait 3\n"
      "press DOWN\npress A\nwait 1\nfb @backed-up\npress A\nwait 2\n"
      "press DOWN\npress DOWN\npress A\nwait 1\nfb @format-question\npress B\nwait 2\n"
      "press DOWN\npress A\nwait 3\nfb @hex-editor\npress B\nwait 3\n");
  const char* items[] = {"sd-card", "eeprom", "settings", "help", "about"};
  for (int item = 0; item < 5; ++item)
    EXPECT_EQ(app::highlighted(r.shots.at(items[item])), item) << items[item];

  const probe::Shot& tools = r.shots.at("tools");
  EXPECT_TRUE(textAt(tools, "Cookies Manager", 35, listY(0), Palette::kWhite));
  EXPECT_TRUE(textAt(tools, "EEPROM Hex Editor", 35, listY(4), Palette::kText));
  // The sample EEPROM's four cookies.
  EXPECT_TRUE(textAt(r.shots.at("cookies"), "Cookies 04/48", 15, 18, Palette::kWhite));
  expectDialog(r.shots.at("backed-up"), "Backing up", "Backup Complete.", Palette::kDarkGreen);
  EXPECT_TRUE(
      textAt(r.shots.at("format-question"), "Are you sure?", 110 - 3 * 13, 45, Palette::kText));
  // The hex editor from address 0: the first cookie's name among the sample's bytes, its
  // first letter under the cursor.
  EXPECT_TRUE(textAt(r.shots.at("hex-editor"), "000000", 1, 13, Palette::kWhite, font5x7, 1, 0));
  const std::string name = "ISCORE";  // a character every 7 pixels, after the "H"
  for (size_t i = 0; i < name.size(); ++i)
    EXPECT_TRUE(textAt(r.shots.at("hex-editor"), name.substr(i, 1), 170 + 7 * static_cast<int>(i),
                       13, Palette::kText, font5x7, 1, 0))
        << name[i];
  // Back in the list, on the editor's row.
  EXPECT_TRUE(textAt(r.last, "EEPROM Hex Editor", 35, listY(4), Palette::kWhite));
}

TEST(SampleWalk, TheSettingsEachPickerAndTheBenchmarkAtEachPhase) {
  const support::Run r = support::runOnTheSample(
      "wait 15\npress RIGHT\npress RIGHT\npress A\nwait 2\nfb @list\n"
      "press A\nwait 2\nfb @device\n"
      "press A\nwait 2\nfb @volume\npress B\nwait 2\n"
      "press DOWN\npress A\nwait 2\nfb @choice\npress B\nwait 2\n"
      "press DOWN\npress DOWN\npress DOWN\npress DOWN\npress A\nwait 2\nfb @time\npress B\nwait 2\n"
      "press DOWN\npress A\nwait 2\nfb @date\npress B\nwait 2\npress B\nwait 2\n"
      "press DOWN\npress A\nwait 2\nfb @not-implemented\npress A\nwait 2\n"
      "press DOWN\npress DOWN\npress DOWN\npress A\nwait 2\nfb @bench-waiting\n"
      "press A\nwait 100\nfb @bench-writing\nwait 250\nfb @bench-reading\nwait 200\nfb "
      "@bench-done\n"
      "press B\nwait 2\npress B\nwait 2\n");
  EXPECT_TRUE(textAt(r.shots.at("list"), "Pokitto settings", 35, 21, Palette::kWhite));
  // The sample EEPROM's device settings.
  const probe::Shot& device = r.shots.at("device");
  EXPECT_TRUE(textAt(device, "Volume", 20, listY(0), Palette::kWhite));
  EXPECT_TRUE(textAt(device, "5/7", 162, 23, Palette::kWhite, font3x5));
  EXPECT_TRUE(textAt(device, "3 Sec", 140, listY(1), Palette::kText));
  EXPECT_TRUE(textAt(r.shots.at("volume"), "Set Volume", 110 - 30, 45, Palette::kDarkGreen));
  EXPECT_TRUE(textAt(r.shots.at("choice"), "Choose value", 20, 88 - 25 - 7, Palette::kText));
  EXPECT_TRUE(textAt(r.shots.at("time"), "Set Time", 110 - 24, 45, Palette::kDarkGrey));
  EXPECT_TRUE(textAt(r.shots.at("date"), "Set Date", 110 - 24, 45, Palette::kDarkGrey));
  expectDialog(r.shots.at("not-implemented"), "Error 0", "Not implemented", Palette::kOrange);

  EXPECT_TRUE(textAt(r.shots.at("bench-waiting"), "Press A to start", 5, 15, Palette::kText));
  // The bars (their rows 55 and 130): green from the left as far as the phase has come.
  auto bar = [&](const char* phase, int y, bool begun, bool done) {
    const probe::Shot& s = r.shots.at(phase);
    EXPECT_TRUE(probe::pixelIs(s, 10, y, begun ? Palette::kLightGreen : Palette::kLightGrey))
        << phase;
    EXPECT_TRUE(probe::pixelIs(s, 209, y, done ? Palette::kLightGreen : Palette::kLightGrey))
        << phase;
  };
  bar("bench-writing", 55, true, false);
  bar("bench-writing", 130, false, false);
  bar("bench-reading", 55, true, true);
  bar("bench-reading", 130, true, false);
  bar("bench-done", 55, true, true);
  bar("bench-done", 130, true, true);
  EXPECT_TRUE(textAt(r.last, "Settings", 146, 72, Palette::kWhite));
}

TEST(SampleWalk, TheBrowserItsFileMenuTheKeyboardAPictureAGameAndThePlayer) {
  const std::string lcd = support::tempPath("picture.lcd");  // the viewer draws on the LCD
  const support::Run r = support::runOnTheSample(
      "wait 15\npress A\nwait 3\nfb @root\n"
      "press C\nwait 2\nfb @file-menu\npress A\nwait 2\nfb @info\npress A\nwait 2\n"
      "press C\nwait 2\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress "
      "DOWN\npress DOWN\n"
      "press A\nwait 2\nfb @keyboard\npress C\nwait 1\nfb @keyboard-page-2\n" +
      support::KeyboardScript(6, 2, 1).exit().script() + "wait 2\nfb @listing-again\n" +
      "press DOWN\npress A\nwait 3\nfb @pictures\npress A\nwait 5\nlcd " + lcd +
      "\npress B\nwait 3\n"
      "press B\nwait 3\npress UP\npress A\nwait 3\nfb @games\npress A\nwait 5\nfb @game\n"
      "press B\nwait 3\npress B\nwait 3\npress DOWN\npress DOWN\npress A\nwait 3\nfb @music\n"
      "press A\nwait 30\nfb @player\n");
  const probe::Shot& root = r.shots.at("root");
  EXPECT_TRUE(textAt(root, "/", 15, 12, Palette::kWhite));
  EXPECT_TRUE(textAt(root, "Games", 35, 27, Palette::kWhite));
  EXPECT_TRUE(textAt(root, "Pictures", 35, 57, Palette::kText));
  EXPECT_TRUE(textAt(r.shots.at("file-menu"), "File menu", 20, 41, Palette::kText));
  EXPECT_TRUE(textAt(r.shots.at("info"), "Short Name: GAMES", 18, 75, Palette::kText));
  const probe::Shot& keyboard = r.shots.at("keyboard");
  EXPECT_TRUE(textAt(keyboard, "enter folder name", 17, 46, Palette::kWhite));
  EXPECT_TRUE(textAt(keyboard, "New Folder", 7, 58, Palette::kText, font5x7, 2));
  EXPECT_TRUE(textAt(keyboard, "j", Popup::keyboardCellX(6) + 3, Popup::keyboardCellY(2) + 2,
                     Palette::kWhite, font5x7, 2, 0));
  EXPECT_TRUE(textAt(r.shots.at("keyboard-page-2"), "J", Popup::keyboardCellX(6) + 3,
                     Popup::keyboardCellY(2) + 2, Palette::kWhite, font5x7, 2, 0));
  EXPECT_TRUE(textAt(r.shots.at("listing-again"), "Games", 35, 27, Palette::kWhite));
  EXPECT_TRUE(textAt(r.shots.at("pictures"), "/Pictures/", 15, 12, Palette::kWhite));
  // The picture, 100 x 50, in the middle of the LCD: pixels as ImageMagick reads them.
  const probe::Shot picture = probe::readLcd(lcd);
  const std::string bmp = kDir + "/files/Pictures/Small centred.bmp";
  ASSERT_EQ(support::shellOutput("identify -format '%w %h' '" + bmp + "'"), "100 50");
  for (const auto& [x, y] :
       {std::pair{50, 25}, std::pair{50, 2}, std::pair{1, 25}, std::pair{99, 49}}) {
    const std::string rgb =
        support::shellOutput("convert '" + bmp + "' -crop 1x1+" + std::to_string(x) + "+" +
                             std::to_string(y) + " -depth 8 rgb:-");
    ASSERT_EQ(rgb.size(), 3u);
    const uint8_t r8 = uint8_t(rgb[0]), g8 = uint8_t(rgb[1]), b8 = uint8_t(rgb[2]);
    EXPECT_TRUE(probe::lcdPixelIs(picture, 60 + x, 63 + y,
                                  uint16_t((r8 >> 3) << 11 | (g8 >> 2) << 5 | (b8 >> 3))))
        << x << ", " << y;
  }
  EXPECT_TRUE(probe::lcdPixelIs(picture, 59, 62, 0x0000));
  EXPECT_TRUE(textAt(r.shots.at("games"), "/Games/", 15, 12, Palette::kWhite));
  EXPECT_TRUE(textAt(r.shots.at("game"), "Rocket Rescue", 56, 25, Palette::kHeadline));
  EXPECT_TRUE(textAt(r.shots.at("music"), "/Music/", 15, 12, Palette::kWhite));
  const probe::Shot& player = r.shots.at("player");
  EXPECT_TRUE(textAt(player, "\x10 Now Playing", 30, 20, Palette::kYellow));
  EXPECT_TRUE(textAt(player, "B: back", 5, 164, Palette::kWhite));
}

}  // namespace
