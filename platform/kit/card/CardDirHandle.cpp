#include "platform/kit/card/CardDirHandle.h"

#include <cstring>

#include "platform/ff.h"

namespace {

// The slot index (up to the end of a listing, FatVolume::kMaxEntries) and the index of its
// cluster in the folder's chain share one word.
constexpr int kIndexBits = 17;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
static_assert(FatVolume::kMaxEntries <= kIndexMask, "a slot index fits its bits");
static_assert(FatVolume::kMaxEntries / (FatVolume::kSector / 32) < (1u << (32 - kIndexBits)),
              "a cluster's index in the chain fits the rest of the word");

}  // namespace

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

DirPosition CardDirHandle::tell() {
  return DirPosition{{{cursor_.start, changes_}},
                     {{cursor_.cluster, cursor_.index | (cursor_.clusterIndex << kIndexBits)}}};
}

bool CardDirHandle::seek(const DirPosition& position) {
  const uint32_t* stamp = position.stamp.word;
  const uint32_t* spot = position.spot.word;
  if (!card_.mounted() || stamp[1] != FatVolume::changeCount()) return false;
  if (stamp[0] != cursor_.start) return false;
  cursor_.cluster = spot[0];
  cursor_.index = spot[1] & kIndexMask;
  cursor_.clusterIndex = spot[1] >> kIndexBits;
  changes_ = stamp[1];
  return true;
}

int CardDirHandle::closedir() {
  delete this;
  return 0;
}
