// The screen buffer's drawing primitives, text and bitmaps, for both kits
// (ScreenBuffer.h); Display::update, the push to the LCD, is each target's own.
#include "platform/Display.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Fonts.h"
#include "platform/kit/ScreenBuffer.h"

namespace {

constexpr int kW = Pokitto::Display::width;
constexpr int kH = Pokitto::Display::height;
constexpr int kRowBytes = ScreenBuffer::kRowBytes;

uint8_t g_color = 1;
uint8_t g_background = 0;
// Drawing colours are compared with this before they are cut to 4 bits; bitmap pixels are 0 to 15,
// so 255 hides none of them.
uint16_t g_invisible = 255;  // nothing is invisible
const unsigned char* g_font = font5x7;
int g_cursorX = 0;
int g_cursorY = 0;

// The start-up palette until the application loads its own: black, white, then a simple
// spread of colours.
constexpr std::array<uint16_t, 16> kStartPalette = {
    0x0000, 0xFFFF, 0x8410, 0xC618, 0xF800, 0x07E0, 0x001F, 0xFFE0,
    0xF81F, 0x07FF, 0xFC00, 0x8000, 0x0400, 0x0010, 0x8010, 0x4208,
};

}  // namespace

namespace ScreenBuffer {

// The buffer has a section of its own, so that the device's footprint shows it apart.
__attribute__((section(".screen"))) uint8_t g_pixels[kBytes];
std::array<uint16_t, 16> g_palette = kStartPalette;

}  // namespace ScreenBuffer

namespace {

using ScreenBuffer::g_palette;
using ScreenBuffer::g_pixels;

// Needs x and y on the screen and c in 0..15, as nothing is checked: x = 5 is the low nibble of
// byte 2 of its row, where a larger c would spill into pixel 4.
inline void put(int x, int y, uint8_t c) {  // on screen
  uint8_t& b = g_pixels[y * kRowBytes + (x >> 1)];
  b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | c) : static_cast<uint8_t>((b & 0x0F) | c << 4);
}

inline void plot(int x, int y, uint8_t c) {
  // As unsigned, a negative coordinate becomes a huge one, so one comparison covers both ends.
  if (static_cast<unsigned>(x) < static_cast<unsigned>(kW) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(kH)) {
    put(x, y, c);
  }
}

inline bool invisible(uint8_t c) { return c == g_invisible; }

void hspan(int x0, int x1, int y, uint8_t c) {  // inclusive, clipped
  if (y < 0 || y >= kH) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, kW - 1);
  if (x0 > x1) return;
  // An end pixel that shares its byte with one outside the span goes singly, then memset fills
  // whole bytes: 3 to 8 puts 3 and 8, leaving 4 to 7 as two bytes from byte 2 on.
  if (x0 & 1) put(x0++, y, c);
  if (!(x1 & 1)) put(x1--, y, c);
  if (x0 < x1) std::memset(g_pixels + y * kRowBytes + (x0 >> 1), c * 0x11, (x1 - x0 + 1) / 2);
}

void fillBox(int x, int y, int w, int h, uint8_t c) {
  if (w <= 0 || h <= 0) return;
  const int y0 = std::max(y, 0), y1 = std::min(y + h - 1, kH - 1);
  for (int yy = y0; yy <= y1; ++yy) hspan(x, x + w - 1, yy, c);
}

// The quarter-circle outline of radius r: for each vertical distance dy (0..r) from the
// centre row, the largest horizontal distance on the arc, and the arc's points.
struct Arc {
  // One entry for each dy of 0..255, the limit clampRadius sets on the radius.
  int16_t span[256];
};

// Walks x up and y down until they meet at the diagonal; the sign of d tells when y must step.
// Radius 3 visits (0,3), (1,3), (2,2) and their mirrors, giving spans 3, 3, 2, 1 for dy 0 to 3. A
// null point leaves only the spans.
void computeArc(int r, Arc& arc, void (*point)(int dx, int dy, void*), void* ctx) {
  for (int i = 0; i <= r; ++i) arc.span[i] = -1;
  // Midpoint circle, one octant, mirrored across the diagonal.
  int x = 0, y = r, d = 1 - r;
  auto add = [&](int dx, int dy) {
    // Successive steps can land on the same row, so the widest is kept: for radius 3, row 3 gets 0
    // and then 1.
    if (dy >= 0 && dy <= r && dx > arc.span[dy]) arc.span[dy] = static_cast<int16_t>(dx);
    if (point) point(dx, dy, ctx);
  };
  while (x <= y) {
    add(x, y);
    add(y, x);
    ++x;
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      --y;
      d += 2 * (x - y) + 1;
    }
  }
}

// The centres of the four corner arcs and the colour, which reach cornerPoints through
// computeArc's untyped pointer.
struct CornerCtx {
  int cxL, cyT, cxR, cyB;
  uint8_t c;
};

