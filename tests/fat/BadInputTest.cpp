// Damaged cards: the volume is refused with 13, or each operation gives what a user would
// expect of the damage (the data up to it, an error code); never a crash, a hang, or a
// transfer outside the card (the device counts any that is asked for).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/LittleEndian.h"
#include "platform/fat/FatCard.h"
#include "platform/fat/FatLayout.h"
#include "platform/fat/MemoryDevice.h"
#include "platform/ff.h"
#include "tests/support/CardImage.h"

using support::CardImage;

namespace {

using namespace FatLayout;

// A field of n = 2 or 4 bytes.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
  return n == 2 ? LittleEndian::read16(&b[at]) : LittleEndian::read32(&b[at]);
}
void put(std::vector<uint8_t>& b, size_t at, int n, uint32_t v) {
  if (n == 2) {
    LittleEndian::write16(&b[at], static_cast<uint16_t>(v));
  } else {
    LittleEndian::write32(&b[at], v);
  }
}

// The bytes of /file.bin: each sector of it holds a letter of its own.
std::string fileBytes() {
  std::string s(5000, ' ');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('A' + i / 512);
  return s;
}

// A small card with a file, a folder and a file in it, as bytes.
std::vector<uint8_t> sample(int fat) {
  CardImage img(fat, fat == 32 ? 34 : fat == 16 ? 9 : 1, false, fat == 32 ? 1 : 2);
  img.mtools("mmd ::/Folder");
  img.mtools("mcopy " + CardImage::quote(img.hostFile("a", fileBytes())) + " ::/file.bin");
  img.mtools("mcopy " + CardImage::quote(img.hostFile("b", "inner")) + " ::/Folder/inner.txt");
  std::ifstream in(img.path(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Geometry {
  uint64_t fat;   // byte offset of the first FAT
  uint64_t data;  // byte offset of cluster 2
  uint32_t clusterBytes;
  uint64_t root;  // byte offset of the root folder (FAT12/16) or its first cluster
};

Geometry geometry(const std::vector<uint8_t>& b) {
  Geometry g;
  uint32_t reserved = le(b, kBpbReservedSectors, 2), fats = b[kBpbFatCount],
           rootEntries = le(b, kBpbRootEntries, 2);
  uint32_t fatSize = le(b, kBpbFatSize16, 2) ? le(b, kBpbFatSize16, 2) : le(b, kFat32FatSize, 4);
  g.fat = reserved * 512ull;
  g.root = g.fat + static_cast<uint64_t>(fats) * fatSize * 512;
  g.data = g.root + rootEntries * uint64_t{kDirEntrySize};
  g.clusterBytes = b[kBpbSectorsPerCluster] * 512u;
  if (rootEntries == 0) g.root = g.data + (le(b, kFat32RootCluster, 4) - 2ull) * g.clusterBytes;
  return g;
}

// The root slot whose 8.3 name starts with `prefix`.
size_t rootSlot(const std::vector<uint8_t>& b, const char* prefix) {
  Geometry g = geometry(b);
  for (size_t at = g.root; at < g.root + 512 * 4; at += kDirEntrySize) {
    if (std::memcmp(&b[at], prefix, std::strlen(prefix)) == 0 &&
        b[at + kDirAttr] != kAttrLongName) {
      return at;
    }
  }
  ADD_FAILURE() << "no slot " << prefix;
  return g.root;
}

void setFat(std::vector<uint8_t>& b, int fat, uint32_t c, uint32_t v) {
  Geometry g = geometry(b);
  if (fat == 12) {
    size_t at = g.fat + c + c / 2;
    uint32_t w = le(b, at, 2);
    w = (c & 1) ? (w & 0x000F) | (v << 4) : (w & 0xF000) | (v & 0xFFF);
    put(b, at, 2, w);
  } else {
    put(b, g.fat + c * (fat / 8), fat / 8, v);
  }
}

std::string listing(FatCard& card, const char* dir) {
  FatDirCursor c;
  FatStat st;
  int r = card.openFolder(dir, &c);
  if (r != FR_OK) return "error " + std::to_string(r);
  std::string names;
  int i = 0;
  for (; i < 70000 && (r = card.readFolder(&c, &st)) == FR_OK; ++i)
    names += (names.empty() ? "" : "|") + st.name;
  if (r != FR_NO_FILE) names += " then error " + std::to_string(r);
  return names;
}

// Everything the application may do to a card, none of which may crash or hang, and what
// each gave: the listings, f_stat, reading the file (result, bytes, how many of them are its
// own from the start, the last read's result), appending, a new file read back, mkdir,
// rename, unlink.
std::string exercise(FatCard& card) {
  std::string out = "root: " + listing(card, "") + "\nfolder: " + listing(card, "/Folder") + "\n";
  FatStat st;
  int r = card.stat("/file.bin", &st);
  out += "stat file: " + std::to_string(r) +
         (r == FR_OK ? " size " + std::to_string(st.size) : "") + "\n";
  r = card.stat("/Folder/inner.txt", &st);
  out += "stat inner: " + std::to_string(r) + "\n";
  FatFile* f;
  r = card.open("/file.bin", 0, &f);
  out += "read file: " + std::to_string(r);
  if (r == FR_OK) {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = f->read(buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    const std::string want = fileBytes();
    size_t same = 0;
    while (same < got.size() && same < want.size() && got[same] == want[same]) ++same;
    out += ", " + std::to_string(got.size()) + " bytes, " + std::to_string(same) +
           " its own, then " + std::to_string(n);
    (void)card.close(f);  // opened for reading: nothing to write back
  }
  r = card.open("/file.bin", 0x201, &f);
  out += "\nappend: " + std::to_string(r);
  if (r == FR_OK) {
    f->seek(0, 2);
    out += ", write " + std::to_string(f->write("more", 4));
    out += ", close " + std::to_string(card.close(f));
  }
  r = card.open("/new.txt", 0x602, &f);
  out += "\nnew file: " + std::to_string(r);
  const std::string fresh(20000, 'n');
  if (r == FR_OK) {
    out += ", write " + std::to_string(f->write(fresh.data(), fresh.size()));
    out += ", close " + std::to_string(card.close(f));
    std::string got;
    if (card.open("/new.txt", 0, &f) == FR_OK) {
      char buf[4096];
      ssize_t n;
      while ((n = f->read(buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
      (void)card.close(f);  // opened for reading: nothing to write back
    }
    out += got == fresh ? ", reads back"
                        : ", reads back " + std::to_string(got.size()) + " bytes wrong";
  }
  out += "\nmkdir: " + std::to_string(card.mkdir("/Folder/Sub"));
  out += "\nrename: " + std::to_string(card.rename("/Folder", "/Renamed"));
  out += "\nunlink: " + std::to_string(card.unlink("/file.bin"));
  return out;
}

TEST(BadInput, RefusedVolumes) {
  for (int fat : {12, 16, 32}) {
    const std::vector<uint8_t> good = sample(fat);
    struct Case {
      const char* what;
      std::function<void(std::vector<uint8_t>&)> damage;
    };
    std::vector<Case> cases = {
        {"truncated image", [](auto& b) { b.resize(b.size() / 2); }},
        {"shorter than a sector", [](auto& b) { b.resize(300); }},
        {"no signature", [](auto& b) { b[kBootSignature] = 0; }},
        {"sector size 0", [](auto& b) { put(b, kBpbBytesPerSector, 2, 0); }},
        {"sector size 4096", [](auto& b) { put(b, kBpbBytesPerSector, 2, 4096); }},
        {"cluster size 3", [](auto& b) { b[kBpbSectorsPerCluster] = 3; }},
        {"cluster size 0", [](auto& b) { b[kBpbSectorsPerCluster] = 0; }},
        {"no FAT", [](auto& b) { b[kBpbFatCount] = 0; }},
        {"no reserved sector", [](auto& b) { put(b, kBpbReservedSectors, 2, 0); }},
        {"no sectors",
         [](auto& b) {
           put(b, kBpbTotalSectors16, 2, 0);
           put(b, kBpbTotalSectors32, 4, 0);
         }},
        {"more sectors than the image",
         [](auto& b) {
           put(b, kBpbTotalSectors16, 2, 0);
           put(b, kBpbTotalSectors32, 4, 0x7FFFFFFF);
         }},
        {"FAT larger than the volume",
         [](auto& b) {
           if (le(b, kBpbFatSize16, 2))
             put(b, kBpbFatSize16, 2, 0xFFFF);
           else
             put(b, kFat32FatSize, 4, 0xFFFFFF);
         }},
        {"a partition past the card",
         [](auto& b) {
           b[kBootJump] = 0;
           b[kMbrPartitionTable + kPartType] = 0x0C;
           put(b, kMbrPartitionTable + kPartFirstSector, 4, 0x7FFFFFF0);
         }},
        {"FAT too small",
         [](auto& b) {
           if (le(b, kBpbFatSize16, 2))
             put(b, kBpbFatSize16, 2, 1);
           else
             put(b, kFat32FatSize, 4, 1);
         }},
    };
    if (fat == 32) {
      cases.push_back({"root cluster 0", [](auto& b) { put(b, kFat32RootCluster, 4, 0); }});
      cases.push_back({"root cluster 1", [](auto& b) { put(b, kFat32RootCluster, 4, 1); }});
      cases.push_back(
          {"root past the end", [](auto& b) { put(b, kFat32RootCluster, 4, 0x0FFFFFF0); }});
    } else {
      cases.push_back({"no root entries", [](auto& b) { put(b, kBpbRootEntries, 2, 0); }});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(fat) + ": " + c.what);
      std::vector<uint8_t> b = good;
      c.damage(b);
      MemoryDevice dev(b);
      FatCard card;
      int r = card.mount(&dev);
      EXPECT_TRUE(r == FR_NO_FILESYSTEM || r == FR_DISK_ERR) << r;
      FatStat st;
      EXPECT_EQ(card.stat("/file.bin", &st), FR_NO_FILESYSTEM);
      EXPECT_EQ(dev.outsideTransfers(), 0u);
    }
  }
}

TEST(BadInput, DamagedChainsAndEntries) {
  for (int fat : {12, 16, 32}) {
    const std::vector<uint8_t> good = sample(fat);
    const uint32_t eoc = fat == 12 ? 0xFFF : fat == 16 ? 0xFFFF : 0x0FFFFFFF;
    auto first = [](const std::vector<uint8_t>& b, size_t slot) {
      return le(b, slot + kDirFirstClusterLow, 2) | (le(b, slot + kDirFirstClusterHigh, 2) << 16);
    };
    struct Case {
      const char* what;
      std::function<void(std::vector<uint8_t>&)> damage;
      // What exercise() gives where it differs from the undamaged card's.
      std::vector<std::pair<std::string, std::string>> differs;
    };
    const std::string cb = std::to_string(geometry(good).clusterBytes);
    const std::string broken = "0, " + cb + " bytes, " + cb + " its own, then -1";
    const std::vector<std::pair<std::string, std::string>> folderBroken = {
        {"folder", "error 2"}, {"stat inner", "2"}, {"mkdir", "2"}};
    std::vector<Case> cases = {
        {"file chain loops",
         [&](auto& b) {
           uint32_t c = first(b, rootSlot(b, "FILE"));
           setFat(b, fat, c + 1, c);
         },
         {{"read file", "0, 5000 bytes, " + std::to_string(2 * geometry(good).clusterBytes) +
                            " its own, then 0"}}},
        {"file chain points past the volume",
         [&](auto& b) {
           uint32_t c = first(b, rootSlot(b, "FILE"));
           setFat(b, fat, c, eoc - 9);
         },
         {{"read file", broken}, {"append", "0, write -1, close 0"}}},
        {"file chain ends early",
         [&](auto& b) {
           uint32_t c = first(b, rootSlot(b, "FILE"));
           setFat(b, fat, c, eoc);
         },
         {{"read file", broken}, {"append", "0, write -1, close 0"}}},
        {"file chain runs into a free cluster",
         [&](auto& b) {
           uint32_t c = first(b, rootSlot(b, "FILE"));
           setFat(b, fat, c, 0);
         },
         {{"read file", broken}, {"append", "0, write -1, close 0"}}},
        {"file size 4 GiB",
         [&](auto& b) { put(b, rootSlot(b, "FILE") + kDirFileSize, 4, 0xFFFFFFFF); },
         {{"stat file", "0 size 4294967295"},
          {"read file", "0, 5120 bytes, 5000 its own, then -1"},
          {"append", "0, write 0, close 0"}}},
        {"file at cluster 1",
         [&](auto& b) { put(b, rootSlot(b, "FILE") + kDirFirstClusterLow, 2, 1); },
         {{"read file", "2"}, {"append", "2"}}},
        {"file past the end",
         [&](auto& b) {
           put(b, rootSlot(b, "FILE") + kDirFirstClusterLow, 2, 0xFFF0);
           put(b, rootSlot(b, "FILE") + kDirFirstClusterHigh, 2, 0x0FFF);
         },
         {{"read file", "2"}, {"append", "2"}}},
        {"folder at cluster 0",
         [&](auto& b) {
           put(b, rootSlot(b, "FOLDER") + kDirFirstClusterLow, 2, 0);
           put(b, rootSlot(b, "FOLDER") + kDirFirstClusterHigh, 2, 0);
         },
         folderBroken},
        {"folder at cluster 1",
         [&](auto& b) {
           put(b, rootSlot(b, "FOLDER") + kDirFirstClusterLow, 2, 1);
           put(b, rootSlot(b, "FOLDER") + kDirFirstClusterHigh, 2, 0);
         },
         folderBroken},
        {"folder past the end",
         [&](auto& b) {
           put(b, rootSlot(b, "FOLDER") + kDirFirstClusterLow, 2, 0xFFF0);
           put(b, rootSlot(b, "FOLDER") + kDirFirstClusterHigh, 2, 0x0FFF);
         },
         folderBroken},
        {"folder chain loops",
         [&](auto& b) {
           uint32_t c = first(b, rootSlot(b, "FOLDER"));
           setFat(b, fat, c, c);
         },
         {}},
        {"folder is its own child",
         [&](auto& b) {
           // Its "." slot becomes a folder named SELF pointing back at it.
           Geometry g = geometry(b);
           uint32_t c = first(b, rootSlot(b, "FOLDER"));
           size_t at = g.data + (c - 2ull) * g.clusterBytes;
           std::memcpy(&b[at], "SELF       ", 11);
         },
         {{"folder", "SELF|inner.txt"}}},
        {"long-name slots garbled",
         [&](auto& b) {
           Geometry g = geometry(b);
           for (size_t at = g.root; at < g.root + 512; at += kDirEntrySize) {
             if (b[at + kDirAttr] == kAttrLongName)
               b[at + kLfnOrder] = 0x7F, b[at + kLfnChecksum] ^= 0x55;
           }
         },
         {{"root", "FOLDER|file.bin"}}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(fat) + ": " + c.what);
      std::vector<uint8_t> b = good;
      c.damage(b);
      MemoryDevice dev(b);
      FatCard card;
      ASSERT_EQ(card.mount(&dev), FR_OK);
      std::string want;
      for (const char* line :
           {"root: Folder|file.bin", "folder: inner.txt", "stat file: 0 size 5000", "stat inner: 0",
            "read file: 0, 5000 bytes, 5000 its own, then 0", "append: 0, write 4, close 0",
            "new file: 0, write 20000, close 0, reads back", "mkdir: 0", "rename: 0",
            "unlink: 0"}) {
        std::string l = line;
        std::string key = l.substr(0, l.find(':'));
        for (const auto& [k, v] : c.differs) {
          if (k == key) l = k + ": " + v;
        }
        want += (want.empty() ? "" : "\n") + l;
      }
      EXPECT_EQ(exercise(card), want);
      card.unmount();
      EXPECT_EQ(dev.outsideTransfers(), 0u);
    }
  }
}

TEST(BadInput, ReadsStopAtABrokenChain) {
  std::vector<uint8_t> b = sample(16);
  size_t slot = rootSlot(b, "FILE");
  uint32_t c = le(b, slot + kDirFirstClusterLow, 2);
  setFat(b, 16, c, 0xFFFF);  // one cluster of a three-cluster file
  MemoryDevice dev(b);
  FatCard card;
  ASSERT_EQ(card.mount(&dev), FR_OK);
  FatFile* f;
  ASSERT_EQ(card.open("/file.bin", 0, &f), FR_OK);
  std::vector<char> buf(5000);
  ssize_t n = f->read(buf.data(), buf.size());
  EXPECT_EQ(n, 1024);  // the data the chain holds, then an error
  EXPECT_EQ(f->read(buf.data(), buf.size()), -1);
  (void)card.close(f);  // opened for reading: nothing to write back
}

}  // namespace
