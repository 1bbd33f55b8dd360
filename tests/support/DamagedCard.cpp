#include "tests/support/DamagedCard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/LittleEndian.h"
#include "platform/fat/FatLayout.h"
#include "tests/support/CardImage.h"

namespace support {

namespace {

using namespace FatLayout;

// A field of n = 2 or 4 bytes.
uint32_t le(const Bytes& b, size_t at, int n) {
  return n == 2 ? LittleEndian::read16(&b[at]) : LittleEndian::read32(&b[at]);
}
void put(Bytes& b, size_t at, int n, uint32_t v) {
  if (n == 2) {
    LittleEndian::write16(&b[at], static_cast<uint16_t>(v));
  } else {
    LittleEndian::write32(&b[at], v);
  }
}

// The FAT's size field, whichever of the two the type uses.
void setFatSize(Bytes& b, uint32_t small, uint32_t large) {
  if (le(b, kBpbFatSize16, 2))
    put(b, kBpbFatSize16, 2, small);
  else
    put(b, kFat32FatSize, 4, large);
}

void pointEntryAt(Bytes& b, const char* prefix, uint32_t cluster) {
  const size_t slot = DamagedCard::rootSlot(b, prefix);
  put(b, slot + kDirFirstClusterLow, 2, cluster & 0xFFFF);
  put(b, slot + kDirFirstClusterHigh, 2, cluster >> 16);
}

uint32_t fileCluster(const Bytes& b) {
  return DamagedCard::firstCluster(b, DamagedCard::rootSlot(b, "FILE"));
}
uint32_t folderCluster(const Bytes& b) {
  return DamagedCard::firstCluster(b, DamagedCard::rootSlot(b, "FOLDER"));
}

}  // namespace

std::string DamagedCard::fileBytes() {
  std::string s(5000, ' ');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('A' + i / 512);
  return s;
}

Bytes DamagedCard::card(int fat) {
  CardImage img(fat, fat == 32 ? 34 : fat == 16 ? 9 : 1, false, fat == 32 ? 1 : 2);
  img.mtools("mmd ::/Folder");
  img.mtools("mcopy " + CardImage::quote(img.hostFile("a", fileBytes())) + " ::/file.bin");
  img.mtools("mcopy " + CardImage::quote(img.hostFile("b", "inner")) + " ::/Folder/inner.txt");
  std::ifstream in(img.path(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

CardGeometry DamagedCard::geometry(const Bytes& b) {
  CardGeometry g;
  const uint32_t reserved = le(b, kBpbReservedSectors, 2), fats = b[kBpbFatCount],
                 rootEntries = le(b, kBpbRootEntries, 2);
  const uint32_t fatSize =
      le(b, kBpbFatSize16, 2) ? le(b, kBpbFatSize16, 2) : le(b, kFat32FatSize, 4);
  g.fat = reserved * 512ull;
  g.root = g.fat + static_cast<uint64_t>(fats) * fatSize * 512;
  g.data = g.root + rootEntries * uint64_t{kDirEntrySize};
  g.clusterBytes = b[kBpbSectorsPerCluster] * 512u;
  if (rootEntries == 0) g.root = g.data + (le(b, kFat32RootCluster, 4) - 2ull) * g.clusterBytes;
  return g;
}

size_t DamagedCard::rootSlot(const Bytes& b, const char* prefix) {
  const CardGeometry g = geometry(b);
  for (size_t at = g.root; at < g.root + 512 * 4; at += kDirEntrySize) {
    if (std::memcmp(&b[at], prefix, std::strlen(prefix)) == 0 &&
        b[at + kDirAttr] != kAttrLongName) {
      return at;
    }
  }
  ADD_FAILURE() << "no slot " << prefix;
  return g.root;
}

uint32_t DamagedCard::firstCluster(const Bytes& b, size_t slot) {
  return le(b, slot + kDirFirstClusterLow, 2) | (le(b, slot + kDirFirstClusterHigh, 2) << 16);
}

void DamagedCard::setFat(Bytes& b, int fat, uint32_t c, uint32_t v) {
  const CardGeometry g = geometry(b);
  if (fat == 12) {
    const size_t at = g.fat + c + c / 2;
    uint32_t w = le(b, at, 2);
    w = (c & 1) ? (w & 0x000F) | (v << 4) : (w & 0xF000) | (v & 0xFFF);
    put(b, at, 2, w);
  } else {
    put(b, g.fat + c * (fat / 8), fat / 8, v);
  }
}

uint32_t DamagedCard::endOfChain(int fat) {
  return fat == 12 ? 0xFFF : fat == 16 ? 0xFFFF : 0x0FFFFFFF;
}

std::vector<DamagedCard::Damage> DamagedCard::refusing(int fat) {
  std::vector<Damage> damages = {
      {"truncated image", [](Bytes& b, int) { b.resize(b.size() / 2); }},
      {"shorter than a sector", [](Bytes& b, int) { b.resize(300); }},
      {"no signature", [](Bytes& b, int) { b[kBootSignature] = 0; }},
      {"sector size 0", [](Bytes& b, int) { put(b, kBpbBytesPerSector, 2, 0); }},
      {"sector size 4096", [](Bytes& b, int) { put(b, kBpbBytesPerSector, 2, 4096); }},
      {"cluster size 3", [](Bytes& b, int) { b[kBpbSectorsPerCluster] = 3; }},
      {"cluster size 0", [](Bytes& b, int) { b[kBpbSectorsPerCluster] = 0; }},
      {"no FAT", [](Bytes& b, int) { b[kBpbFatCount] = 0; }},
      {"no reserved sector", [](Bytes& b, int) { put(b, kBpbReservedSectors, 2, 0); }},
      {"no sectors",
       [](Bytes& b, int) {
         put(b, kBpbTotalSectors16, 2, 0);
         put(b, kBpbTotalSectors32, 4, 0);
       }},
      {"more sectors than the image",
       [](Bytes& b, int) {
         put(b, kBpbTotalSectors16, 2, 0);
         put(b, kBpbTotalSectors32, 4, 0x7FFFFFFF);
       }},
      {"FAT larger than the volume", [](Bytes& b, int) { setFatSize(b, 0xFFFF, 0xFFFFFF); }},
      {"a partition past the card",
       [](Bytes& b, int) {
         b[kBootJump] = 0;
         b[kMbrPartitionTable + kPartType] = 0x0C;
         put(b, kMbrPartitionTable + kPartFirstSector, 4, 0x7FFFFFF0);
       }},
      {"FAT too small", [](Bytes& b, int) { setFatSize(b, 1, 1); }},
  };
  if (fat == 32) {
    damages.push_back({"root cluster 0", [](Bytes& b, int) { put(b, kFat32RootCluster, 4, 0); }});
    damages.push_back({"root cluster 1", [](Bytes& b, int) { put(b, kFat32RootCluster, 4, 1); }});
    damages.push_back(
        {"root past the end", [](Bytes& b, int) { put(b, kFat32RootCluster, 4, 0x0FFFFFF0); }});
  } else {
    damages.push_back({"no root entries", [](Bytes& b, int) { put(b, kBpbRootEntries, 2, 0); }});
  }
  return damages;
}

std::vector<DamagedCard::Damage> DamagedCard::mounting() {
  return {
      {"file chain loops",
       [](Bytes& b, int fat) {
         const uint32_t c = fileCluster(b);
         setFat(b, fat, c + 1, c);
       }},
      {"file chain points past the volume",
       [](Bytes& b, int fat) { setFat(b, fat, fileCluster(b), endOfChain(fat) - 9); }},
      {"file chain ends early",
       [](Bytes& b, int fat) { setFat(b, fat, fileCluster(b), endOfChain(fat)); }},
      {"file chain runs into a free cluster",
       [](Bytes& b, int fat) { setFat(b, fat, fileCluster(b), 0); }},
      {"file size 4 GiB",
       [](Bytes& b, int) { put(b, rootSlot(b, "FILE") + kDirFileSize, 4, 0xFFFFFFFF); }},
      {"file at cluster 1",
       [](Bytes& b, int) { put(b, rootSlot(b, "FILE") + kDirFirstClusterLow, 2, 1); }},
      {"file past the end", [](Bytes& b, int) { pointEntryAt(b, "FILE", 0x0FFFFFF0); }},
      {"folder at cluster 0", [](Bytes& b, int) { pointEntryAt(b, "FOLDER", 0); }},
      {"folder at cluster 1", [](Bytes& b, int) { pointEntryAt(b, "FOLDER", 1); }},
      {"folder past the end", [](Bytes& b, int) { pointEntryAt(b, "FOLDER", 0x0FFFFFF0); }},
      {"folder chain loops",
       [](Bytes& b, int fat) {
         const uint32_t c = folderCluster(b);
         setFat(b, fat, c, c);
       }},
      {"folder is its own child",
       [](Bytes& b, int) {
         // Its "." slot becomes a folder named SELF pointing back at it.
         const CardGeometry g = geometry(b);
         const size_t at = g.data + (folderCluster(b) - 2ull) * g.clusterBytes;
         std::memcpy(&b[at], "SELF       ", 11);
       }},
      {"long-name slots garbled",
       [](Bytes& b, int) {
         const CardGeometry g = geometry(b);
         for (size_t at = g.root; at < g.root + 512; at += kDirEntrySize) {
           if (b[at + kDirAttr] == kAttrLongName)
             b[at + kLfnOrder] = 0x7F, b[at + kLfnChecksum] ^= 0x55;
         }
       }},
      {"files cross-linked",
       [](Bytes& b, int) {
         // The folder's file starts in the root file's chain.
         const CardGeometry g = geometry(b);
         const size_t folder = g.data + (folderCluster(b) - 2ull) * g.clusterBytes;
         for (size_t at = folder; at < folder + g.clusterBytes; at += kDirEntrySize) {
           if (std::memcmp(&b[at], "INNER   TXT", 11) != 0) continue;
           const uint32_t c = fileCluster(b) + 1;
           put(b, at + kDirFirstClusterLow, 2, c & 0xFFFF);
           put(b, at + kDirFirstClusterHigh, 2, c >> 16);
         }
       }},
  };
}

}  // namespace support
