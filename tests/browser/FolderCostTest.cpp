// What big folders cost on the simulated card, in sectors and modelled device time (0.3 ms a
// sector read, 1.5 ms written): filling a folder with long names through the card layer, then
// the browser drawing its pages. Prints the table and fails when a goal is missed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "browser/SDBrowse.h"
#include "platform/SDFileSystem.h"
#include "platform/fat/FatCard.h"
#include "platform/host/HostCard.h"
#include "platform/host/fat/CardSlot.h"
#include "platform/host/fat/ImageDevice.h"
#include "sim/core/SimHarness.h"
#include "tests/support/HostFiles.h"
#include "tests/support/SimRun.h"

namespace {

// 47 characters: four long-name slots and the 8.3 slot, 5 slots an entry.
std::string nameOf(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Note %04d kept in the big folder, long name.txt", i);
  return buf;
}

struct Case {
  int fat;
  int entries;
};

std::string label(const Case& c) {
  return "FAT" + std::to_string(c.fat) + ", " + std::to_string(c.entries) + " entries";
}

double ms(const CardCounters& c) { return c.us / 1000.0; }

class FolderCost : public ::testing::TestWithParam<Case> {};

TEST_P(FolderCost, BigFolderAtDeviceSpeed) {
  const Case c = GetParam();
  ASSERT_EQ(nameOf(0).size(), 47u);
  // FAT16 with 2048-byte clusters, FAT32 with 512-byte clusters, as mkfs.fat makes them.
  const std::string image = support::tempPath("card.img");
  ASSERT_EQ(support::shell("rm -f '" + image + "' && mkfs.fat -C -F " + std::to_string(c.fat) +
                           (c.fat == 16 ? " -s 4" : " -s 1") + " '" + image + "' 65536 >/dev/null"),
            0);

  // Filling the folder: files of 100 bytes, so that the folder's clusters lie between theirs.
  CardCounters createLast, fill;
  {
    ImageDevice dev;
    std::string error;
    ASSERT_TRUE(dev.open(image, false, &error)) << error;
    FatCard card;
    ASSERT_EQ(card.mount(&dev), 0);
    ASSERT_EQ(card.mkdir("/Big"), 0);
    const std::string data(100, 'n');
    CardCounters start = dev.counters();
    for (int i = 0; i < c.entries; ++i) {
      CardCounters before = dev.counters();
      FatFile* f;
      ASSERT_EQ(
          card.open(("/Big/" + nameOf(i)).c_str(), FatCard::kWriteOnly | FatCard::kCreate, &f), 0);
      ASSERT_EQ(f->write(data.data(), data.size()), 100);
      ASSERT_EQ(card.close(f), 0);
      if (i == c.entries - 1) createLast = dev.counters() - before;
    }
    fill = dev.counters() - start;
    card.unmount();
  }
  int rc;
  std::string fsck = support::shellOutput("fsck.fat -n '" + image + "' 2>&1", &rc);
  EXPECT_EQ(rc, 0) << fsck;
  // mtools reads every name back, tails included, as the card layer wrote them.
  std::string listed =
      support::shellOutput("MTOOLS_SKIP_CHECK=1 mdir -b -i '" + image + "' ::/Big", &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(listed.find("/Big/" + nameOf(c.entries - 1) + "\n"), std::string::npos);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), c.entries);
  // The 8.3 names with their numeric tails, as mtools reads them and as the card layer does.
  {
    std::map<std::string, std::string> mtools, layer;
    std::stringstream in(
        support::shellOutput("MTOOLS_SKIP_CHECK=1 mdir -a -i '" + image + "' ::/Big"));
    for (std::string line; std::getline(in, line);) {
      if (line.size() <= 42 || line.compare(42, 5, "Note ") != 0) continue;
      auto trim = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
      mtools[line.substr(42)] = trim(line.substr(0, 8)) + "." + trim(line.substr(9, 3));
    }
    ImageDevice dev;
    std::string error;
    ASSERT_TRUE(dev.open(image, true, &error)) << error;
    FatCard card;
    ASSERT_EQ(card.mount(&dev), 0);
    FatDirCursor cursor;
    ASSERT_EQ(card.openFolder("/Big", &cursor), 0);
    FatStat st;
    while (card.readFolder(&cursor, &st) == 0) layer[st.name] = st.shortName;
    EXPECT_EQ(layer.size(), size_t(c.entries));
    EXPECT_EQ(mtools.size(), size_t(c.entries));
    EXPECT_TRUE(mtools == layer);
  }

