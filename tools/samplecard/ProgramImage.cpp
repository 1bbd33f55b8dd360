#include "ProgramImage.h"

#include <stdexcept>

namespace samplecard {

Bytes ProgramImage::build(const std::string& name, uint32_t base, size_t size) {
  if (size < 256) throw std::invalid_argument("program image below 256 bytes");
  constexpr uint32_t kCode = 0xC0;  // the program follows the 48-word vector table
  Bytes b;
  put32(b, kInitialStack);
  for (int i = 1; i < 48; ++i) put32(b, base + kCode + 1);  // every vector: the idle loop
  // The idle loop: wfi; b . - 2 (back to the wfi).
  put16(b, 0xBF30);
  put16(b, 0xE7FD);
  put32(b, 0);
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  if (b.size() > size) throw std::invalid_argument("program name too long for its image");
  // The rest as erased flash would hold it.
  b.resize(size, 0xFF);
  return b;
}

}  // namespace samplecard
