#include "platform/kit/card/CardDirHandle.h"

#include <cstring>

#include "platform/ff.h"

struct dirent* CardDirHandle::readdir() {
  FatStat st;
  if (card_.readFolder(&cursor_, &st) != FR_OK) return nullptr;
  // The name in UTF-8, cut at a character boundary if it does not fit.
  size_t n = st.name.size();
  if (n > sizeof entry_.d_name - 1) {
    n = sizeof entry_.d_name - 1;
    while (n > 0 && (static_cast<unsigned char>(st.name[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(entry_.d_name, st.name.data(), n);
  entry_.d_name[n] = '\0';
  return &entry_;
}

int CardDirHandle::closedir() {
  delete this;
  return 0;
}
