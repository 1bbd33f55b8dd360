/*
 * Draws shapes, 4-bit bitmaps and block text into a row-by-row array of 0xRRGGBB pixels and
 * converts the result to RGB565. Rectangles, gradients, bitmaps and text end up in fillRect and
 * circles in set; both clip to the picture, so callers may place shapes partly or wholly outside
 * it. Later drawing replaces earlier pixels, as nothing is blended.
 */
#include "Canvas.h"

#include <algorithm>
#include <cctype>

namespace samplecard {

namespace {

// 3 x 5 glyphs, one row per entry, bit 2 = left pixel.
struct Glyph {
  char c;
  // 'L' is {4, 4, 4, 4, 7}: the left pixel in four rows, then all three (4 + 2 + 1).
  uint8_t rows[5];
};

constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {':', {0, 2, 0, 2, 0}}, {'.', {0, 0, 0, 0, 2}}, {'!', {2, 2, 2, 0, 2}},
    {'/', {1, 1, 2, 4, 4}}, {'x', {0, 5, 2, 5, 0}},
};

const Glyph* findGlyph(char c) {
  // toupper is undefined for negative values, which a plain char can hold for bytes beyond ASCII,
  // hence the cast.
  c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

}  // namespace

Canvas::Canvas(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

void Canvas::set(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * width_ + x] = rgb;
}

void Canvas::fillRect(int x, int y, int w, int h, uint32_t rgb) {
  // Clipping the loop bounds keeps the unchecked index inside pixels_; a zero or negative w or h
  // draws nothing.
  for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy)
    for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx)
      pixels_[size_t(yy) * width_ + xx] = rgb;
}

void Canvas::fillCircle(int cx, int cy, int r, uint32_t rgb) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r) set(cx + dx, cy + dy, rgb);
}

void Canvas::gradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
  for (int i = 0; i < h; ++i) {
    auto mix = [&](int shift) {
      int a = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
      // Dividing by h - 1 makes the last row exactly the bottom colour; the 1 keeps a single row
      // from dividing by zero. From 0 to 255 over 5 rows, row 2 gets 255 * 2 / 4 = 127.
      return uint32_t(a + (b - a) * i / std::max(1, h - 1)) << shift;
    };
    fillRect(x, y + i, w, 1, mix(16) | mix(8) | mix(0));
  }
}

void Canvas::drawBitmap(int x, int y, const unsigned char* bitmap, const uint16_t* palette,
                        int scale, unsigned skip, bool noFrame) {
  int w = bitmap[0], h = bitmap[1];
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      // With w = 24, r = 1 and c = 3 this reads byte 2 + 27 / 2 = 15, and the odd column takes its
      // low nibble.
      unsigned char byte = bitmap[2 + (r * w + c) / 2];
      unsigned index = (c % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
      if (index == skip) continue;
      if (noFrame && (r == 0 || c == 0 || r == h - 1 || c == w - 1)) continue;
      fillRect(x + c * scale, y + r * scale, scale, scale, fromRgb565(palette[index]));
    }
  }
}

void Canvas::drawText(int x, int y, const std::string& text, uint32_t rgb, int scale) {
  for (char ch : text) {
    if (const Glyph* g = findGlyph(ch)) {
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
          if (g->rows[r] & (4 >> c)) fillRect(x + c * scale, y + r * scale, scale, scale, rgb);
    }
    // Characters without a glyph, the space among them, advance too and so leave a gap; the fourth
    // column separates the letters.
    x += 4 * scale;
  }
}

std::vector<uint16_t> Canvas::toRgb565() const {
  std::vector<uint16_t> out(pixels_.size());
  std::transform(pixels_.begin(), pixels_.end(), out.begin(),
                 [](uint32_t p) { return toRgb565(p); });
  return out;
}

uint32_t Canvas::fromRgb565(uint16_t c) {
  uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Repeating the top bits in the low ones maps full scale to full scale: 31 becomes 248 | 7 =
  // 255, where a plain shift would stop at 248. toRgb565 gets the original value back.
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return (r << 16) | (g << 8) | b;
}

uint16_t Canvas::toRgb565(uint32_t rgb) {
  uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace samplecard
