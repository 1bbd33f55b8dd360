// The simulator's card for the file system (platform/kit/card/KitCard.h): the card in the slot,
// with handles that stop working when it is taken out.
#include "platform/kit/card/KitCard.h"

#include "platform/SDFileSystem.h"
#include "platform/host/fat/CardSlot.h"
#include "platform/host/fat/SlotDirHandle.h"
#include "platform/host/fat/SlotFileHandle.h"

namespace KitCard {

FRESULT mounted(FatCard** out) { return CardSlot::instance().card(out); }

FileHandle* fileHandle(FatCard& card, FatFile* file) {
  return new SlotFileHandle(card, file, CardSlot::instance().generation());
}

DirHandle* dirHandle(FatCard& card, const FatDirCursor& cursor) {
  return new SlotDirHandle(card, cursor, CardSlot::instance().generation());
}

}  // namespace KitCard

int SDFileSystem::card_type() { return CardSlot::instance().cardType(); }
