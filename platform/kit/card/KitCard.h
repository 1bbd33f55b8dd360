// What a kit provides for its file system (SDFileSystem.h, ff.h, platform/kit/card/): the card
// it mounts with the card layer, and SDFileSystem::card_type, the type its driver reports. The simulator's is the card in its slot, the console's the
// card on its SPI bus.
#pragma once
#include <cstdint>

#include "platform/fat/FatCard.h"

namespace KitCard {

// The mounted card (mounted at the first call), or the reason there is none
// (FR_NOT_READY without a card, FR_NO_FILESYSTEM, ...).
int mounted(FatCard** out);
// Changes whenever the card changes: handles of an older card stop working.
uint32_t generation();

}  // namespace KitCard
