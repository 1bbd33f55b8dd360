// Little-endian byte building and file output shared by the sample content writers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"

namespace samplecard {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) {
  b.resize(b.size() + 2);
  LittleEndian::write16(&b[b.size() - 2], v);
}
inline void put32(Bytes& b, uint32_t v) {
  b.resize(b.size() + 4);
  LittleEndian::write32(&b[b.size() - 4], v);
}
inline void poke32(Bytes& b, size_t at, uint32_t v) { LittleEndian::write32(&b[at], v); }
inline uint32_t peek32(const Bytes& b, size_t at) { return LittleEndian::read32(&b[at]); }

}  // namespace samplecard