  // The browser on that card, drawing pages as its frames do.
  SimHarness sim;
  support::startDevice(image);
  SDBrowse browser;
  browser.path = "/Big";
  browser.entryCount = browser.fileCount(browser.path);
  ASSERT_EQ(browser.entryCount, uint32_t(c.entries));
  const BlockDevice& dev = CardSlot::instance().device();
  auto draw = [&](uint32_t first, uint32_t cursor) {
    browser.first = first;
    browser.cursor = cursor;
    browser.redraw = 1;
    CardCounters before = dev.counters();
    browser.draw();
    return dev.counters() - before;
  };
  auto add = [](CardCounters* sum, const CardCounters& k) {
    sum->reads += k.reads;
    sum->fatReads += k.fatReads;
    sum->us += k.us;
  };
  auto worse = [](CardCounters* worst, const CardCounters& k) {
    if (k.us > worst->us) *worst = k;
  };
  CardCounters pass;
  {
    CardCounters before = dev.counters();
    DirHandle* d = sdFs->opendir("/Big");
    while (d->readdir()) {
    }
    d->closedir();
    pass = dev.counters() - before;
  }
  const uint32_t lastFirst = uint32_t(c.entries) - 5;
  // Right after the count, as when the folder is entered.
  CardCounters firstPage = draw(0, 0);
  CardCounters lastPage = draw(lastFirst, 0);
  CardCounters lastAgain = draw(lastFirst, 0);
  CardCounters cursorMove = draw(lastFirst, 1);
  CardCounters lookup;
  {
    CardCounters before = dev.counters();
    std::string name;
    ASSERT_TRUE(browser.selectedName(&name));
    EXPECT_EQ(name, nameOf(c.entries - 4));
    lookup = dev.counters() - before;
  }
  // Forward as RIGHT goes, each page with a cursor move on it; then back from the last page,
  // as UP goes (from the top row of each page to the bottom row of the page before, then up
  // that page) and as LEFT goes.
  CardCounters paging, worstMove, worstNext, worstUp, worstLeft, worstUpAfterJump, worstJump;
  for (uint32_t first = 0; first < uint32_t(c.entries); first += 5) {
    const CardCounters page = draw(first, 0);
    add(&paging, page);
    if (first > 0) worse(&worstNext, page);
    worse(&worstMove, draw(first, 1));
  }
  draw(lastFirst, 0);
  for (uint32_t first = lastFirst; first >= 5; first -= 5) {
    worse(&worstUp, draw(first - 5, 4));
    for (uint32_t cursor = 4; cursor-- > 0;) worse(&worstMove, draw(first - 5, cursor));
  }
  draw(lastFirst, 0);
  for (uint32_t first = lastFirst; first >= 5; first -= 5) worse(&worstLeft, draw(first - 5, 0));
  // Pages far from the one shown, as after B restores a position in a folder entered again;
  // then UP from each page's top row to the page before.
  const auto farFrom = [&](uint32_t first) {
    return (first * 7919 + uint32_t(c.entries) / 2) % uint32_t(c.entries) / 5 * 5;
  };
  for (uint32_t first = 5; first < uint32_t(c.entries); first += 5) {
    draw(farFrom(first), 0);
    worse(&worstJump, draw(first, 0));
    worse(&worstUpAfterJump, draw(first - 5, 4));
  }
  HostCard::remove();

