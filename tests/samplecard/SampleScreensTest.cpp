// The sample card's longest texts on the screens that show them: the 200-character author,
// the 200-character file name, the deepest path and names beyond ASCII. Each stays inside its
// row, header or dialog frame; nothing is drawn beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "browser/FileInfo.h"
#include "platform/Fonts.h"
#include "platform/host/HostDevice.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/SimRun.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = SAMPLECARD_DIR;
const std::string kB(1, char(127));  // the block shown for a character the fonts lack

constexpr int rowY(int row) { return 27 + 30 * row; }

// Below the header, every pixel outside the five row boxes and the scroll bar's track keeps
// the background.
::testing::AssertionResult onlyBackgroundOutsideRows(const probe::Shot& s) {
  for (int y = 22; y < probe::kH; y++)
    for (int x = 0; x < probe::kW; x++) {
      bool inRow = false;
      for (int row = 0; row < 5; row++)
        inRow |= x >= 5 && x < 215 && y >= rowY(row) - 2 && y < rowY(row) + 26;
      const bool inTrack = x >= 217 && x < 219 && y >= 26 && y < 171;
      if (!inRow && !inTrack && s.at(x, y) != Palette::kTeal)
        return ::testing::AssertionFailure()
               << "colour " << int(s.at(x, y)) << " at (" << x << ", " << y << ")";
    }
  return ::testing::AssertionSuccess();
}

// No pixel of `colour` in the box.
::testing::AssertionResult noneOf(const probe::Shot& s, uint8_t colour, int x0, int y0, int w,
                                  int h) {
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++)
      if (s.at(x, y) == colour)
        return ::testing::AssertionFailure()
               << "colour " << int(colour) << " at (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

uintmax_t sizeOf(const std::string& cardPath) { return fs::file_size(kDir + "/files/" + cardPath); }

