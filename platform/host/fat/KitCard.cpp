// The simulator's card for the file system (platform/kit/card/KitCard.h): the card in the slot.
#include "platform/kit/card/KitCard.h"

#include "platform/SDFileSystem.h"
#include "platform/host/fat/CardSlot.h"

namespace KitCard {

int mounted(FatCard** out) { return CardSlot::instance().card(out); }
uint32_t generation() { return CardSlot::instance().generation(); }

}  // namespace KitCard

int SDFileSystem::card_type() { return CardSlot::instance().cardType(); }
