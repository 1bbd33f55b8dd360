// The simulated card slot: which card image sits in it.
#pragma once
#include <string>
#include <vector>

namespace HostCard {

// Puts the card image file in the slot (opened for reading and writing). False with a message
// when the file cannot be opened; the slot then answers like one without a card.
bool insertImage(const std::string& imagePath, std::string* error);
// Puts a new temporary card in the slot, made from the host folder's contents (FAT16 or
// FAT32 by size). Changes made on it are not written back to the folder; the image is gone
// when the slot is emptied or the program ends. What the card cannot hold is left out (see
// CardImport::importTree), one line in `skipped` for each ("PATH skipped: why").
bool insertFolder(const std::string& hostDir, std::string* error,
                  std::vector<std::string>* skipped = nullptr);
// Empties the slot: the card initialisation fails (card type 4).
void remove();
// Whether a card image sits in the slot.
bool hasCard();

}  // namespace HostCard
