#include "platform/kit/card/CardFileHandle.h"

#include "platform/kit/card/KitCard.h"

FatFile* CardFileHandle::live() {
  // A handle of a card that has been taken out fails like a handle on a pulled card.
  return KitCard::generation() == generation_ ? file_ : nullptr;
}

ssize_t CardFileHandle::read(void* buffer, size_t length) {
  FatFile* f = live();
  return f ? f->read(buffer, length) : -1;
}

ssize_t CardFileHandle::write(const void* buffer, size_t length) {
  FatFile* f = live();
  return f ? f->write(buffer, length) : -1;
}

off_t CardFileHandle::lseek(off_t offset, int whence) {
  FatFile* f = live();
  return f ? static_cast<off_t>(f->seek(offset, whence)) : -1;
}

off_t CardFileHandle::flen() {
  FatFile* f = live();
  return f ? static_cast<off_t>(f->size()) : 0;
}

int CardFileHandle::close() {
  FatFile* f = live();
  const int r = f && card_.close(f) == 0 ? 0 : -1;
  delete this;
  return r;
}
