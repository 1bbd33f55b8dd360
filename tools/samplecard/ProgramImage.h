// Program images for the device: a Cortex-M0+ vector table (initial stack pointer 0x10008000,
// the top of the 32 KB RAM, then the reset and fault handlers as Thumb addresses), a tiny
// program that idles, and the program's name as text, padded to the wanted size.
#pragma once
#include <string>

#include "Bytes.h"

namespace samplecard {

class ProgramImage {
 public:
  static constexpr uint32_t kInitialStack = 0x10008000;

  // base: the flash address the image is linked for; size: at least 256 bytes.
  static Bytes build(const std::string& name, uint32_t base, size_t size);
};

}  // namespace samplecard
