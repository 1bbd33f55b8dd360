/*
 * Serves sector reads and writes from one byte vector, each sector at its number times the sector
 * size.
 */
#include "platform/fat/MemoryDevice.h"

#include <cstring>

MemoryDevice::MemoryDevice(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  // Measures the member because the parameter has already been moved from.
  setSectorCount(bytes_.size() / kSectorSize);
}

MemoryDevice::MemoryDevice(const uint8_t* data, size_t size) : bytes_(data, data + size) {
  setSectorCount(bytes_.size() / kSectorSize);
}

bool MemoryDevice::readRaw(uint64_t sector, uint8_t* out) {
  std::memcpy(out, bytes_.data() + sector * kSectorSize, kSectorSize);
  return true;
}

bool MemoryDevice::writeRaw(uint64_t sector, const uint8_t* data) {
  // A torn write replaces only the first half of the sector, yet still returns true.
  std::memcpy(bytes_.data() + sector * kSectorSize, data,
              tearing() ? kSectorSize / 2 : kSectorSize);
  return true;
}
