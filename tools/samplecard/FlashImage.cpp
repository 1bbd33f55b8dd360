/*
 * Copies images over an erased flash array; where two overlap, the later one wins.
 */
#include "FlashImage.h"

#include <algorithm>
#include <stdexcept>

namespace samplecard {

void FlashImage::put(uint32_t address, const Bytes& image) {
  // Testing address first keeps the subtraction from wrapping below zero.
  if (address > kSize || image.size() > kSize - address)
    throw std::invalid_argument("image past the end of flash");
  std::copy(image.begin(), image.end(), bytes_.begin() + address);
}

}  // namespace samplecard
