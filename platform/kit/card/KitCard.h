// What a kit provides for its file system (SDFileSystem.h, ff.h, platform/kit/card/): the card
// it mounts with the card layer, the handles it gives for the card's files and folders
// (CardFileHandle, CardDirHandle, or its own kind of them), and SDFileSystem::card_type, the
// type its driver reports. The simulator's is the card in its slot, the console's the card
// on its SPI bus.
#pragma once
#include "platform/DirHandle.h"
#include "platform/FileHandle.h"
#include "platform/fat/FatCard.h"
#include "platform/ff.h"

namespace KitCard {

// The mounted card (mounted at the first call), or the reason there is none
// (FR_NOT_READY without a card, FR_NO_FILESYSTEM, ...).
[[nodiscard]] FRESULT mounted(FatCard** out);
// A new handle for a file or a folder open on the mounted card.
FileHandle* fileHandle(FatCard& card, FatFile* file);
DirHandle* dirHandle(FatCard& card, const FatDirCursor& cursor);

// The same for both kits (SDFileSystem.cpp): the card driver's power-on state, no driver
// (sdFs null), the one a run before made deleted. The console's start-up gives sdFs its
// null by itself; the simulator calls this whenever it powers a device on.
void resetDriver();

}  // namespace KitCard
