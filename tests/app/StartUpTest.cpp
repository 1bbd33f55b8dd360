// Start-up on the simulated device: splash, card mount, working folders, first menu frame.
#include <gtest/gtest.h>

#include "tests/app/AppRun.h"
#include "ui/Icons.h"

namespace {

// After the dialog is closed, DOWN and A have to reach the help screen, so the menu must still
// answer keys although the card could not be initialized.
TEST(StartUp, NoCardGivesOneErrorAndTheMenuStillWorks) {
  const app::Run r = app::run("",
                              "wait 2\nfb @dialog\npress A\nwait 12\nfb @menu\n"
                              "press DOWN\npress A\nwait 2\nfb @help\n");
  EXPECT_EQ(r.result.outcome, SimHarness::ScriptEnd) << r.result.message;
  app::expectError(r.shots.at("dialog"), "Error 0", "SD card initialization failed!");
  EXPECT_EQ(app::highlighted(r.shots.at("menu")), 0);
  EXPECT_TRUE(probe::textAt(r.shots.at("help"), "A button to open/confirm", 5, 25, 0));
}

TEST(StartUp, CardWithoutAVolumeGivesThreeMkdirErrors) {
  // The image holds no file system, hence 13 in all three dialogs, which is FatFs's
  // FR_NO_FILESYSTEM. A failed mkdir does not end start-up, so the script needs one press of A for
  // each dialog before the next can be captured.
  const std::string image = CardImage::blank();
  const app::Run r = app::run(image,
                              "wait 2\nfb @first\npress A\nwait 1\nfb @second\npress A\n"
                              "wait 1\nfb @third\npress A\nwait 12\nfb @menu\n");
  EXPECT_EQ(r.result.outcome, SimHarness::ScriptEnd) << r.result.message;
  app::expectError(r.shots.at("first"), "Error  13", "mkdir error  /Quernfold");
  app::expectError(r.shots.at("second"), "Error  13", "mkdir error  /Quernfold/EEPROM");
  app::expectError(r.shots.at("third"), "Error  13", "mkdir error  /Quernfold/Cookies");
  EXPECT_EQ(app::highlighted(r.shots.at("menu")), 0);
}

TEST(StartUp, FoldersPresentNoDialogSplashUntilTheFirstMenuFrame) {
  const std::string image = app::readyCard();
  const app::Run r = app::run(image, "wait 10\nfb @splash\nwait 1\nfb @menu\n");
  const probe::Shot& splash = r.shots.at("splash");
  // The two filled bands cover rows 0 to 81 and 94 to 175, which leaves the twelve rows from 82 to
  // 93 for the logo.
  EXPECT_TRUE(probe::filled(splash, 0, 0, 220, 82, 1));
  EXPECT_TRUE(probe::bitmapAt(splash, authorLogo, 78, 82, 1));
  EXPECT_TRUE(probe::filled(splash, 0, 94, 220, 82, 1));
  EXPECT_EQ(app::highlighted(r.shots.at("menu")), 0);
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST(StartUp, InputInTheFirstTenFramesIsIgnored) {
  const std::string image = app::readyCard();
  const app::Run r = app::run(image,
                              "press RIGHT\npress DOWN\npress A\nhold RIGHT 3\nwait 1\n"
                              "fb @splash\nwait 2\nfb @menu\n");
  EXPECT_TRUE(probe::bitmapAt(r.shots.at("splash"), authorLogo, 78, 82, 1));
  // Had one of the early keys been kept for later, the highlight would have moved or another
  // screen would be open by now.
  EXPECT_EQ(app::highlighted(r.shots.at("menu")), 0);
}

TEST(StartUp, MissingFoldersAreMadeSilently) {
  const std::string image = CardImage::formatted({});
  // The script presses no key, so a dialog would hold up start-up. Finding the menu in frame 11,
  // as with a prepared card, shows that none came up.
  const app::Run r = app::run(image, "wait 11\nfb @menu\n");
  EXPECT_EQ(app::highlighted(r.shots.at("menu")), 0);
  EXPECT_TRUE(CardImage::hasFolder(image, "/Quernfold"));
  EXPECT_TRUE(CardImage::hasFolder(image, "/Quernfold/EEPROM"));
  EXPECT_TRUE(CardImage::hasFolder(image, "/Quernfold/Cookies"));
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST(StartUp, AFolderThatCannotBeMadeGetsItsDialogAndStartUpGoesOn) {
  // A file already holds the name of the EEPROM folder.
  const std::string image = CardImage::formatted({"/Quernfold"});
  CardImage::putFile(image, "/Quernfold/EEPROM");
  const app::Run r = app::run(image, "wait 2\nfb @dialog\npress A\nwait 12\nfb @menu\n");
  // FatFs's code 8 is FR_EXIST: the name is taken, though by a file. The Cookies check below shows
  // that the next folder is still made.
  app::expectError(r.shots.at("dialog"), "Error  8", "mkdir error  /Quernfold/EEPROM");
  EXPECT_EQ(app::highlighted(r.shots.at("menu")), 0);
  EXPECT_TRUE(CardImage::hasFolder(image, "/Quernfold/Cookies"));
  EXPECT_FALSE(CardImage::hasFolder(image, "/Quernfold/EEPROM"));
  EXPECT_TRUE(CardImage::consistent(image));
}

}  // namespace