void cornerPoints(int dx, int dy, void* p) {
  auto* k = static_cast<CornerCtx*>(p);
  plot(k->cxL - dx, k->cyT - dy, k->c);
  plot(k->cxR + dx, k->cyT - dy, k->c);
  plot(k->cxL - dx, k->cyB + dy, k->c);
  plot(k->cxR + dx, k->cyB + dy, k->c);
}

// Half the shorter side at most, so that opposite corners do not overlap; a negative radius
// becomes 0, a square corner.
int clampRadius(int w, int h, int r) {
  r = std::min<int>(r, std::min(w, h) / 2);
  return std::clamp(r, 0, 255);
}

// A font is four bytes (glyph width, height, first code, number of glyphs), then one byte for each
// glyph row with the leftmost pixel in bit 7. A code outside the font has no rows and draws as a
// blank cell in the background colour, if that is visible.
void drawGlyph(int x, int y, unsigned char code) {
  const int gw = g_font[0], gh = g_font[1], first = g_font[2], count = g_font[3];
  const int size = Pokitto::Display::fontSize >= 2 ? 2 : 1;
  const unsigned char* rows = nullptr;
  if (code >= first && code < first + count) rows = g_font + 4 + (code - first) * gh;
  const bool fgVisible = !invisible(g_color);
  const bool bgVisible = !invisible(g_background);
  const uint8_t fg = g_color & 0x0F, bg = g_background & 0x0F;
  // Text without a background at size 1, wholly on the screen: only the glyph's set pixels,
  // with no clipping.
  if (size == 1 && !bgVisible && x >= 0 && y >= 0 && x + gw <= kW && y + gh <= kH) {
    if (!fgVisible || !rows) return;
    for (int r = 0; r < gh; ++r) {
      const unsigned bits = rows[r];
      if (!bits) continue;
      for (int c = 0; c < gw; ++c) {
        if (bits & (0x80u >> c)) put(x + c, y + r, fg);
      }
    }
    return;
  }
  for (int r = 0; r < gh; ++r) {
    const unsigned bits = rows ? rows[r] : 0;
    for (int c = 0; c < gw; ++c) {
      const bool set = bits & (0x80u >> c);
      if (set ? !fgVisible : !bgVisible) continue;
      const uint8_t col = set ? fg : bg;
      const int px = x + c * size, py = y + r * size;
      plot(px, py, col);
      if (size == 2) {
        plot(px + 1, py, col);
        plot(px, py + 1, col);
        plot(px + 1, py + 1, col);
      }
    }
  }
}

void printUnsigned(unsigned long value, int base, bool negative) {
  // Base 2 needs the most digits, one for each bit; the buffer has room for the sign as well.
  constexpr int kMaxDigits = sizeof value * 8;  // in base 2
  char digits[kMaxDigits + 2];
  int n = 0;
  if (base < 2 || base > 36) base = 10;
  // Digits come lowest first and are printed from the end: 26 in base 16 stores 'A', then '1', and
  // prints "1A". The body runs once even for 0, which prints "0".
  do {
    const int d = static_cast<int>(value % base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    value /= base;
  } while (value && n < kMaxDigits);
  if (negative) digits[n++] = '-';
  while (n) Pokitto::Display::print(digits[--n]);
}

}  // namespace

namespace ScreenBuffer {

void reset() {
  clear();
  g_palette = kStartPalette;
  g_color = 1;
  g_background = 0;
  g_invisible = 255;
  g_font = font5x7;
  g_cursorX = g_cursorY = 0;
  Pokitto::Display::persistence = false;
  Pokitto::Display::fontSize = 1;
}

}  // namespace ScreenBuffer

