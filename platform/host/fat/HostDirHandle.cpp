#include "platform/host/fat/HostDirHandle.h"

#include <cstring>

#include "platform/host/fat/CardSlot.h"

struct dirent* HostDirHandle::readdir() {
  CardSlot& slot = CardSlot::instance();
  FatCard* card = nullptr;
  if (slot.generation() != generation_ || slot.card(&card) != 0) return nullptr;
  FatStat st;
  if (card->readFolder(&cursor_, &st) != 0) return nullptr;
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

int HostDirHandle::closedir() {
  delete this;
  return 0;
}