TEST(SampleScreens, LongestTextsStayInTheirRowsAndFrames) {
  // Root: Games, Pictures, Music, Programs, Loaders | Documents, Nested, ...
  // Games: Rocket, Mole, Starfield, The Long Story (row 3), Puzzle Box | Cafe Creme, ...
  // Documents: five | the long name, the longest name (row 1), two foreign names, Notes.
  const std::string script =
      "wait 15\npress A\nwait 3\n"    // SD Card
      "press A\nwait 3\nfb @games\n"  // Games
      "press DOWN\nwait 1\npress DOWN\nwait 1\npress DOWN\nwait 1\npress A\nwait 3\nfb @story\n"
      "press B\nwait 2\npress RIGHT\nwait 2\npress A\nwait 3\nfb @cafe\n"
      "press B\nwait 2\npress B\nwait 2\npress RIGHT\nwait 2\npress A\nwait 3\n"  // Documents
      "press RIGHT\nwait 2\nfb @documents\npress DOWN\nwait 1\npress A\nwait 3\nfb @info\n"
      "press B\nwait 2\npress B\nwait 2\npress DOWN\nwait 1\n"  // Nested
      "press A\nwait 2\npress A\nwait 2\npress A\nwait 2\npress A\nwait 2\npress A\nwait 2\n"
      "press A\nwait 3\nfb @deep\n"
      "press DOWN\nwait 1\npress A\nwait 3\nfb @toodeep\n";
  support::Run run = support::runOnTheSample(script);

  // The 200-character author ends a blank before the size; the size is whole.
  const probe::Shot& games = run.shots["games"];
  EXPECT_TRUE(onlyBackgroundOutsideRows(games));
  const std::string size =
      Popup::sizeText(uint32_t(sizeOf("Games/The Long Story of the Quern.pop")));
  const int sizeX = 210 - 4 * int(size.size());
  const int y = rowY(3);
  EXPECT_TRUE(probe::textAt(games, size, sizeX, y + 19, Palette::kConfirm, font3x5));
  EXPECT_TRUE(
      probe::textAt(games, "by Written by the Guild", 35, y + 19, Palette::kDetail, font3x5, 1, 0));
  EXPECT_TRUE(noneOf(games, Palette::kDetail, sizeX - 3, y + 19, 215 - (sizeX - 3), 5));
  EXPECT_TRUE(probe::textAt(games, "The Long Story of the Quern.pop", 35, y, Palette::kText));

  // The game page: the author is cut inside the frame, the description above the buttons.
  const probe::Shot& story = run.shots["story"];
  EXPECT_TRUE(probe::textAt(story, "The Long Story of the Quern", 56, 25, Palette::kHeadline));
  EXPECT_TRUE(
      probe::textAt(story, "by Written by the Guild", 56, 35, Palette::kDetail, font5x7, 1, 0));
  EXPECT_TRUE(noneOf(story, Palette::kDetail, 208, 18, 2, 140));
  EXPECT_TRUE(probe::textAt(story, "Size: " + size, 56, 45, Palette::kDetail));
  EXPECT_TRUE(
      probe::textAt(story, "An adventure in forty pages.", 16, 75, Palette::kText, font5x7, 1, 0));
  EXPECT_TRUE(noneOf(story, Palette::kText, 0, 130, 220, 46));
  EXPECT_TRUE(probe::filled(story, 25, 139, 90, 1, Palette::kTeal));  // the buttons are whole
  EXPECT_TRUE(probe::filled(story, 130, 139, 60, 1, Palette::kTeal));

  // Letters beyond ASCII: one block each, in the game's page as in the listing.
  const probe::Shot& cafe = run.shots["cafe"];
  EXPECT_TRUE(probe::textAt(cafe, "Caf" + kB + " Cr" + kB + "me", 56, 25, Palette::kHeadline));
  EXPECT_TRUE(probe::textAt(cafe, "by Zo" + kB + " Br" + kB + "nte", 56, 35, Palette::kDetail));
  EXPECT_TRUE(probe::filled(cafe, 56 + 18, 25, 5, 7, Palette::kHeadline));
  EXPECT_TRUE(probe::textAt(cafe, "Serve cr" + kB + "me br" + kB + "l" + kB + "e and caf" + kB, 16,
                            75, Palette::kText, font5x7, 1, 0));

  // The longest name and the foreign ones in their rows.
  const probe::Shot& documents = run.shots["documents"];
  EXPECT_TRUE(onlyBackgroundOutsideRows(documents));
  EXPECT_TRUE(
      probe::textAt(documents, "A file with a name so long th...", 35, rowY(0), Palette::kWhite));
  EXPECT_TRUE(
      probe::textAt(documents, "The longest name on this car...", 35, rowY(1), Palette::kText));
  EXPECT_TRUE(probe::textAt(documents, "Gr" + kB + kB + "e aus K" + kB + "ln.txt", 35, rowY(2),
                            Palette::kText));
  EXPECT_TRUE(probe::textAt(documents, kB + kB + kB + ".txt", 35, rowY(3), Palette::kText));

  // Its information: four lines of the path, the size, all above the rule.
  const probe::Shot& info = run.shots["info"];
  EXPECT_TRUE(probe::textAt(info, "/Documents/The longest name", 16, 25, Palette::kHeadline,
                            font5x7, 1, 0));
  EXPECT_TRUE(noneOf(info, Palette::kHeadline, 0, 57, 220, 119));
  EXPECT_TRUE(probe::textAt(info, "Size: 0.0 KB", 16, 57, Palette::kDetail));
  EXPECT_TRUE(probe::textAt(info, "Short Name: ", 18, 75, Palette::kText, font5x7, 1, 0));

  // The deepest folder: the header keeps the end of the path on its strip.
  const probe::Shot& deep = run.shots["deep"];
  EXPECT_TRUE(onlyBackgroundOutsideRows(deep));
  EXPECT_TRUE(probe::textAt(deep, ".../Level 3/Level 4/Level 5/", 15, 12, Palette::kWhite));
  EXPECT_TRUE(probe::textAt(deep, "Deep inside.txt", 35, rowY(0), Palette::kWhite));
  // Its folder whose path is too long: refused with a message, the listing stays.
  EXPECT_TRUE(probe::textAt(run.shots["toodeep"], "Path too long", 16, 70, Palette::kOrange));
}

