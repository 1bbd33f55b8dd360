// Where the fields of the volume's on-card structures lie: byte offsets into the boot sector,
// its FAT32 extension, FSInfo, an MBR partition entry, an 8.3 directory entry and a long-name
// slot, and the marker values they carry. Every field is little-endian (platform/LittleEndian.h).
#pragma once
#include <cstdint>

#include "platform/LittleEndian.h"

namespace FatLayout {

// Boot sector (BIOS parameter block), common to FAT12, FAT16 and FAT32.
constexpr int kBootJump = 0;  // 0xEB or 0xE9: a jump to the boot code
constexpr int kBpbBytesPerSector = 11;
constexpr int kBpbSectorsPerCluster = 13;
constexpr int kBpbReservedSectors = 14;
constexpr int kBpbFatCount = 16;
constexpr int kBpbRootEntries = 17;     // entries of the fixed root, 0 on FAT32
constexpr int kBpbTotalSectors16 = 19;  // 0: the 32-bit count holds
constexpr int kBpbFatSize16 = 22;       // sectors per FAT, 0 on FAT32
constexpr int kBpbTotalSectors32 = 32;
constexpr int kBootSignature = 510;  // 0x55 0xAA, also of an MBR
constexpr uint8_t kBootSignature0 = 0x55;
constexpr uint8_t kBootSignature1 = 0xAA;
constexpr int kBpbVolumeLabel = 43;  // 11 bytes, blank padded ("NO NAME    ": none); FAT12/16
constexpr int kVolumeLabelSize = 11;

// FAT32 extension of the boot sector.
constexpr int kFat32FatSize = 36;
constexpr int kFat32Flags = 40;  // bit 7: one active FAT (bits 3-0), no mirroring
constexpr int kFat32RootCluster = 44;
constexpr int kFat32FsInfoSector = 48;
constexpr int kFat32VolumeLabel = 71;
constexpr uint16_t kFat32NoMirror = 0x80;
constexpr uint16_t kFat32ActiveFat = 0x0F;

// FSInfo sector (FAT32): the free count and where to look for a free cluster.
constexpr int kFsInfoLeadSignature = 0;
constexpr int kFsInfoStructSignature = 484;
constexpr int kFsInfoFreeCount = 488;
constexpr int kFsInfoNextFree = 492;
constexpr uint32_t kFsInfoLeadValue = 0x41615252;
constexpr uint32_t kFsInfoStructValue = 0x61417272;

// MBR partition table: four entries of 16 bytes.
constexpr int kMbrPartitionTable = 446;
constexpr int kMbrEntrySize = 16;
constexpr int kMbrEntries = 4;
constexpr int kPartType = 4;  // 0: unused, 0xEE: a GPT guard
constexpr int kPartFirstSector = 8;
constexpr int kPartSectorCount = 12;
constexpr uint8_t kPartGptGuard = 0xEE;

// 8.3 directory entry (32 bytes).
constexpr int kDirEntrySize = 32;
constexpr int kDirName = 0;  // 11 bytes: 8 of name, 3 of extension, blank padded
constexpr int kDirNameSize = 11;
constexpr int kDirExtension = 8;  // within the name: where the 3 bytes of extension start
constexpr int kDirExtensionSize = 3;
constexpr int kDirAttr = 11;  // bytes from here on are the entry's "model" (FatVolume)
constexpr int kDirCaseBits = 12;
constexpr int kDirCreateTime = 14;
constexpr int kDirCreateDate = 16;
constexpr int kDirAccessDate = 18;
constexpr int kDirFirstClusterHigh = 20;  // FAT32 only
constexpr int kDirWriteTime = 22;
constexpr int kDirWriteDate = 24;
constexpr int kDirFirstClusterLow = 26;
constexpr int kDirFileSize = 28;
constexpr uint8_t kDirEndMark = 0x00;   // first name byte: this slot and all after are free
constexpr uint8_t kDirDeleted = 0xE5;   // first name byte: a free slot
constexpr uint8_t kDirE5Escape = 0x05;  // first name byte: stands for a name starting with 0xE5

// Long-name slot (32 bytes): 13 UTF-16 units of the name, stored last slot first.
constexpr int kLfnOrder = 0;  // its number 1..20, kLfnLast on the first slot stored
constexpr int kLfnAttr = 11;  // kAttrLongName
constexpr int kLfnChecksum = 13;
constexpr int kLfnUnits = 13;
constexpr int kLfnUnit[kLfnUnits] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr uint8_t kLfnLast = 0x40;
constexpr uint8_t kLfnOrderMask = 0x3F;
constexpr uint8_t kAttrLongName = 0x0F;  // the attribute bits (of 0x3F) a long-name slot has

// The first cluster an 8.3 entry names: the high half counts on FAT32 only.
constexpr uint32_t firstCluster(const uint8_t* entry, int fatType) {
  const uint32_t low = LittleEndian::read16(entry + kDirFirstClusterLow);
  return fatType == 32 ? uint32_t{LittleEndian::read16(entry + kDirFirstClusterHigh)} << 16 | low
                       : low;
}

constexpr void setFirstCluster(uint8_t* entry, uint32_t cluster, int fatType) {
  LittleEndian::write16(entry + kDirFirstClusterHigh,
                        static_cast<uint16_t>(fatType == 32 ? cluster >> 16 : 0));
  LittleEndian::write16(entry + kDirFirstClusterLow, static_cast<uint16_t>(cluster));
}

}  // namespace FatLayout
