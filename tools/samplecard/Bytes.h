// Little-endian byte building and file output shared by the sample content writers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"

namespace samplecard {

using Bytes = std::vector<uint8_t>;

// Appended a byte at a time: GCC 12 at -O3 reports a resize or an insert of these few bytes as
// an overflow.
inline void put16(Bytes& b, uint16_t v) {
  uint8_t bytes[2];
  LittleEndian::write16(bytes, v);
  for (uint8_t byte : bytes) b.push_back(byte);
}
inline void put32(Bytes& b, uint32_t v) {
  uint8_t bytes[4];
  LittleEndian::write32(bytes, v);
  for (uint8_t byte : bytes) b.push_back(byte);
}
inline void poke32(Bytes& b, size_t at, uint32_t v) { LittleEndian::write32(&b[at], v); }
inline uint32_t peek32(const Bytes& b, size_t at) { return LittleEndian::read32(&b[at]); }

}  // namespace samplecard
