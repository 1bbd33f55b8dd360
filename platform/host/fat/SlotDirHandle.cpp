/*
 * Both calls compare the slot's generation with the handle's own before the base class works on
 * the card.
 */
#include "platform/host/fat/SlotDirHandle.h"

#include "platform/host/fat/CardSlot.h"

struct dirent* SlotDirHandle::readdir() {
  return CardSlot::instance().generation() == generation_ ? CardDirHandle::readdir() : nullptr;
}

bool SlotDirHandle::seek(const DirPosition& position) {
  return CardSlot::instance().generation() == generation_ && CardDirHandle::seek(position);
}
