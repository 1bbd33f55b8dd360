// What the file actions cost on the simulated card (0.3 ms a sector read, 1.5 ms a sector
// written, each FAT sector to each FAT copy): the sectors each action transfers, which of them
// are the FAT's, the folders' or a file's data, run through the browser as a user does it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "BrowserRun.h"
#include "platform/LittleEndian.h"
#include "platform/SDFileSystem.h"
#include "platform/fat/FatLayout.h"
#include "platform/host/fat/CardSlot.h"
#include "tests/support/KeyboardScript.h"

using support::KeyboardScript;

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kBigSize = 1 << 20;

// A file whose every sector says which one it is, so that its sectors can be found on the card.
Bytes taggedFile() {
  Bytes b(kBigSize, 0x5A);
  for (uint32_t s = 0; s < kBigSize / kSector; s++)
    std::snprintf(reinterpret_cast<char*>(&b[s * kSector]), 16, "QFBLK%08u", s);
  return b;
}

struct Geometry {
  uint32_t fatStart = 0, fatSectors = 0, fats = 0, rootStart = 0, dataStart = 0, perCluster = 0;
  uint64_t fileFirst = 0;  // the big file's first sector (it lies in one run)
};

Geometry geometry(const Bytes& image) {
  using namespace FatLayout;
  auto u16 = [&](size_t at) { return uint32_t{LittleEndian::read16(&image[at])}; };
  Geometry g;
  g.perCluster = image[kBpbSectorsPerCluster];
  g.fatStart = u16(kBpbReservedSectors);
  g.fats = image[kBpbFatCount];
  g.fatSectors = u16(kBpbFatSize16);
  g.rootStart = g.fatStart + g.fats * g.fatSectors;
  g.dataStart = g.rootStart + (u16(kBpbRootEntries) * kDirEntrySize + kSector - 1) / kSector;
  for (uint64_t s = g.dataStart; s * kSector < image.size(); s++)
    if (std::memcmp(&image[s * kSector], "QFBLK00000000", 13) == 0) {
      g.fileFirst = s;
      break;
    }
  return g;
}

class FileActionsCost : public BrowserRun {
 protected:
  // The row of an entry in the folder's on-card order.
  static int rowOf(const std::string& folder, const std::string& name) {
    DirHandle* d = sdFs->opendir(folder.c_str());
    int row = 0;
    for (struct dirent* e = d->readdir(); e; e = d->readdir(), row++)
      if (name == e->d_name) break;
    d->closedir();
    return row;
  }
  static std::string down(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "press DOWN\n";
    for (int i = 0; i > n; i--) s += "press UP\n";
    return s;
  }
  static std::string menu(int item) { return "wait 1\npress C\n" + down(item) + "press A\n"; }

  struct Cost {
    size_t reads = 0, writes = 0, fatWrites = 0, fileReads = 0, fileWrites = 0;
    bool eachFatSectorOncePerCopy = true;
    std::set<uint64_t> fatSectors;  // the FAT sectors written, in the first copy's numbering
  };
  // Runs the script with the card's transfers logged.
  Cost measured(const std::string& script) {
    std::vector<uint64_t> transfers[2];  // reads, writes
    CardSlot::instance().device().watchTransfers(
        [](void* context, bool write, uint64_t sector) {
          static_cast<std::vector<uint64_t>*>(context)[write].push_back(sector);
        },
        transfers);
    run(script);
    CardSlot::instance().device().watchTransfers(nullptr, nullptr);
    const std::vector<uint64_t>& reads = transfers[0];
    const std::vector<uint64_t>& writes = transfers[1];
    Cost c;
    c.reads = reads.size();
    c.writes = writes.size();
    const uint64_t fileEnd = g.fileFirst + kBigSize / kSector;
    std::multiset<uint64_t> fat;
    for (uint64_t s : reads) c.fileReads += s >= g.fileFirst && s < fileEnd;
    for (uint64_t s : writes) {
      c.fileWrites += s >= g.fileFirst && s < fileEnd;
      if (s >= g.fatStart && s < g.rootStart) {
        c.fatWrites++;
        fat.insert(s);
        c.fatSectors.insert(g.fatStart + (s - g.fatStart) % g.fatSectors);
      }
    }
    for (uint64_t s : fat) c.eachFatSectorOncePerCopy &= fat.count(s) == 1;
    return c;
  }
  // One line of the cost report; the big file's data sectors are counted while it exists.
  void report(const char* what, const Cost& c, bool fileExists = true) {
    char data[64] = "";
    if (fileExists)
      std::snprintf(data, sizeof data, "; its data %zu read, %zu written", c.fileReads,
                    c.fileWrites);
    char line[240];
    std::snprintf(line, sizeof line,
                  "%s: %zu sectors written (%zu of the FAT), %zu read%s; %.1f ms\n", what, c.writes,
                  c.fatWrites, c.reads, data,
                  (c.reads * BlockDevice::kReadUs + c.writes * BlockDevice::kWriteUs) / 1000.0);
    std::ofstream("cost-figures.txt", std::ios::app) << line;
    std::printf("%s", line);
  }

