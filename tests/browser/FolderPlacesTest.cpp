// The browser reads its pages from the places it keeps in the folder. Between its frames the
// folder changes at random (creates, deletes, renames, moves out and back, rewrites), now told
// to the browser by a count as the file actions do, now not: every page it draws and every
// selected entry it finds are what a plain walk of the folder gives there, on FAT16 and FAT32,
// while the folder grows over many clusters and its entries run over sector boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "browser/SDBrowse.h"
#include "platform/Display.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "sim/core/SimHarness.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/SimRun.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

namespace {

std::vector<std::string> plainWalk(const char* folder) {
  std::vector<std::string> names;
  DirHandle* d = sdFs->opendir(folder);
  if (!d) return names;
  while (struct dirent* e = d->readdir()) names.emplace_back(e->d_name);
  d->closedir();
  return names;
}

bool put(const std::string& path, const std::string& bytes) {
  FileHandle* f = sdFs->open(path.c_str(), 0x602);
  if (!f) return false;
  bool ok = f->write(bytes.data(), bytes.size()) == ssize_t(bytes.size());
  return f->close() == 0 && ok;
}

class FolderPlaces : public ::testing::TestWithParam<int> {};

TEST_P(FolderPlaces, PagesAreThePlainWalksAcrossChangesBetweenFrames) {
  const int fat = GetParam();
  const std::string image = support::tempPath("places.img");
  ASSERT_EQ(support::shell("rm -f '" + image + "' && mkfs.fat -C -F " + std::to_string(fat) +
                           (fat == 16 ? " -s 4" : " -s 1") + " '" + image + "' 65536 >/dev/null"),
            0);
  SimHarness sim;
  support::startDevice(image);
  ASSERT_EQ(f_mkdir("/Big"), FR_OK);
  ASSERT_EQ(f_mkdir("/Other"), FR_OK);
  std::mt19937 rng(unsigned(fat) * 104729u);
  int made = 0;
  // 8.3 names alone and long names of 1 to 6 slots: entries start and end anywhere in a
  // sector. The rows show them whole (at most 29 characters fit a row).
  auto freshName = [&] {
    ++made;
    if (rng() % 5 == 0) return "F" + std::to_string(made) + ".TXT";
    std::string n = "n" + std::to_string(made) + " ";
    return n + std::string(rng() % (29 - n.size()), char('a' + made % 26));
  };
  auto pick = [&](const std::vector<std::string>& names) { return names[rng() % names.size()]; };
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(put("/Big/" + freshName(), "x"));

  SDBrowse browser;
  browser.path = "/Big";
  browser.entryCount = browser.fileCount(browser.path);
  const int16_t nameRoom = Pokitto::Display::width - 5 - 35;
  for (int step = 0; step < 500; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<std::string> names = plainWalk("/Big");
    // A change between frames; the folder grows on the whole.
    const unsigned what = rng() % 12;
    if (what < 4 || names.size() < 20) {
      ASSERT_TRUE(put("/Big/" + freshName(), "new"));
    } else if (what < 5) {
      ASSERT_EQ(f_unlink(("/Big/" + pick(names)).c_str()), FR_OK);
    } else if (what < 6) {
      ASSERT_EQ(f_rename(("/Big/" + pick(names)).c_str(), ("/Big/" + freshName()).c_str()), FR_OK);
    } else if (what < 7) {
      const std::string from = pick(names);
      ASSERT_EQ(f_rename(("/Big/" + from).c_str(), ("/Other/" + from).c_str()), FR_OK);
      ASSERT_EQ(f_rename(("/Other/" + from).c_str(), ("/Big/" + freshName()).c_str()), FR_OK);
    } else if (what < 8) {
      ASSERT_TRUE(put("/Big/" + pick(names), "rewritten"));
    }
    names = plainWalk("/Big");
    // Told (as after a file action) or not (the count stays as it was).
    if (what < 8 && rng() % 3 == 0) browser.entryCount = browser.fileCount(browser.path);
    // Where the browser goes: on a page, to the next or the one before, or far away.
    const uint32_t pages = std::max<uint32_t>(1, uint32_t(names.size() + 4) / 5);
    const uint32_t page = browser.first / 5;
    switch (rng() % 4) {
      case 0:
        break;
      case 1:
        browser.first = std::min(page + 1, pages - 1) * 5;
        break;
      case 2:
        browser.first = page > 0 ? (page - 1) * 5 : 0;
        break;
      default:
        browser.first = uint32_t(rng() % pages) * 5;
    }
    browser.cursor = rng() % 5;
    browser.redraw = true;
    browser.draw();
    const probe::Shot shot = probe::take(sim);
    for (uint32_t row = 0; row < 5; ++row) {
      const uint32_t index = browser.first + row;
      const int y = 27 + 30 * int(row);
      if (index < names.size()) {
        const uint8_t colour = row == browser.cursor ? Palette::kTextOnDark : Palette::kText;
        ASSERT_TRUE(probe::textAt(shot, TextFit::fitEnd(names[index], nameRoom), 35, y, colour))
            << "row " << row << " of the page at " << browser.first << ": " << names[index];
      } else {
        ASSERT_TRUE(probe::pixelIs(shot, 6, y, Palette::kListBackground)) << "row " << row;
      }
    }
    std::string selected;
    const uint32_t at = browser.first + browser.cursor;
    ASSERT_EQ(browser.selectedName(&selected), at < names.size());
    if (at < names.size()) {
      ASSERT_EQ(selected, names[at]);
    }
  }
  // The folder has grown over many clusters (2048 bytes on FAT16, 512 on FAT32).
  EXPECT_GT(plainWalk("/Big").size(), 150u);
  HostCard::remove();
}

INSTANTIATE_TEST_SUITE_P(Card, FolderPlaces, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Fat" + std::to_string(info.param);
                         });

}  // namespace
