// Windows bitmap files: 24-bit uncompressed pictures stored bottom row first or top row
// first, and (for the damaged samples) files whose header fields say otherwise.
#pragma once
#include "Bytes.h"
#include "Canvas.h"

namespace samplecard {

struct BmpOptions {
  bool topDown = false;        // negative height, first stored row is the top row
  uint16_t planes = 1;         // anything but 1 is a damaged file
  uint16_t bitsPerPixel = 24;  // 24, or 32 (blue, green, red, 255 per pixel)
  uint32_t compression = 0;    // anything but 0 claims a compressed file
};

class BmpWriter {
 public:
  static Bytes encode(const Canvas& picture, const BmpOptions& options = {});
  // Bytes per stored row: 3 per pixel at 24 bits, rounded up to a multiple of 4.
  static uint32_t rowSize(int width, int bitsPerPixel = 24);
};

}  // namespace samplecard
