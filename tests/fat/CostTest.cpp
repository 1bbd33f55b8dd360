// Sectors and device time that typical jobs cost on the simulated card (SPI mode, 0.3 ms a
// sector read, 1.5 ms a sector written, every FAT sector to each FAT copy).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "CardSession.h"
#include "platform/fat/FatHooks.h"
#include "platform/ff.h"
#include "platform/host/fat/CardSlot.h"

namespace {

uint64_t spentUs = 0;

struct Meter {
  BlockDevice& dev = CardSlot::instance().device();
  Meter() {
    dev.resetCounters();
    spentUs = 0;
    FatHooks::setCostSink([](uint64_t us) { spentUs += us; });
  }
  uint64_t reads() const { return dev.readsDone(); }
  uint64_t writes() const { return dev.writesDone(); }
};

std::string nameOf(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "File number %03d with a long name.txt", i);
  return buf;
}

TEST(Cost, FiveHundredLongNames) {
  CardSession card(32, 40, false, 1);
  ASSERT_EQ(f_mkdir("/Big"), FR_OK);
  for (int i = 0; i < 500; ++i) {
    FileHandle* f = sdFs->open(("/Big/" + nameOf(i)).c_str(), 0x201);
    ASSERT_NE(f, nullptr) << i;
    f->close();
  }
  card.reload();  // nothing cached
  std::ofstream report("cost-figures.txt");
  // 500 entries of 3 long-name slots and one 8.3 slot, with "." and "..": 2002 slots of 32
  // bytes, 126 sectors.
  const uint64_t folderSectors = (2002 * 32 + 511) / 512;
  {
    Meter m;
    DirHandle* d = sdFs->opendir("/Big");
    ASSERT_NE(d, nullptr);
    int n = 0;
    while (d->readdir()) ++n;
    d->closedir();
    EXPECT_EQ(n, 500);
    report << "list a 500-entry folder of long names (mount included): " << m.reads()
           << " sectors read, " << spentUs / 1000.0 << " ms\n";
    EXPECT_LE(m.reads(), folderSectors + 4);  // each folder sector once, a FAT sector or two
  }
  {
    // Right after the listing: the search starts where the listing ended.
    Meter m;
    FILINFO info{};
    ASSERT_EQ(f_stat(("/Big/" + nameOf(499)).c_str(), &info), FR_OK);
    report << "f_stat of its last entry after the listing: " << m.reads() << " sectors read, "
           << spentUs / 1000.0 << " ms\n";
    EXPECT_LE(m.reads(), 6u);
  }
  {
    card.reload();
    Meter m;
    FILINFO info{};
    ASSERT_EQ(f_stat(("/Big/" + nameOf(499)).c_str(), &info), FR_OK);
    report << "f_stat of its last entry on a freshly mounted card: " << m.reads()
           << " sectors read (mount included), " << spentUs / 1000.0 << " ms\n";
    EXPECT_LE(m.reads(), folderSectors + 6);
  }
  {
    // A page of five near the end by a plain walk: skip to the entry with readdir and f_stat
    // each of the five.
    Meter m;
    DirHandle* d = sdFs->opendir("/Big");
    for (int i = 0; i < 495; ++i) d->readdir();
    for (int i = 0; i < 5; ++i) {
      struct dirent* e = d->readdir();
      ASSERT_NE(e, nullptr);
      FILINFO info{};
      ASSERT_EQ(f_stat((std::string("/Big/") + e->d_name).c_str(), &info), FR_OK);
    }
    d->closedir();
    report << "the last page of five by a plain walk (skip 495, f_stat 5): " << m.reads()
           << " sectors read, " << spentUs / 1000.0 << " ms\n";
  }
  report.close();
  std::cout << std::ifstream("cost-figures.txt").rdbuf();
}

// The browser draws a row by f_stat of the path readdir has just given. That entry is read
// again from its own sectors: at most one sector (the one an entry running over a cluster
// boundary lost to the FAT sector), never a walk from the root or along the folder's chain.
struct RowCase {
  int fat;
  int sizeMiB;
  int sectorsPerCluster;
};

// 46 characters: four long-name slots and the 8.3 slot, so entries run over sector and
// cluster boundaries.
std::string rowName(int i) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "A rather long file name number %03d of many.txt", i);
  return buf;
}

class CostRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(CostRow, StatRightAfterReaddirReadsOneSectorAtMost) {
  const RowCase& c = GetParam();
  CardSession card(c.fat, c.sizeMiB, false, c.sectorsPerCluster);
  ASSERT_EQ(f_mkdir("/Big"), FR_OK);
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(CardSession::put("/Big/" + rowName(i), std::string(static_cast<size_t>(i), 'x')));
  }
  card.reload();
  Meter m;
  DirHandle* d = sdFs->opendir("/Big");
  ASSERT_NE(d, nullptr);
  uint64_t statReads = 0, worst = 0, at495 = 0;
  for (int i = 0; i < 500; ++i) {
    struct dirent* e = d->readdir();
    ASSERT_NE(e, nullptr) << i;
    ASSERT_EQ(e->d_name, rowName(i));
    uint64_t before = m.reads();
    FILINFO info{};
    ASSERT_EQ(f_stat(("/Big/" + rowName(i)).c_str(), &info), FR_OK) << i;
    EXPECT_EQ(info.fsize, static_cast<uint32_t>(i));
    uint64_t cost = m.reads() - before;
    statReads += cost;
    worst = std::max(worst, cost);
    if (i == 495) at495 = cost;
  }
  EXPECT_EQ(d->readdir(), nullptr);
  d->closedir();
  EXPECT_LE(at495, 1u);
  EXPECT_LE(worst, 1u);
  // With clusters of several sectors the FAT sector read at a boundary goes out of the cache
  // first: every entry's sectors are still there.
  if (c.sectorsPerCluster > 1) {
    EXPECT_EQ(statReads, 0u);
  }
  std::ofstream report("cost-figures.txt", std::ios::app);
  report << "FAT" << c.fat << ", " << c.sectorsPerCluster * 512
         << "-byte clusters: f_stat right after each readdir of a 500-entry folder: " << statReads
         << " sectors for all 500, at most " << worst << " for one, " << at495
         << " for the 496th\n";
}

INSTANTIATE_TEST_SUITE_P(Cost, CostRow,
                         ::testing::Values(RowCase{16, 16, 4}, RowCase{32, 40, 1},
                                           RowCase{12, 2, 1}),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                           return "Fat" + std::to_string(info.param.fat);
                         });

TEST(Cost, PageOfFiveReadsOnePassAndOneSectorPerRow) {
  CardSession card(16, 16, false, 4);
  ASSERT_EQ(f_mkdir("/Big"), FR_OK);
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(CardSession::put("/Big/" + rowName(i), "x"));
  }
  card.reload();
  auto pass = [](int upTo, bool statRows) {
    Meter m;
    DirHandle* d = sdFs->opendir("/Big");
    for (int i = 0; i < upTo; ++i) d->readdir();
    for (int i = 0; i < 5; ++i) {
      struct dirent* e = d->readdir();
      if (!e) return ~0ull;
      FILINFO info{};
      if (statRows && f_stat((std::string("/Big/") + e->d_name).c_str(), &info) != FR_OK) {
        return ~0ull;
      }
    }
    d->closedir();
    return static_cast<unsigned long long>(m.reads());
  };
  unsigned long long listing = pass(495, false);
  unsigned long long page = pass(495, true);
  EXPECT_LE(page, listing + 5);
  std::ofstream report("cost-figures.txt", std::ios::app);
  report << "FAT16, 2048-byte clusters, 500 entries: readdir up to the last page " << listing
         << " sectors; with f_stat of its five rows " << page << " sectors\n";
}

