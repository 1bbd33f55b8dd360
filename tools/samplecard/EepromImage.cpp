/*
 * Keeps cookies in a 4096-byte array: 48 keys of 8 bytes, then one table byte per block, then the
 * 32-byte blocks. A table byte is 0x80 plus the owning slot, or has bit 7 clear when the block is
 * free. saveCookie claims blocks there, and backup reads them back in the same ascending order.
 * The settings bytes lie within block 109 (bytes 3984 to 4015), so they must be set after any
 * cookie that reaches it.
 */
#include "EepromImage.h"

#include <cstring>

namespace samplecard {

std::string EepromImage::paddedKey(const std::string& key) {
  std::string k = key.substr(0, 8);
  k.resize(8, ' ');
  return k;
}

int EepromImage::findSlot(const std::string& padded) const {
  for (int s = 0; s < kSlots; ++s)
    if (std::memcmp(&bytes_[8 * s], padded.data(), 8) == 0) return s;
  return -1;
}

int EepromImage::ownedBlocks(int slot) const {
  int n = 0;
  for (int b = 0; b < kBlocks; ++b)
    if (bytes_[kBlockTable + b] == (0x80 | slot)) ++n;
  return n;
}

bool EepromImage::saveCookie(const std::string& key, const Bytes& data) {
  const std::string padded = paddedKey(key);
  int slot = findSlot(padded);
  if (slot < 0) {
    for (int s = 0; s < kSlots && slot < 0; ++s)
      if (bytes_[8 * s] == 0) slot = s;
    if (slot < 0) return false;
  }
  // Rounds up: 42 bytes need 73 / 32 = 2 blocks. missing goes negative when a cookie shrinks
  // enough; it then keeps its surplus blocks.
  const int needed = int((data.size() + kBlockSize - 1) / kBlockSize);
  int missing = needed - ownedBlocks(slot);
  int free = 0;
  for (int b = 0; b < kBlocks; ++b)
    if (!(bytes_[kBlockTable + b] & 0x80)) ++free;
  // Both failure returns come before the first write, so a refused save changes nothing.
  if (missing > free) return false;
  for (int b = 0; b < kBlocks && missing > 0; ++b) {
    if (!(bytes_[kBlockTable + b] & 0x80)) {
      bytes_[kBlockTable + b] = uint8_t(0x80 | slot);
      --missing;
    }
  }
  std::memcpy(&bytes_[8 * slot], padded.data(), 8);
  // The data over the cookie's own blocks in ascending block order.
  size_t k = 0;
  // Bytes after the data's end keep their former contents, and backup copies them too.
  for (int b = 0; b < kBlocks && k < data.size(); ++b) {
    if (bytes_[kBlockTable + b] != (0x80 | slot)) continue;
    for (int i = 0; i < kBlockSize && k < data.size(); ++i, ++k)
      bytes_[kData + kBlockSize * b + i] = data[k];
  }
  return true;
}

Bytes EepromImage::backup(const std::string& key) const {
  const std::string padded = paddedKey(key);
  const int slot = findSlot(padded);
  if (slot < 0) return {};
  Bytes b(padded.begin(), padded.end());
  put32(b, uint32_t(ownedBlocks(slot)));
  for (int block = 0; block < kBlocks; ++block)
    if (bytes_[kBlockTable + block] == (0x80 | slot))
      b.insert(b.end(), bytes_.begin() + kData + kBlockSize * block,
               bytes_.begin() + kData + kBlockSize * (block + 1));
  return b;
}

}  // namespace samplecard
