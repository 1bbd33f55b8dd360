#include "platform/host/fat/HostFileHandle.h"

#include "platform/host/fat/CardSlot.h"

FatFile* HostFileHandle::live() {
  // A handle of a card that has been taken out fails like a handle on a pulled card.
  return CardSlot::instance().generation() == generation_ ? file_ : nullptr;
}

ssize_t HostFileHandle::read(void* buffer, size_t length) {
  FatFile* f = live();
  return f ? f->read(buffer, length) : -1;
}

ssize_t HostFileHandle::write(const void* buffer, size_t length) {
  FatFile* f = live();
  return f ? f->write(buffer, length) : -1;
}

off_t HostFileHandle::lseek(off_t offset, int whence) {
  FatFile* f = live();
  return f ? static_cast<off_t>(f->seek(offset, whence)) : -1;
}

off_t HostFileHandle::flen() {
  FatFile* f = live();
  return f ? static_cast<off_t>(f->size()) : 0;
}

int HostFileHandle::close() {
  int r = -1;
  FatFile* f = live();
  FatCard* card = nullptr;
  if (f && CardSlot::instance().card(&card) == 0) r = card->close(f) == 0 ? 0 : -1;
  delete this;
  return r;
}
