// The simulated card slot: which card image sits in it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace HostCard {

// Puts the card image file in the slot, opened for reading and writing with the lock that keeps
// other writers out. With writeProtected, or when the user may not write the file, it is a
// write-protected card: every write is refused and the file stays as it is (`notice` says why
// when the user did not ask for it). False with a message when the file cannot be opened (or
// another program has it open for writing); the slot then answers like one without a card.
bool insertImage(const std::string& imagePath, std::string* error, bool writeProtected = false,
                 std::string* notice = nullptr);
// Whether the card in the slot is write-protected, and the writes it refused since it went in.
bool writeProtected();
uint64_t refusedWrites();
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
// The card in the slot, as its image holds it now, into a new host file (transfers neither
// counted nor charged). False with a message, also for an empty slot.
bool saveImage(const std::string& path, std::string* error);

}  // namespace HostCard