// What happens in the folder between readdir and f_stat: the answer is the one a freshly
// mounted card gives, the remembered entry notwithstanding.
TEST(Cost, RememberedEntryIsNotTrustedAfterAChange) {
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* path;  // what f_stat asks for afterwards
    int result;
    uint32_t size;
  };
  const std::string listed = "/Big/Listed entry with a long name.txt";  // listed last
  const std::vector<Step> steps = {
      {"nothing", [] {}, "/Big/Listed entry with a long name.txt", FR_OK, 6},
      {"other case", [] {}, "/BIG/LISTED ENTRY WITH A LONG NAME.TXT", FR_OK, 6},
      {"a neighbour", [] {}, "/Big/Neighbour with a long name.txt", FR_OK, 9},
      {"same name elsewhere", [] {}, "/Other/Listed entry with a long name.txt", FR_OK, 2},
      {"renamed", [&] { ASSERT_EQ(f_rename(listed.c_str(), "/Big/Renamed.txt"), FR_OK); },
       "/Big/Listed entry with a long name.txt", FR_NO_FILE, 0},
      {"unlinked", [&] { ASSERT_EQ(f_unlink(listed.c_str()), FR_OK); },
       "/Big/Listed entry with a long name.txt", FR_NO_FILE, 0},
      {"unlinked, its slots taken by a new name",
       [&] {
         ASSERT_EQ(f_unlink(listed.c_str()), FR_OK);
         ASSERT_TRUE(CardSession::put("/Big/Newcomer with a long name too.txt", "abc"));
       },
       "/Big/Listed entry with a long name.txt", FR_NO_FILE, 0},
      {"unlinked and made again",
       [&] {
         ASSERT_EQ(f_unlink(listed.c_str()), FR_OK);
         ASSERT_TRUE(CardSession::put("/Big/Newcomer.txt", "abcd"));
         ASSERT_TRUE(CardSession::put(listed, "abcdefgh"));
       },
       "/Big/Listed entry with a long name.txt", FR_OK, 8},
      {"rewritten", [&] { ASSERT_TRUE(CardSession::put(listed, "abc")); },
       "/Big/Listed entry with a long name.txt", FR_OK, 3},
      {"its folder renamed and made again",
       [] {
         ASSERT_EQ(f_rename("/Big", "/Old"), FR_OK);
         ASSERT_EQ(f_mkdir("/Big"), FR_OK);
       },
       "/Big/Listed entry with a long name.txt", FR_NO_FILE, 0},
      {"its folder swapped with another",
       [] {
         ASSERT_EQ(f_rename("/Big", "/Old"), FR_OK);
         ASSERT_EQ(f_rename("/Other", "/Big"), FR_OK);
       },
       "/Big/Listed entry with a long name.txt", FR_OK, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    CardSession card(16, 16);
    ASSERT_EQ(f_mkdir("/Big"), FR_OK);
    ASSERT_EQ(f_mkdir("/Other"), FR_OK);
    ASSERT_TRUE(CardSession::put("/Other/Listed entry with a long name.txt", "ab"));
    ASSERT_TRUE(CardSession::put("/Big/Neighbour with a long name.txt", "123456789"));
    ASSERT_TRUE(CardSession::put(listed, "abcdef"));
    DirHandle* d = sdFs->opendir("/Big");
    ASSERT_NE(d, nullptr);
    std::string last;
    while (struct dirent* e = d->readdir()) last = e->d_name;
    d->closedir();
    ASSERT_EQ("/Big/" + last, listed);
    step.change();
    FILINFO info{};
    char longName[256] = {};
    info.lfname = longName;
    info.lfsize = sizeof longName;
    int r = f_stat(step.path, &info);
    EXPECT_EQ(r, step.result);
    if (r == FR_OK) {
      EXPECT_EQ(info.fsize, step.size);
    }
    // The same question on a freshly mounted card, which remembers nothing.
    card.reload();
    FILINFO fresh{};
    char freshName[256] = {};
    fresh.lfname = freshName;
    fresh.lfsize = sizeof freshName;
    EXPECT_EQ(f_stat(step.path, &fresh), r);
    if (r == FR_OK) {
      EXPECT_EQ(fresh.fsize, info.fsize);
      EXPECT_STREQ(fresh.fname, info.fname);
      EXPECT_STREQ(freshName, longName);
    }
    int rc = 0;
    card.image().fsck(&rc);
    EXPECT_EQ(rc, 0);
  }
}

TEST(Cost, BenchmarkFile) {
  CardSession card(16, 64);
  ASSERT_EQ(f_mkdir("/Quernfold"), FR_OK);
  Meter m;
  FileHandle* f = sdFs->open("/Quernfold/benchmark.bin", 0x602);
  ASSERT_NE(f, nullptr);
  char block[512];
  for (int i = 0; i < 512; ++i) block[i] = static_cast<char>('A' + i % 26);
  uint64_t openUs = spentUs;
  uint64_t maxUs = 0, minUs = ~0ull;
  for (int i = 0; i < 256; ++i) {
    uint64_t t = spentUs;
    ASSERT_EQ(f->write(block, 512), 512);
    maxUs = std::max(maxUs, spentUs - t);
    minUs = std::min(minUs, spentUs - t);
  }
  uint64_t writeUs = spentUs - openUs;
  uint64_t writes = m.writes();
  f->lseek(0, 0);
  uint64_t t0 = spentUs;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(f->read(block, 512), 512);
  uint64_t readUs = spentUs - t0;
  f->close();
  std::ofstream report("cost-figures.txt", std::ios::app);
  report << "benchmark, 256 writes of 512 bytes: " << writes << " sectors written, "
         << writeUs / 1000.0 << " ms (block min " << minUs / 1000.0 << " ms, max " << maxUs / 1000.0
         << " ms); 256 reads: " << readUs / 1000.0 << " ms\n";
  EXPECT_LT(writeUs, 256 * 1500 * 2);
  EXPECT_EQ(readUs, 256 * 300u);
  report.close();
  std::cout << std::ifstream("cost-figures.txt").rdbuf();
}

}  // namespace
