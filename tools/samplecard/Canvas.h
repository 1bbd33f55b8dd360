// A true-colour picture in memory (0xRRGGBB per pixel) with the few drawing operations the
// sample pictures and game screenshots are made of.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace samplecard {

class Canvas {
 public:
  Canvas(int width, int height, uint32_t fill = 0x000000);

  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t at(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  void set(int x, int y, uint32_t rgb);

  void fillRect(int x, int y, int w, int h, uint32_t rgb);
  void fillCircle(int cx, int cy, int r, uint32_t rgb);
  // Vertical blend from top colour to bottom colour over the rectangle.
  void gradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom);
  // A 4-bit bitmap (width, height, two pixels a byte, left in the high nibble) through a
  // 16-entry RGB565 palette, each pixel scaled to a square of `scale`; index `skip` (9 for
  // the program's bitmaps, or anything above 15 for none) is left out, and with `noFrame`
  // the bitmap's outermost rows and columns too (an icon's frame, for a sprite in a scene).
  void drawBitmap(int x, int y, const unsigned char* bitmap, const uint16_t* palette, int scale,
                  unsigned skip = 9, bool noFrame = false);
  // Text in a built-in 3 x 5 block font (digits, capital letters and a few signs), each
  // font pixel a square of `scale`; 4 font pixels advance per character.
  void drawText(int x, int y, const std::string& text, uint32_t rgb, int scale);

  // The picture as 16-bit RGB565 values, rows from the top, by truncation of each channel.
  std::vector<uint16_t> toRgb565() const;

  static uint32_t fromRgb565(uint16_t c);
  static uint16_t toRgb565(uint32_t rgb);

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
};

}  // namespace samplecard
