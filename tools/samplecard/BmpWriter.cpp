/*
 * Encodes a Canvas as a BMP file in memory: a 14-byte file header, a 40-byte information header,
 * then the pixel rows, each padded to rowSize() bytes.
 */
#include "BmpWriter.h"

namespace samplecard {

uint32_t BmpWriter::rowSize(int width, int bitsPerPixel) {
  // Five pixels at 24 bits take 15 bytes, and (15 + 3) & ~3 gives 16.
  return (uint32_t(width) * uint32_t(bitsPerPixel / 8) + 3u) & ~3u;
}

Bytes BmpWriter::encode(const Canvas& picture, const BmpOptions& options) {
  const int w = picture.width(), h = picture.height();
  // Any depth but 32 is stored as 3 bytes per pixel, while the header below carries
  // options.bitsPerPixel as given.
  const int bytesPerPixel = options.bitsPerPixel == 32 ? 4 : 3;
  const uint32_t row = rowSize(w, bytesPerPixel * 8);
  const uint32_t dataOffset = 14 + 40;
  const uint32_t dataSize = row * uint32_t(h);

  Bytes b;
  b.reserve(dataOffset + dataSize);
  b.push_back('B');
  b.push_back('M');
  put32(b, dataOffset + dataSize);
  put32(b, 0);  // reserved
  put32(b, dataOffset);
  put32(b, 40);  // information header size
  put32(b, uint32_t(w));
  // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF.
  put32(b, options.topDown ? uint32_t(-h) : uint32_t(h));
  put16(b, options.planes);
  put16(b, options.bitsPerPixel);
  put32(b, options.compression);
  put32(b, dataSize);
  put32(b, 2835);  // 72 dots per inch, both ways
  put32(b, 2835);
  put32(b, 0);  // palette colours
  put32(b, 0);  // important colours

  for (int i = 0; i < h; ++i) {
    const int y = options.topDown ? i : h - 1 - i;
    size_t start = b.size();
    for (int x = 0; x < w; ++x) {
      uint32_t p = picture.at(x, y);
      b.push_back(uint8_t(p));        // blue
      b.push_back(uint8_t(p >> 8));   // green
      b.push_back(uint8_t(p >> 16));  // red
      if (bytesPerPixel == 4) b.push_back(0xFF);
    }
    b.resize(start + row, 0);
  }
  return b;
}

}  // namespace samplecard
