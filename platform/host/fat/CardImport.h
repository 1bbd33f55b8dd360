// Making card images on the host: a new formatted image (by mkfs.fat), and copying a host
// folder onto a mounted card through the FAT layer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/fat/FatCard.h"

namespace CardImport {

// The sizes a card image may have, and those each FAT type takes (its cluster count decides
// the type, so small FAT32 and large FAT12 volumes cannot be).
constexpr uint32_t kMaxMiB = 1u << 20;
struct SizeRange {
  int fat;
  uint32_t minMiB, maxMiB;
};
constexpr SizeRange kFatSizes[] = {{12, 1, 255}, {16, 3, 4095}, {32, 33, kMaxMiB}};

// What is wrong with a card of sizeMiB of that type (0: any), or empty when nothing is.
std::string sizeProblem(uint64_t sizeMiB, int fat);

// Where the one partition of a card with a partition table starts (1 MiB, as card makers
// format them).
constexpr uint64_t kMbrStart = 2048;

// How a new card is laid out besides its size and FAT type.
struct Layout {
  int fat = 0;        // set by create()
  std::string label;  // the volume label ("" none); mkfs.fat's rules
  bool mbr = false;   // a partition table with one FAT partition at kMbrStart
};

// A new image of sizeMiB, formatted FAT12, 16 or 32 (0: as mkfs.fat chooses for the size).
// An existing file that is not empty (a card image or any other) is replaced only when `force`
// is set; an empty one is used. The image is made beside its name and takes its place only
// when it is complete.
bool create(const std::string& imagePath, uint32_t sizeMiB, int fat, std::string* error,
            bool force = false, Layout layout = {});

// Whether the image holds a FAT volume the card layer mounts; its type in fatType.
bool holdsVolume(const std::string& imagePath, int* fatType);

// Told about every host entry an import leaves out: its host path and why.
using Skip = std::function<void(const std::string& hostPath, const std::string& why)>;

// Copies hostDir's contents, recursively, into cardDir ("" = the root) of the card, each file
// and new folder with its host modification time (local time, as FAT keeps it). Existing
// folders are merged and existing files replaced. Entries the card cannot hold are left out
// and told to `skip`: names no FAT name can be, a second name that differs from an earlier
// one only in letter case, links to folders (never followed), broken links, sockets, FIFOs
// and devices, files and folders the user may not read (with the system's reason); a link
// to a file copies the file. False with a message when a folder or file
// cannot be made or written; a file that does not fit on the card is removed again.
bool importTree(FatCard& card, const std::string& hostDir, const std::string& cardDir,
                std::string* error, const Skip& skip = {});
// Copies one host file to `cardPath` (a file's path on the card) with its modification time,
// replacing a file there. False with a message; a part written is removed again.
bool importFile(FatCard& card, const std::string& hostFile, const std::string& cardPath,
                std::string* error);
// Bytes the files under hostDir take (for sizing a card that holds them).
uint64_t treeBytes(const std::string& hostDir);

}  // namespace CardImport
