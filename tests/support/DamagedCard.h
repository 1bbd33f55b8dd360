// Small damaged cards, shared by the card layer's tests and the whole program's (the monkey):
// a FAT12, 16 or 32 card with a file, a folder and a file in it, made by mkfs.fat and mtools,
// and the damages done to its bytes, each by name: those that leave a volume the card layer
// refuses, and those to chains and entries of a volume that still mounts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/HostFiles.h"

namespace support {

// What lies where on the small card, from its boot sector.
struct CardGeometry {
  uint64_t fat;   // byte offset of the first FAT
  uint64_t data;  // byte offset of cluster 2
  uint32_t clusterBytes;
  uint64_t root;  // byte offset of the root folder (FAT12/16) or its first cluster
};

class DamagedCard {
 public:
  // A damage: its name, and what it does to the bytes of a card of the given FAT type.
  struct Damage {
    const char* what;
    void (*apply)(Bytes& card, int fat);
  };

  // The bytes of the card's /file.bin (5,000 of them, each sector a letter of its own).
  static std::string fileBytes();
  // The card as bytes: /Folder, /file.bin and /Folder/inner.txt ("inner"), FAT12 of 1 MiB,
  // FAT16 of 9 or FAT32 of 34, made anew at each call.
  static Bytes card(int fat);

  // The damages after which the volume no longer mounts, for a card of that type.
  static std::vector<Damage> refusing(int fat);
  // The damages to chains and entries of a volume that still mounts.
  static std::vector<Damage> mounting();

  // The geometry of a card, its root slot whose 8.3 name starts with `prefix` (the root's
  // start when none does), that slot's first cluster, and a FAT entry set in the first FAT.
  static CardGeometry geometry(const Bytes& card);
  static size_t rootSlot(const Bytes& card, const char* prefix);
  static uint32_t firstCluster(const Bytes& card, size_t slot);
  static void setFat(Bytes& card, int fat, uint32_t cluster, uint32_t value);
  // The end-of-chain mark of the type.
  static uint32_t endOfChain(int fat);
};

}  // namespace support