  // The same jobs read by a plain walk (every page reads the folder up to it), and with the
  // same room for places spent on 12 whole places as marks, 160 entries apart in 2000.
  struct Before {
    const char* job;
    const char* how;
    double sectors[4];  // FAT16 500, FAT16 2000, FAT32 500, FAT32 2000
  };
  static const char kPlain[] = "plain walk";
  static const char kWhole[] = "12 whole marks";
  static const Before kBefore[] = {
      {"draw the first page", kPlain, {3, 3, 5, 5}},
      {"draw the last page", kPlain, {165, 652, 165, 649}},
      {"one cursor move on the last page", kPlain, {165, 652, 165, 649}},
      {"page through every page once", kPlain, {8369, 131059, 8449, 130652}},
      {"UP to the page before, the worst page", kWhole, {15, 54, 17, 57}},
      {"LEFT to the page before, the worst page", kWhole, {15, 54, 17, 57}},
      {"UP from a page entered far away, the worst", kWhole, {15, 54, 17, 57}},
      {"a page far from the last one, the worst", kWhole, {15, 53, 17, 57}},
  };
  const int column = (c.fat == 32 ? 2 : 0) + (c.entries == 2000 ? 1 : 0);
  std::printf("%s, one pass over the folder: %llu sectors (%llu FAT), %.1f ms\n", label(c).c_str(),
              (unsigned long long)pass.reads, (unsigned long long)pass.fatReads, ms(pass));
  auto row = [&](const char* job, const CardCounters& k) {
    std::string was;
    for (const Before& b : kBefore) {
      if (std::string(b.job) == job) {
        char text[80];
        std::snprintf(text, sizeof text, "%d sectors, %.1f ms (%s)", int(b.sectors[column]),
                      b.sectors[column] * 0.3, b.how);
        was = text;
      }
    }
    std::printf("| %s | %s | %llu sectors (%llu FAT), %.1f ms | %s |\n", label(c).c_str(), job,
                (unsigned long long)k.reads, (unsigned long long)k.fatReads, ms(k),
                was.empty() ? "-" : was.c_str());
  };
  std::printf("| folder | job | now | before |\n");
  row("draw the first page", firstPage);
  row("draw the last page", lastPage);
  row("redraw the last page", lastAgain);
  row("one cursor move on the last page", cursorMove);
  row("find the selected entry on the last page", lookup);
  row("page through every page once", paging);
  row("a cursor move on a page, the worst page", worstMove);
  row("RIGHT or DOWN to the next page, the worst page", worstNext);
  row("UP to the page before, the worst page", worstUp);
  row("LEFT to the page before, the worst page", worstLeft);
  row("UP from a page entered far away, the worst", worstUpAfterJump);
  row("a page far from the last one, the worst", worstJump);
  row("create the n-th file (reads)", createLast);
  std::printf("| %s | fill the folder | %llu sectors read, %llu written, %.1f s | |\n",
              label(c).c_str(), (unsigned long long)fill.reads, (unsigned long long)fill.writes,
              fill.us / 1e6);

  // The goals, in modelled card time. A page reads its own rows' sectors and the row status
  // (one sector a row at most); paging through the folder is about one pass.
  const double rows = 5 * (c.entries / 5) * 0.3;
  EXPECT_LE(ms(lastPage), 20.0);
  EXPECT_LE(ms(lastAgain), 20.0);
  EXPECT_LE(ms(cursorMove), 10.0);
  EXPECT_LE(ms(worstMove), 10.0);
  EXPECT_LE(ms(worstNext), 10.0);
  EXPECT_LE(ms(worstUp), 10.0);
  EXPECT_LE(ms(worstLeft), 10.0);
  EXPECT_LE(ms(worstUpAfterJump), 10.0);
  EXPECT_LE(ms(lookup), 10.0);
  EXPECT_LE(ms(paging), 1.2 * ms(pass) + rows);
  EXPECT_LE(paging.reads, pass.reads * 12 / 10 + uint64_t(c.entries) / 10);
  // The first page as before the places: its own few sectors (FAT32: the root's FAT sector and
  // its cluster too).
  EXPECT_LE(firstPage.reads, c.fat == 16 ? 3u : 5u);
  // Away from the pages kept, a page reads at most from the mark before it.
  EXPECT_LE(ms(worstJump), 20.0);

  // The folder's sectors and the FAT: every folder sector once, and a FAT sector about once
  // per eight pieces of the folder's chain or per FAT sector the chain spans (the files'
  // clusters lie between the folder's), not once a cluster.
  const uint64_t folderSectors = (uint64_t(c.entries) * 5 + 2 + 15) / 16;
  const uint64_t steps = folderSectors / (c.fat == 16 ? 4 : 1);
  const uint64_t fatSectorsSpanned = (steps + uint64_t(c.entries)) / (512 / (c.fat / 8)) + 1;
  EXPECT_LE(pass.folderReads, folderSectors + 1);
  EXPECT_LE(pass.fatReads, steps / 8 + fatSectorsSpanned + 2);
  // Creating the n-th file reads each of its folder's sectors once at most (one pass), with
  // the parent's path and the file's own FAT sectors.
  EXPECT_LE(createLast.folderReads, folderSectors + 4);
  EXPECT_LE(createLast.reads, pass.reads + 8);
  EXPECT_LE(fill.reads, uint64_t(c.entries) * (pass.reads + 8));
}

INSTANTIATE_TEST_SUITE_P(Card, FolderCost,
                         ::testing::Values(Case{16, 500}, Case{16, 2000}, Case{32, 500},
                                           Case{32, 2000}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return "Fat" + std::to_string(info.param.fat) + "_" +
                                  std::to_string(info.param.entries);
                         });

}  // namespace
