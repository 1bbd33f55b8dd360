// The sample card's file to rename, through the browser's file menu and the on-screen keyboard:
// a new name that differs from the old one in case only is what the listing shows afterwards,
// and what mtools finds on the card, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/SDBrowse.h"
#include "platform/Pokitto.h"
#include "sim/core/SimHarness.h"
#include "tests/support/CardImage.h"
#include "tests/support/HostFiles.h"
#include "tests/support/KeyboardScript.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/SimRun.h"
#include "ui/Palette.h"

namespace fs = std::filesystem;
using namespace Pokitto;

namespace {

constexpr int rowY(int row) { return 27 + 30 * row; }

TEST(SampleRename, TheFileToRenameTakesANameThatDiffersInCaseOnly) {
  const std::string dir = support::testDir();
  const std::string image = dir + "/card.img";
  fs::copy_file(std::string(SAMPLECARD_DIR) + "/card.img", image,
                fs::copy_options::overwrite_existing);
  // Sorting is the eighth entry of the root (page 2, row 2), Rename me.txt the fourth of it.
  ASSERT_EQ(support::shellOutput("mdir -b -i '" + image + "' ::/ | sed -n 8p"), "::/Sorting/\n");
  ASSERT_EQ(support::shellOutput("mdir -b -i '" + image + "' ::/Sorting | sed -n 4p"),
            "::/Sorting/Rename me.txt\n");

  SimHarness sim;
  support::startDevice(image);
  SDBrowse browser;
  // C, "Rename" (the sixth item); the keyboard offers "Rename me.txt": "txt" becomes "TXT".
  const std::string script =
      "wait 1\npress RIGHT\npress DOWN\npress DOWN\npress A\nwait 1\n"
      "press DOWN\npress DOWN\npress DOWN\nwait 1\n"
      "press C\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress A\n" +
      support::KeyboardScript().back().back().back().type("TXT").enter().script() + "wait 1\nfb " +
      dir + "/renamed.fb\npress B\nwait 1\npress B\nwait 1\n";
  ASSERT_TRUE(sim.script(script));
  sim.run([&] {
    browser.init();
    for (;;) {
      if (!Core::update(false, 0, 0, 220, 176)) continue;
      if (!browser.update()) return;
      browser.draw();
    }
  });
  const probe::Shot s = probe::readFb(dir + "/renamed.fb");
  EXPECT_TRUE(probe::textAt(s, "/Sorting/", 15, 12, Palette::kTextOnDark));
  // No error dialog. The entry is listed under its new name, at the end of the folder where
  // its new entry went; the cursor kept its row.
  EXPECT_FALSE(probe::pixelIs(s, 10, 88, Palette::kOrange));
  EXPECT_TRUE(probe::textAt(s, "Delete me.txt", 35, rowY(3), Palette::kTextOnDark));
  EXPECT_TRUE(probe::textAt(s, "Rename me.TXT", 35, rowY(4), Palette::kText));
  const std::string listed = support::shellOutput("mdir -b -i '" + image + "' ::/Sorting");
  EXPECT_NE(listed.find("::/Sorting/Rename me.TXT\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Rename me.txt"), std::string::npos) << listed;
  EXPECT_EQ(support::shellOutput("mdir -b -i '" + image + "' ::/Sorting | wc -l"), "5\n");
  EXPECT_EQ(support::shellOutput("mtype -i '" + image + "' '::/Sorting/Rename me.TXT'"),
            "Rename me with the on-screen keyboard.\n");
  EXPECT_TRUE(support::CardImage::consistent(image));
}

}  // namespace
