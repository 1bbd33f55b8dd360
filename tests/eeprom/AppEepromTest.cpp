// "EEPROM" in the main menu of the whole program: the EEPROM screen opens, and B brings the
// menu back with "EEPROM" highlighted; a backup made there lands on the card.
#include <gtest/gtest.h>

#include "EepromFixture.h"
#include "tests/app/AppRun.h"

using namespace eepromtest;

namespace {

TEST(AppEeprom, TheMainMenuOpensTheEepromScreenAndComesBack) {
  const std::string image = app::readyCard();
  const app::Run r =
      app::run(image,
               "wait 10\npress RIGHT\npress A\nwait 2\nfb @screen\npress DOWN\npress A\nwait 2\n"
               "press A\nwait 1\npress B\nwait 2\nfb @menu\n");
  const Shot& s = r.shots.at("screen");
  EXPECT_TRUE(probe::textAt(s, "Cookies Manager", 35, 21, 3));
  EXPECT_TRUE(probe::textAt(s, "EEPROM Hex Editor", 35, 101, 0));
  EXPECT_TRUE(probe::pixelIs(s, 0, 0, 0));  // the status bar stays on top
  EXPECT_EQ(app::highlighted(r.shots.at("menu")), 1);
  EXPECT_EQ(cardFile(image, "/Quernfold/EEPROM/EEPROM_00.rom").size(), 4032u);
}

}  // namespace
