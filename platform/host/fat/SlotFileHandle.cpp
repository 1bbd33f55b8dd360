/*
 * Calls are passed to the base class only while the slot's generation is still the handle's own.
 */
#include "platform/host/fat/SlotFileHandle.h"

#include "platform/host/fat/CardSlot.h"

bool SlotFileHandle::live() const { return CardSlot::instance().generation() == generation_; }

ssize_t SlotFileHandle::read(void* buffer, size_t length) {
  return live() ? CardFileHandle::read(buffer, length) : -1;
}

ssize_t SlotFileHandle::write(const void* buffer, size_t length) {
  return live() ? CardFileHandle::write(buffer, length) : -1;
}

off_t SlotFileHandle::lseek(off_t offset, int whence) {
  return live() ? CardFileHandle::lseek(offset, whence) : -1;
}

off_t SlotFileHandle::flen() { return live() ? CardFileHandle::flen() : 0; }

int SlotFileHandle::close() {
  if (live()) return CardFileHandle::close();
  // A stale handle still frees itself here, so the pointer is dead after the -1 too.
  delete this;
  return -1;
}