  Geometry g;
};

TEST_F(FileActionsCost, RenameAndMoveWriteOnlyEntriesDeleteWritesEachFatSectorOnce) {
  start(CardImage(testDir())
            .file("/big.dat", taggedFile())
            .folder("/DIR")
            .file("/small.txt", Bytes(10, 's'))
            .build());
  g = geometry(readHostFile(image));
  ASSERT_NE(g.fileFirst, 0u);
  ASSERT_EQ(g.fats, 2u);
  run("wait 1\n");

  const Cost rename = measured(
      menu(5) + KeyboardScript().back().back().back().back().type("2.dat").enter().script() +
      "wait 1\n");
  EXPECT_TRUE(CardImage::consistent(image)) << "after rename";
  report("FAT16, 2 KB clusters: rename a 1 MB file (listing included)", rename);
  EXPECT_EQ(rename.fileReads + rename.fileWrites, 0u);
  EXPECT_EQ(rename.fatWrites, 0u);
  EXPECT_LE(rename.writes, 2u);

  const int big = rowOf("", "big2.dat");
  const int dir = rowOf("", "DIR");
  const Cost move = measured(down(big) + menu(3) + down(dir - big) +
                             "press A\nwait 1\npress C\nwait 1\npress A\nwait 1\n");
  EXPECT_TRUE(CardImage::consistent(image)) << "after move";
  report("move it into a folder (listings included)", move);
  EXPECT_EQ(browser->path, "/DIR");
  EXPECT_EQ(browser->entryCount, 1u);
  EXPECT_EQ(move.fileReads + move.fileWrites, 0u);
  EXPECT_EQ(move.fatWrites, 0u);
  EXPECT_LE(move.writes, 3u);

  const Cost remove = measured(menu(4) + "press A\nwait 1\n");
  EXPECT_TRUE(CardImage::consistent(image)) << "after remove";
  report("delete it (listing included)", remove);
  EXPECT_EQ(browser->entryCount, 0u);
  EXPECT_EQ(remove.fileReads + remove.fileWrites, 0u);
  // Its clusters' FAT entries lie in these sectors; each is written once to each copy.
  const uint32_t firstCluster = uint32_t((g.fileFirst - g.dataStart) / g.perCluster + 2);
  const uint32_t clusters = kBigSize / kSector / g.perCluster;
  const uint32_t touched =
      (2 * (firstCluster + clusters - 1)) / kSector - (2 * firstCluster) / kSector + 1;
  EXPECT_EQ(remove.fatSectors.size(), touched);
  EXPECT_EQ(remove.fatWrites, touched * g.fats);
  EXPECT_TRUE(remove.eachFatSectorOncePerCopy);

  const Cost newFile = measured("press B\nwait 1\n" + menu(6) +
                                KeyboardScript().type("n.txt").enter().script() + "wait 1\n");
  EXPECT_TRUE(CardImage::consistent(image)) << "after newFile";
  report("new file (listings included)", newFile, false);
  EXPECT_EQ(newFile.fatWrites, 0u);
  const Cost newFolder = measured(menu(7) + KeyboardScript().enter().script() + "wait 1\n");
  EXPECT_TRUE(CardImage::consistent(image)) << "after newFolder";
  report("new folder, its cluster cleared (listing included)", newFolder, false);
  EXPECT_TRUE(newFolder.eachFatSectorOncePerCopy);
  EXPECT_EQ(newFolder.fatWrites, g.fats);
  EXPECT_TRUE(CardImage::hasFolder(image, "/New Folder"));
  EXPECT_TRUE(CardImage::consistent(image));
}

}  // namespace
