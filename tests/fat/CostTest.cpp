// Sectors and device time that typical jobs cost on the simulated card (SPI mode, 0.3 ms a
// sector read, 1.5 ms a sector written, every FAT sector to each FAT copy).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "CardSession.h"
#include "platform/ff.h"
#include "platform/host/fat/CardSlot.h"
#include "platform/host/fat/FatHooks.h"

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
           << " sectors read, "
           << spentUs / 1000.0 << " ms\n";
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
    // The browser's way: count the entries, then for a page of five near the end, skip to
    // the entry with readdir and f_stat each of the five.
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
    report << "draw the last page of five (skip 495, f_stat 5): " << m.reads()
           << " sectors read, " << spentUs / 1000.0 << " ms\n";
  }
  report.close();
  std::cout << std::ifstream("cost-figures.txt").rdbuf();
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
         << writeUs / 1000.0 << " ms (block min " << minUs / 1000.0 << " ms, max "
         << maxUs / 1000.0 << " ms); 256 reads: " << readUs / 1000.0 << " ms\n";
  EXPECT_LT(writeUs, 256 * 1500 * 2);
  EXPECT_EQ(readUs, 256 * 300u);
  report.close();
  std::cout << std::ifstream("cost-figures.txt").rdbuf();
}

}  // namespace
