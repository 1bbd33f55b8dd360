#include "platform/kit/card/CardFileHandle.h"

#include "platform/ff.h"

ssize_t CardFileHandle::read(void* buffer, size_t length) { return file_->read(buffer, length); }

ssize_t CardFileHandle::write(const void* buffer, size_t length) {
  return file_->write(buffer, length);
}

off_t CardFileHandle::lseek(off_t offset, int whence) {
  return static_cast<off_t>(file_->seek(offset, whence));
}

off_t CardFileHandle::flen() { return static_cast<off_t>(file_->size()); }

int CardFileHandle::close() {
  const int r = card_.close(file_) == FR_OK ? 0 : -1;
  delete this;
  return r;
}
