// The screen buffer behind Display.h as both kits keep it: 220 x 176 palette indices in 4 bits,
// two pixels a byte (the left one in the high nibble), rows of 110 bytes, and the palette it
// is pushed through. Drawing, text and bitmaps are the kit's own (platform/kit/Display.cpp);
// each target pushes the buffer to its LCD in Display::update.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/Display.h"

namespace ScreenBuffer {

constexpr int kRowBytes = Pokitto::Display::width / 2;
constexpr int kBytes = kRowBytes * Pokitto::Display::height;

// The buffer and the palette, drawn by platform/kit/Display.cpp; a kit only reads them, and
// clears the buffer.
extern uint8_t g_pixels[kBytes];
extern std::array<uint16_t, 16> g_palette;

inline const uint8_t* pixels() { return g_pixels; }
inline const uint16_t* palette() { return g_palette.data(); }
// Every pixel to colour 0 (after a push without persistence).
inline void clear() { std::memset(g_pixels, 0, sizeof g_pixels); }
// The power-on state: the buffer clear, the start-up palette, colours 1 on 0, nothing
// invisible, font5x7 at size 1, the cursor at the top left, no persistence.
void reset();

// Moves the cursor (x, y) for one character as Display::print does; true when the character
// is a glyph to draw at the (new) cursor, which then advances by glyphAdvance.
inline bool layoutChar(unsigned char c, const unsigned char* font, int fontSize, int& x, int& y) {
  const int gw = font[0], gh = font[1];
  const int size = fontSize >= 2 ? 2 : 1;
  const int pitch = gh + 1;  // also at size 2
  if (c == '\n') {
    x = 0;
    y += pitch;
    return false;
  }
  if (c == '\r') return false;
  // A character that would start at or beyond the last glyph position wraps first.
  if (x >= Pokitto::Display::width - gw) {
    x = 0;
    y += pitch;
  }
  if (c == ' ') {
    // A space is narrower: half the glyph width rounded up (3 in font5x7, 2 in font3x5), and
    // one pixel of spacing, which is not doubled at size 2.
    x += (gw + 1) / 2 * size + 1;
    return false;
  }
  return true;
}

inline int glyphAdvance(const unsigned char* font, int fontSize) {
  return (font[0] + 1) * (fontSize >= 2 ? 2 : 1);
}

}  // namespace ScreenBuffer