namespace Pokitto {
namespace Display {

bool persistence = false;
// Only two sizes are drawn: 2 and above double the glyph, anything lower counts as 1.
uint8_t fontSize = 1;

void setColor(uint8_t color) { g_color = color; }
void setColor(uint8_t color, uint8_t background) {
  g_color = color;
  g_background = background;
}
void setInvisibleColor(uint16_t color) { g_invisible = color; }
// The font is kept by pointer, so its data must stay in place while it is selected.
void setFont(const unsigned char* font) { g_font = font ? font : font5x7; }
void setCursor(int16_t x, int16_t y) {
  g_cursorX = x;
  g_cursorY = y;
}
int16_t getCursorX() { return static_cast<int16_t>(g_cursorX); }
int16_t getCursorY() { return static_cast<int16_t>(g_cursorY); }

void print(char ch) {
  // layoutChar moves the cursor itself, perhaps to a new line, so the glyph is drawn after it, at
  // the new place.
  if (ScreenBuffer::layoutChar(static_cast<unsigned char>(ch), g_font, fontSize, g_cursorX,
                               g_cursorY)) {
    drawGlyph(g_cursorX, g_cursorY, static_cast<unsigned char>(ch));
    g_cursorX += ScreenBuffer::glyphAdvance(g_font, fontSize);
  }
}

void print(const char* text) {
  if (!text) return;
  while (*text) print(*text++);
}

void print(long number, int base) {
  if (base == 0) {
    print(static_cast<char>(number));
    return;
  }
  if (number < 0 && base == 10) {
    // Subtracting in unsigned gives the magnitude even of the lowest long, whose negation does not
    // fit a long.
    printUnsigned(0UL - static_cast<unsigned long>(number), base, true);
  } else {
    printUnsigned(static_cast<unsigned long>(number), base, false);
  }
}
void print(unsigned long number, int base) {
  if (base == 0) {
    print(static_cast<char>(number));
    return;
  }
  printUnsigned(number, base, false);
}
void print(int number, int base) { print(static_cast<long>(number), base); }
void print(unsigned int number, int base) { print(static_cast<unsigned long>(number), base); }

void printf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters and still ends in a zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  print(text);
}

void fillScreen(uint8_t color) { std::memset(g_pixels, (color & 0x0F) * 0x11, sizeof g_pixels); }

void fillRect(int16_t x, int16_t y, int16_t w, int16_t h) { fillBox(x, y, w, h, g_color & 0x0F); }

// A width or height of 0 or less draws nothing: the span is empty.
void drawFastHLine(int16_t x, int16_t y, int16_t w) { hspan(x, x + w - 1, y, g_color & 0x0F); }

void drawFastVLine(int16_t x, int16_t y, int16_t h) { fillBox(x, y, 1, h, g_color & 0x0F); }

void drawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  const uint8_t c = g_color & 0x0F;
  int x = x0, y = y0;
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // err weighs the steps still owed in x against those in y, and one pass may take both. From
  // (0,0) to (3,1) it starts at 2 and plots (0,0), (1,0), (2,1), (3,1). Clipping is left to plot,
  // so a line that is partly off the screen keeps its slope.
  int err = dx + dy;
  for (;;) {
    plot(x, y, c);
    if (x == x1 && y == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void drawRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius) {
  if (w <= 0 || h <= 0) return;
  const uint8_t c = g_color & 0x0F;
  const int r = clampRadius(w, h, radius);
  // Straight edges between the corners.
  hspan(x + r, x + w - 1 - r, y, c);
  hspan(x + r, x + w - 1 - r, y + h - 1, c);
  fillBox(x, y + r, 1, h - 2 * r, c);
  fillBox(x + w - 1, y + r, 1, h - 2 * r, c);
  // Square corners are already complete, as the edges run their full length.
  if (r == 0) return;
  // Each centre lies r inside its two edges, so the arc's ends meet the straight parts.
  CornerCtx ctx{x + r, y + r, x + w - 1 - r, y + h - 1 - r, c};
  Arc arc;
  computeArc(r, arc, cornerPoints, &ctx);
}

void fillRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius) {
  if (w <= 0 || h <= 0) return;
  const uint8_t c = g_color & 0x0F;
  const int r = clampRadius(w, h, radius);
  if (r == 0) {
    fillBox(x, y, w, h, c);
    return;
  }
  Arc arc;
  computeArc(r, arc, nullptr, nullptr);
  const int cxL = x + r, cxR = x + w - 1 - r, cyT = y + r, cyB = y + h - 1 - r;
  // Row dy = 0 belongs to the box below, so no row is drawn twice. An 8 x 8 box at (0,0) with
  // radius 3 has rows 0, 1, 2 spanning 2..5, 1..6, 0..7, the same mirrored in rows 7, 6, 5, and
  // the box fills rows 3 and 4.
  for (int dy = 1; dy <= r; ++dy) {
    hspan(cxL - arc.span[dy], cxR + arc.span[dy], cyT - dy, c);
    hspan(cxL - arc.span[dy], cxR + arc.span[dy], cyB + dy, c);
  }
  fillBox(x, cyT, w, cyB - cyT + 1, c);
}

void fillTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const uint8_t c = g_color & 0x0F;
  int ax = x0, ay = y0, bx = x1, by = y1, cx = x2, cy = y2;
  // Three swaps sort the vertices by y, so that ay <= by <= cy below.
  if (ay > by) std::swap(ax, bx), std::swap(ay, by);
  if (by > cy) std::swap(bx, cx), std::swap(by, cy);
  if (ay > by) std::swap(ax, bx), std::swap(ay, by);
  // With every vertex on one row the long edge has no height, and edgeX would divide by zero.
  if (ay == cy) {
    hspan(std::min({ax, bx, cx}), std::max({ax, bx, cx}), ay, c);
    return;
  }
  // Each row spans from the long edge (a to c) to the short edges (a to b, then b to c).
  auto edgeX = [](int xs, int ys, int xe, int ye, int yy) {
    return xs + (xe - xs) * (yy - ys) / (ye - ys);
  };
  const int yStart = std::max(ay, 0), yEnd = std::min(cy, kH - 1);
  for (int yy = yStart; yy <= yEnd; ++yy) {
    const int xl = edgeX(ax, ay, cx, cy, yy);
    int xs;
    // A flat top or bottom edge takes its vertex directly, since edgeX cannot divide by its height
    // of 0. For (0,0), (4,2), (0,4) the long edge stays at x = 0 and the short ones give 2, 4, 2
    // in rows 1 to 3.
    if (yy < by || (yy == by && ay == by)) {
      xs = (ay == by) ? bx : edgeX(ax, ay, bx, by, yy);
    } else {
      xs = (by == cy) ? cx : edgeX(bx, by, cx, cy, yy);
    }
    if (yy == by) {
      // The row of the middle vertex includes it.
      hspan(std::min({xl, xs, bx}), std::max({xl, xs, bx}), yy, c);
    } else {
      hspan(std::min(xl, xs), std::max(xl, xs), yy, c);
    }
  }
}

