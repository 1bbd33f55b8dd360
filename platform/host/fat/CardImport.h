// Making card images on the host: a new formatted image (by mkfs.fat), and copying a host
// folder onto a mounted card through the FAT layer.
#pragma once
#include <cstdint>
#include <string>

#include "platform/fat/FatCard.h"

namespace CardImport {

// A new image of sizeMiB, formatted FAT12, 16 or 32 (0: as mkfs.fat chooses for the size).
bool create(const std::string& imagePath, uint32_t sizeMiB, int fat, std::string* error);
// Copies hostDir's contents, recursively, into cardDir ("" = the root) of the card. Existing
// folders are merged and existing files replaced.
bool importTree(FatCard& card, const std::string& hostDir, const std::string& cardDir,
                std::string* error);
// Bytes the files under hostDir take (for sizing a card that holds them).
uint64_t treeBytes(const std::string& hostDir);

}  // namespace CardImport