TEST(SampleScreens, ALongTuneNameStaysOnThePlayersLine) {
  // Music is the third entry of the root; the tune the second of its second page.
  support::Run run = support::runOnTheSample(
      "wait 15\npress A\nwait 3\npress DOWN\nwait 1\npress DOWN\nwait 1\npress A\nwait 3\n"
      "press RIGHT\nwait 2\npress DOWN\nwait 1\npress A\nwait 3\nfb @player\n");
  const probe::Shot& player = run.shots["player"];
  EXPECT_TRUE(probe::textAt(player, "A tune whose name is far too l...", 30, 30, Palette::kWhite));
  EXPECT_TRUE(probe::filled(player, 30, 38, 190, 80, Palette::kDarkBackground));
}

// The folder for the file menu's Copy and Open as, at the end of the root: its log as text, a
// page on, and its game save as hex.
TEST(SampleScreens, OpenAsTextAndHexOnTheSample) {
  // Root: three pages; Copy and view is the third entry of the last. In it: Copy me, Mill
  // log.txt, Game save.sav.
  const std::string openAs = "press C\nwait 1\npress DOWN\nwait 1\npress A\nwait 2\n";
  const std::string script =
      "wait 15\npress A\nwait 3\npress RIGHT\nwait 6\npress RIGHT\nwait 6\n"
      "press DOWN\nwait 1\npress DOWN\nwait 1\npress A\nwait 3\nfb @folder\n"
      "press DOWN\nwait 1\n" +
      openAs +
      "fb @menu\npress A\nwait 2\nfb @text\n"
      "press RIGHT\nwait 2\nfb @page\npress B\nwait 2\n"
      "press DOWN\nwait 1\n" +
      openAs +
      "press DOWN\nwait 1\npress A\nwait 2\nfb @hex\n"
      "press B\nwait 2\nfb @back\n";
  support::Run run = support::runOnTheSample(script);
  EXPECT_TRUE(probe::textAt(run.shots["folder"], "/Copy and view/", 15, 12, Palette::kWhite));
  EXPECT_TRUE(probe::textAt(run.shots["menu"], "Open as", 20, 71, Palette::kText));
  const probe::Shot& text = run.shots["text"];
  EXPECT_TRUE(probe::textAt(text, "The mill log. Open it with C, Open ", 5, 15, Palette::kText));
  EXPECT_TRUE(
      probe::textAt(run.shots["page"], "0012  06:24  water low, sluice ", 5, 15, Palette::kText));
  const probe::Shot& hex = run.shots["hex"];
  EXPECT_TRUE(probe::textAt(hex, "000000", 1, 13, Palette::kWhite, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(hex, "4d", 40, 13, Palette::kText, font5x7, 1, 0));  // "MOLESAVE"
  EXPECT_TRUE(probe::textAt(hex, "M", 163, 13, Palette::kText, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(run.shots["back"], "Game save.sav", 35, rowY(2), Palette::kWhite));
}

// The progress bar as each push of it shows: the width of its filled part, and the screen at
// the first push past half of what the copy gets to.
struct Bars {
  std::vector<int> widths;
  probe::Shot middle;
};

void recordBar(void* user) {
  Bars& bars = *static_cast<Bars*>(user);
  const uint8_t* fb = HostDevice::screenBuffer();
  if (fb[88 * probe::kW + 10] != Palette::kDarkRed) return;  // the bar's frame
  int w = 0;
  while (w < 190 && fb[102 * probe::kW + 15 + w] == Palette::kLightGreen) w++;
  bars.widths.push_back(w);
  if (bars.middle.px.empty() && w >= 190 * 45 / 100) {
    bars.middle.px.assign(fb, fb + probe::kW * probe::kH);
    bars.middle.lcd.assign(HostDevice::lcd(), HostDevice::lcd() + probe::kW * probe::kH);
  }
}

// The file bigger than the card's free space, copied into the root: the bar climbs while the
// copy runs (all of it within one frame), the card fills up, the error names the unfinished
// file, which is gone from the listing; the copy is still pending, and the card is clean.
TEST(SampleScreens, CopyingAFileTooBigForTheCardFailsAndLeavesNoPart) {
  // In Copy and view: Copy me, Mill log.txt, Game save.sav, Too big to copy.bin.
  const std::string script =
      "wait 15\npress A\nwait 3\npress RIGHT\nwait 6\npress RIGHT\nwait 6\n"
      "press DOWN\nwait 1\npress DOWN\nwait 1\npress A\nwait 3\n"
      "press DOWN\nwait 1\npress DOWN\nwait 1\npress DOWN\nwait 1\n"
      "press C\nwait 1\npress DOWN\npress DOWN\npress A\nwait 1\nfb @marked\n"
      "press B\nwait 3\npress C\nwait 1\nfb @ask\npress A\nwait 1\nfb @failed\n"
      "press A\nwait 3\nfb @after\npress C\nwait 1\nfb @again\npress B\nwait 3\n";
  Bars bars;
  HostDevice::setLcdHook(recordBar, &bars);
  std::string card;
  support::Run run = support::runOnTheSample(script, &card);
  HostDevice::setLcdHook(nullptr, nullptr);

  EXPECT_TRUE(
      probe::textAt(run.shots["marked"], "Too big to copy.bin", 35, rowY(3), Palette::kWhite));
  EXPECT_TRUE(probe::bitmapAt(run.shots["marked"], Icons::Actions::Copy, 193, 12));
  EXPECT_TRUE(probe::textAt(run.shots["ask"], "Do you want to copy file here:", 16, 70,
                            Palette::kText, font5x7, 1, 0));

  // A bar for each percent the copy got to, the last short of full: the card filled up.
  ASSERT_GT(bars.widths.size(), 50u);
  EXPECT_TRUE(std::is_sorted(bars.widths.begin(), bars.widths.end()));
  EXPECT_LT(bars.widths.back(), 190);
  ASSERT_FALSE(bars.middle.px.empty());
  EXPECT_TRUE(probe::textAt(bars.middle, "Copying", 110 - 3 * 7, 45, Palette::kDarkRed));
  EXPECT_TRUE(probe::filled(bars.middle, 20, 95, 60, 15, Palette::kLightGreen));

  const probe::Shot& failed = run.shots["failed"];
  EXPECT_TRUE(probe::textAt(failed, "Error  7", 110 - 3 * 8, 45, Palette::kOrange));
  EXPECT_TRUE(probe::textAt(failed, "copying file", 16, 70, Palette::kOrange, font5x7, 1, 0));

  // The root's last page: Welcome.txt, unknown.xyz, Copy and view, and nothing after them.
  const probe::Shot& after = run.shots["after"];
  EXPECT_TRUE(probe::textAt(after, "Copy and view", 35, rowY(2), Palette::kWhite));
  EXPECT_TRUE(probe::filled(after, 5, rowY(3) - 2, 210, 56, Palette::kTeal));
  EXPECT_TRUE(probe::bitmapAt(after, Icons::Actions::Copy, 193, 12));
  EXPECT_TRUE(probe::textAt(run.shots["again"], "Do you want to copy file here:", 16, 70,
                            Palette::kText, font5x7, 1, 0));

  int rc = -1;
  const std::string fsck = support::shellOutput("fsck.fat -n '" + card + "' 2>&1", &rc);
  EXPECT_EQ(rc, 0) << fsck;
  EXPECT_EQ(fsck.find("Reclaimed"), std::string::npos) << fsck;
  const std::string root =
      support::shellOutput("MTOOLS_SKIP_CHECK=1 mdir -i '" + card + "' :: 2>&1", &rc);
  EXPECT_EQ(root.find("Too big"), std::string::npos) << root;
  fs::remove_all(fs::path(card).parent_path());
}

}  // namespace