void drawPixel(int16_t x, int16_t y) {
  if (!invisible(g_color)) plot(x, y, g_color & 0x0F);
}

void drawPixel(int16_t x, int16_t y, uint8_t color) {
  if (!invisible(color)) plot(x, y, color & 0x0F);
}

uint8_t getPixel(int16_t x, int16_t y) {
  // Outside the screen reads as 0, which a caller cannot tell from a pixel of colour 0.
  if (x < 0 || y < 0 || x >= kW || y >= kH) return 0;
  const uint8_t b = g_pixels[y * kRowBytes + (x >> 1)];
  return (x & 1) ? (b & 0x0F) : (b >> 4);
}

void drawBitmap(int16_t x, int16_t y, const uint8_t* bitmap) {
  if (!bitmap) return;
  // Two bytes of size, then 4-bit pixels, left one in the high nibble. Rows follow each other
  // without padding: at width 3, row 1 starts at pixel 3, the low nibble of the second byte.
  const int bw = bitmap[0], bh = bitmap[1];
  const uint8_t* px = bitmap + 2;
  // The visible part in bitmap coordinates, ends excluded: on the 220-pixel width, a bitmap 16
  // wide at x = -5 shows columns 5 to 15, and at x = 215 columns 0 to 4.
  const int c0 = std::max(0, -x), c1 = std::min(bw, kW - x);
  const int r0 = std::max(0, -y), r1 = std::min(bh, kH - y);
  if (r0 >= r1 || c0 >= c1) return;
  const auto pixel = [&](int r, int c) {
    const int i = r * bw + c;
    const uint8_t b = px[i >> 1];
    const uint8_t v = (i & 1) ? (b & 0x0F) : (b >> 4);
    if (v != g_invisible) put(x + c, y + r, v);
  };
  // An even width at an even x: each bitmap byte lands on one buffer byte, so two pixels go
  // at once (a byte with an invisible pixel keeps the buffer's nibble there).
  if (!(bw & 1) && !(x & 1)) {
    for (int r = r0; r < r1; ++r) {
      int c = c0, end = c1;
      if (c & 1) pixel(r, c++);
      if (end & 1) pixel(r, --end);
      const uint8_t* from = px + (r * bw + c) / 2;
      uint8_t* to = &g_pixels[(y + r) * kRowBytes + (x + c) / 2];
      for (; c < end; c += 2) {
        const uint8_t b = *from++;
        const bool left = (b >> 4) != g_invisible, right = (b & 0x0F) != g_invisible;
        if (left && right)
          *to = b;
        else if (left)
          *to = static_cast<uint8_t>((*to & 0x0F) | (b & 0xF0));
        else if (right)
          *to = static_cast<uint8_t>((*to & 0xF0) | (b & 0x0F));
        ++to;
      }
    }
    return;
  }
  // With an odd width or x a pixel can sit in different halves of its bitmap and buffer bytes, so
  // each one is moved alone.
  for (int r = r0; r < r1; ++r) {
    const int base = r * bw;
    for (int c = c0; c < c1; ++c) {
      const int i = base + c;
      const uint8_t b = px[i >> 1];
      const uint8_t v = (i & 1) ? (b & 0x0F) : (b >> 4);
      if (v != g_invisible) put(x + c, y + r, v);
    }
  }
}

void load565Palette(const uint16_t* palette) {
  // The 16 entries are copied, so the caller's array need not stay; null keeps the current
  // palette. The buffer holds indices, so pixels already drawn take the new colours at the next
  // push.
  if (palette) std::memcpy(g_palette.data(), palette, sizeof g_palette);
}

}  // namespace Display
}  // namespace Pokitto
