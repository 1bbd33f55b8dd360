// "SD Card" in the main menu opens the browser; B at the root brings the menu back.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "app/Quernfold.h"
#include "platform/Fonts.h"
#include "platform/host/HostCard.h"
#include "ui/Icons.h"

namespace {

TEST(AppBrowse, MainMenuOpensAndLeavesTheBrowser) {
  std::string image =
      CardImage(testDir()).folder("/GAMES").file("/notes.txt", Bytes(1536, 'n')).build();
  std::string dir = testDir();
  SimHarness sim;
  std::string error;
  ASSERT_TRUE(HostCard::insertImage(image, &error)) << error;
  ASSERT_TRUE(sim.script("wait 15\npress A\nwait 2\nfb " + dir +
                         "/list.fb\npress DOWN\nwait 1\nfb " + dir +
                         "/down.fb\npress B\nwait 2\nfb " + dir + "/menu.fb\n"));
  sim.run(quernfold_entry);
  Shot list = readFb(dir + "/list.fb");
  EXPECT_TRUE(probe::textAt(list, "/", 15, 12, 3));
  EXPECT_TRUE(probe::bitmapAt(list, Icons::Files::Folder, 7, 27));
  EXPECT_TRUE(probe::textAt(list, "GAMES", 35, 27, 3));
  EXPECT_TRUE(probe::textAt(list, "notes.txt", 35, 57, 0));
  EXPECT_TRUE(probe::textAt(list, "1.5 KB", 186, 57 + 19, 15, font3x5));
  // The working folder made at start-up comes after the card's own entries.
  EXPECT_TRUE(probe::textAt(list, "Quernfold", 35, 87, 0));
  Shot down = readFb(dir + "/down.fb");
  EXPECT_TRUE(probe::pixelIs(down, 6, 55, 7));
  EXPECT_TRUE(probe::textAt(down, "notes.txt", 35, 57, 3));
  // Back in the main menu, SD Card still highlighted: its tile carries the highlight colour.
  Shot menu = readFb(dir + "/menu.fb");
  auto highlight = [&](int x, int y) {
    int n = 0;
    for (int yy = y; yy < y + 48; yy++)
      for (int xx = x; xx < x + 48; xx++) n += menu.at(xx, yy) == 7;
    return n;
  };
  EXPECT_GT(highlight(26, 20), 0);
  EXPECT_EQ(highlight(86, 20), 0);
  EXPECT_TRUE(
      probe::pixelIs(menu, 100, 150, 1));  // the menu's dark background where the listing was
}

}  // namespace
