// The 4-bit screen buffer and its drawing primitives (one palette index per byte on the host).
#include "platform/Display.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Fonts.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"

namespace {

constexpr int W = HostDevice::kWidth;
constexpr int H = HostDevice::kHeight;

// The drawing colours are kept as given and cut to four bits only when drawn; the invisible test
// compares the full value.
uint8_t g_color = 1;
uint8_t g_background = 0;
uint16_t g_invisible = 255;  // nothing is invisible
const unsigned char* g_font = font5x7;
int g_cursorX = 0;
int g_cursorY = 0;

// A documented start-up palette until the application loads its own: black, white, then a
// simple spread of colours.
constexpr uint16_t kDefaultPalette[16] = {
    0x0000, 0xFFFF, 0x8410, 0xC618, 0xF800, 0x07E0, 0x001F, 0xFFE0,
    0xF81F, 0x07FF, 0xFC00, 0x8000, 0x0400, 0x0010, 0x8010, 0x4208,
};

// One byte per pixel, row by row. Each writer masks its colour or takes a nibble, so values stay
// in 0..15 and can index g_palette.
uint8_t g_buffer[W * H];
uint16_t g_palette[16] = {
    0x0000, 0xFFFF, 0x8410, 0xC618, 0xF800, 0x07E0, 0x001F, 0xFFE0,
    0xF81F, 0x07FF, 0xFC00, 0x8000, 0x0400, 0x0010, 0x8010, 0x4208,
};

// As unsigned, a negative coordinate becomes a huge number, so one comparison per axis rejects
// both sides of the screen.
inline void plot(int x, int y, uint8_t c) {
  if (static_cast<unsigned>(x) < static_cast<unsigned>(W) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(H)) {
    g_buffer[y * W + x] = c;
  }
}

inline bool invisible(uint8_t c) { return c == g_invisible; }

void hspan(int x0, int x1, int y, uint8_t c) {  // inclusive, clipped
  if (y < 0 || y >= H) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, W - 1);
  // An end before the start is normal input: drawRoundRect with width 10 and radius 5 asks for x +
  // 5 to x + 4, which draws nothing.
  if (x0 > x1) return;
  std::memset(g_buffer + y * W + x0, c, x1 - x0 + 1);
}

// A size of zero or less draws nothing, which the rounded shapes rely on when h equals 2 * r and
// no straight side is left.
void fillBox(int x, int y, int w, int h, uint8_t c) {
  if (w <= 0 || h <= 0) return;
  int x0 = std::max(x, 0), x1 = std::min(x + w - 1, W - 1);
  int y0 = std::max(y, 0), y1 = std::min(y + h - 1, H - 1);
  if (x0 > x1 || y0 > y1) return;
  for (int yy = y0; yy <= y1; ++yy) std::memset(g_buffer + yy * W + x0, c, x1 - x0 + 1);
}

// The quarter-circle outline of radius r: for each vertical distance dy (0..r) from the
// centre row, the largest horizontal distance on the arc, and the arc's points.
struct Arc {
  // Indexed by dy from 0 to r; 256 entries suffice because clampRadius stops at 255.
  int span[256];
};

// Fills arc.span and, when point is given, also reports each outline point; a point on the
// diagonal is reported twice. For r = 3 the spans for dy 0..3 come out as 3, 3, 2, 1.
void computeArc(int r, Arc& arc, void (*point)(int dx, int dy, void*), void* ctx) {
  // Starting below zero lets a point with dx = 0 count as the first one found in its row.
  for (int i = 0; i <= r; ++i) arc.span[i] = -1;
  // Midpoint circle, one octant, mirrored across the diagonal.
  int x = 0, y = r, d = 1 - r;
  auto add = [&](int dx, int dy) {
    if (dy >= 0 && dy <= r && dx > arc.span[dy]) arc.span[dy] = dx;
    if (point) point(dx, dy, ctx);
  };
  while (x <= y) {
    add(x, y);
    add(y, x);
    ++x;
    // d tells on which side of the circle the midpoint between the two candidate pixels lies:
    // below zero y stays, otherwise it steps inwards.
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      --y;
      d += 2 * (x - y) + 1;
    }
  }
}

// The centres of the four corner arcs and the colour, handed through computeArc's untyped ctx
// pointer to cornerPoints.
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

// A radius above half the shorter side would make opposite corners cross, so a 20 x 9 box asked
// for radius 10 gets 4. A negative radius becomes 0.
int clampRadius(int w, int h, int r) {
  r = std::min<int>(r, std::min(w, h) / 2);
  return std::clamp(r, 0, 255);
}

void drawGlyph(int x, int y, unsigned char code) {
  const int gw = g_font[0], gh = g_font[1], first = g_font[2], count = g_font[3];
  const int size = Pokitto::Display::fontSize >= 2 ? 2 : 1;
  const unsigned char* rows = nullptr;
  // A code outside the font leaves rows null and is drawn as an empty cell in the background
  // colour. With first code 0 and 7 rows a glyph, code 65 starts at byte 4 + 65 * 7 = 459.
  if (code >= first && code < first + count) rows = g_font + 4 + (code - first) * gh;
  const bool fgVisible = !invisible(g_color);
  const bool bgVisible = !invisible(g_background);
  const uint8_t fg = g_color & 0x0F, bg = g_background & 0x0F;
  const uint8_t fgc = fg, bgc = bg;
  if (size == 1 && x >= 0 && y >= 0 && x + gw <= W && y + gh <= H) {
    // Entirely on screen: no clipping per pixel.
    uint8_t* dst = g_buffer + y * W + x;
    for (int r = 0; r < gh; ++r, dst += W) {
      const unsigned bits = rows ? rows[r] : 0;
      for (int c = 0; c < gw; ++c) {
        if (bits & (0x80u >> c)) {
          if (fgVisible) dst[c] = fgc;
        } else if (bgVisible) {
          dst[c] = bgc;
        }
      }
    }
    return;
  }
  // Glyphs that are doubled or cross a screen edge come here, where plot() clips each pixel.
  for (int r = 0; r < gh; ++r) {
    const unsigned bits = rows ? rows[r] : 0;
    for (int c = 0; c < gw; ++c) {
      const bool set = bits & (0x80u >> c);
      if (set ? !fgVisible : !bgVisible) continue;
      const uint8_t col = set ? fg : bg;
      const int px = x + c * size, py = y + r * size;
      if (size == 1) {
        plot(px, py, col);
      } else {
        plot(px, py, col);
        plot(px + 1, py, col);
        plot(px, py + 1, col);
        plot(px + 1, py + 1, col);
      }
    }
  }
}

// Moves the cursor for one character as the kit's text output does; true when the character
// is a glyph to draw at the (new) cursor, which then advances by the glyph's width + 1.
bool layoutChar(unsigned char c, const unsigned char* font, int fontSize, int& x, int& y) {
  const int gw = font[0], gh = font[1];
  const int size = fontSize >= 2 ? 2 : 1;
  const int pitch = gh + 1;  // also at size 2
  if (c == '\n') {
    // A newline returns to column 0, not to the column given to setCursor.
    x = 0;
    y += pitch;
    return false;
  }
  if (c == '\r') return false;
  // A character that would start at or beyond the last glyph position wraps first.
  if (x >= W - gw) {
    // The limit uses the undoubled glyph width: at width 5, x = 214 still draws and x = 215 moves
    // to the next line. A space wraps too. Nothing limits y, so text below the screen is simply
    // clipped.
    x = 0;
    y += pitch;
  }
  if (c == ' ') {
    // A space is narrower: half the glyph width rounded up (3 in font5x7, 2 in font3x5), and
    // one pixel of spacing, which is not doubled at size 2.
    x += (gw + 1) / 2 * size + 1;
    // The space has moved the cursor but paints no cell, so the pixels under it keep their old
    // colour even with a visible background.
    return false;
  }
  return true;
}

void printUnsigned(unsigned long value, int base, bool negative) {
  // Room for the 64 binary digits of a 64-bit value and a sign.
  char digits[72];
  int n = 0;
  if (base < 2 || base > 36) base = 10;
  // Digits come out lowest first and are printed from the back. The body runs at least once, so 0
  // prints as "0".
  do {
    const int d = static_cast<int>(value % base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    value /= base;
  } while (value && n < 70);
  if (negative) digits[n++] = '-';
  while (n) Pokitto::Display::print(digits[--n]);
}

}  // namespace

namespace Pokitto {
namespace Display {

bool persistence = false;
uint8_t fontSize = 1;

void setColor(uint8_t color) { g_color = color; }
void setColor(uint8_t color, uint8_t background) {
  g_color = color;
  g_background = background;
}
void setInvisibleColor(uint16_t color) { g_invisible = color; }
void setFont(const unsigned char* font) { g_font = font ? font : font5x7; }
void setCursor(int16_t x, int16_t y) {
  g_cursorX = x;
  g_cursorY = y;
}
int16_t getCursorX() { return static_cast<int16_t>(g_cursorX); }
int16_t getCursorY() { return static_cast<int16_t>(g_cursorY); }

void print(char ch) {
  // layoutChar may wrap the cursor, so the glyph is placed only after it returns. The advance
  // below is for glyphs alone, as a space has already made its own.
  if (layoutChar(static_cast<unsigned char>(ch), g_font, fontSize, g_cursorX, g_cursorY)) {
    drawGlyph(g_cursorX, g_cursorY, static_cast<unsigned char>(ch));
    g_cursorX += (g_font[0] + 1) * (fontSize >= 2 ? 2 : 1);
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
    // Subtracting in unsigned arithmetic gives the magnitude even for the lowest long, whose
    // negation would overflow.
    printUnsigned(0UL - static_cast<unsigned long>(number), base, true);
  } else {
    // In bases other than 10 a negative number prints as its unsigned bit pattern, without a sign.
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
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 511 characters and still terminated.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  print(text);
}

void fillScreen(uint8_t color) { std::memset(g_buffer, color & 0x0F, sizeof g_buffer); }

void fillRect(int16_t x, int16_t y, int16_t w, int16_t h) { fillBox(x, y, w, h, g_color & 0x0F); }

void drawFastHLine(int16_t x, int16_t y, int16_t w) {
  if (w > 0) hspan(x, x + w - 1, y, g_color & 0x0F);
}

void drawFastVLine(int16_t x, int16_t y, int16_t h) {
  if (h > 0) fillBox(x, y, 1, h, g_color & 0x0F);
}

// Bresenham's line with both end points drawn; equal ends give one pixel. Parts off the screen are
// still walked, with plot() dropping them.
void drawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  const uint8_t c = g_color & 0x0F;
  int x = x0, y = y0;
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x, y, c);
    if (x == x1 && y == y1) break;
    // Both tests below must see the same error value, so it is taken before either changes err;
    // when both hold, the step is diagonal.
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
  // With radius 0 the four edges already meet at the corners.
  if (r == 0) return;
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
  // Row dy = 0 belongs to the middle box, so the caps start at 1. When h equals 2 * r the box has
  // height 0 and the caps alone fill the shape.
  for (int dy = 1; dy <= r; ++dy) {
    hspan(cxL - arc.span[dy], cxR + arc.span[dy], cyT - dy, c);
    hspan(cxL - arc.span[dy], cxR + arc.span[dy], cyB + dy, c);
  }
  fillBox(x, cyT, w, cyB - cyT + 1, c);
}

void fillTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const uint8_t c = g_color & 0x0F;
  int ax = x0, ay = y0, bx = x1, by = y1, cx = x2, cy = y2;
  // Three compare-and-swap steps order the corners by y, so that a is the top, b the middle and c
  // the bottom.
  if (ay > by) std::swap(ax, bx), std::swap(ay, by);
  if (by > cy) std::swap(bx, cx), std::swap(by, cy);
  if (ay > by) std::swap(ax, bx), std::swap(ay, by);
  // All corners share one row. Handling this here also keeps the long edge's height above zero for
  // the division in edgeX.
  if (ay == cy) {
    hspan(std::min({ax, bx, cx}), std::max({ax, bx, cx}), ay, c);
    return;
  }
  // Each row spans from the long edge (a to c) to the short edges (a to b, then b to c).
  auto edgeX = [](int xs, int ys, int xe, int ye, int yy) {
    return xs + (xe - xs) * (yy - ys) / (ye - ys);
  };
  // Rows are clipped before the loop, so a tall triangle costs at most one pass per screen row.
  const int yStart = std::max(ay, 0), yEnd = std::min(cy, H - 1);
  for (int yy = yStart; yy <= yEnd; ++yy) {
    const int xl = edgeX(ax, ay, cx, cy, yy);
    int xs;
    // The choice of edge keeps edgeX from dividing by zero: a flat top takes bx and a flat bottom
    // takes cx. For (0,0), (10,0), (5,5), row 0 therefore spans 0 to 10.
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

// Off-screen positions read as 0, which cannot be told apart from a real pixel of colour 0.
uint8_t getPixel(int16_t x, int16_t y) {
  if (x < 0 || y < 0 || x >= W || y >= H) return 0;
  return g_buffer[y * W + x];
}

void drawBitmap(int16_t x, int16_t y, const uint8_t* bitmap) {
  if (!bitmap) return;
  const int bw = bitmap[0], bh = bitmap[1];
  const uint8_t* px = bitmap + 2;
  // Clips once to the visible bitmap columns c0..c1-1 and rows r0..r1-1, so the loops need no test
  // per pixel. At x = -3 drawing starts with bitmap column 3.
  const int c0 = std::max(0, -x), c1 = std::min(bw, W - x);
  const int r0 = std::max(0, -y), r1 = std::min(bh, H - y);
  if (r0 >= r1 || c0 >= c1) return;
  const uint16_t inv = g_invisible;
  // An even width starts each row on a byte boundary; an odd clip edge would split a pair, so that
  // case takes the slower loop.
  if (bw % 2 == 0 && c0 % 2 == 0 && c1 % 2 == 0) {
    // Even width and whole pixel pairs: one byte gives two pixels.
    for (int r = r0; r < r1; ++r) {
      uint8_t* dst = g_buffer + (y + r) * W + x;
      const uint8_t* src = px + r * bw / 2;
      for (int c = c0; c < c1; c += 2) {
        const uint8_t b = src[c >> 1];
        const uint8_t hi = b >> 4, lo = b & 0x0F;
        if (hi != inv) dst[c] = hi;
        if (lo != inv) dst[c + 1] = lo;
      }
    }
    return;
  }
  for (int r = r0; r < r1; ++r) {
    uint8_t* dst = g_buffer + (y + r) * W + x;
    const int base = r * bw;
    for (int c = c0; c < c1; ++c) {
      // Rows are packed without padding, so with width 5 row 1 starts at pixel 5, the low nibble
      // of byte 2.
      const int i = base + c;
      const uint8_t b = px[i >> 1];
      const uint8_t v = (i & 1) ? (b & 0x0F) : (b >> 4);
      if (v != inv) dst[c] = v;
    }
  }
}

// The entries are copied, so the caller's array need not stay; a null palette keeps the current
// one.
void load565Palette(const uint16_t* palette) {
  if (palette) std::memcpy(g_palette, palette, sizeof g_palette);
}

void update(bool useDirectMode, uint8_t updRectX, uint8_t updRectY, uint8_t updRectW,
            uint8_t updRectH) {
  if (!useDirectMode) {
    HostDevice::pushToLcd(updRectX, updRectY, updRectW, updRectH);
    // The push costs virtual time in proportion to its area: a 110 x 176 rectangle takes half of
    // kPushUs.
    const uint64_t area = static_cast<uint64_t>(std::min<int>(updRectW, W)) *
                          std::min<int>(updRectH, H);
    VirtualTime::advanceUs(HostDevice::kPushUs * area / (W * H));
    HostDevice::lcdPushed();
  }
  // This also runs in direct mode and clears the whole buffer, even when only a rectangle was
  // pushed.
  if (!persistence) std::memset(g_buffer, 0, sizeof g_buffer);
}

}  // namespace Display
}  // namespace Pokitto

namespace HostDevice {

// Restores the drawing state as well as the pixels, so nothing set by an earlier run carries over
// into the next.
void resetDisplay() {
  std::memset(g_buffer, 0, sizeof g_buffer);
  std::memcpy(g_palette, kDefaultPalette, sizeof g_palette);
  g_color = 1;
  g_background = 0;
  g_invisible = 255;
  g_font = font5x7;
  g_cursorX = g_cursorY = 0;
  Pokitto::Display::persistence = false;
  Pokitto::Display::fontSize = 1;
}

// Points at the live buffer, not a copy: later drawing shows through it.
const uint8_t* screenBuffer() { return g_buffer; }
const uint16_t* palette() { return g_palette; }

// Compares the buffer with what print() would have drawn from (x, y), using the same layoutChar so
// wraps and spaces agree. Returns "" on a match, else the first difference. Without persistence it
// has to run before the push, which clears the buffer.
std::string checkText(int x, int y, const std::string& text, uint8_t colour,
                      const unsigned char* font, int fontSize) {
  if (!font) font = font5x7;
  const int gw = font[0], gh = font[1], first = font[2], count = font[3];
  const int size = fontSize >= 2 ? 2 : 1;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!layoutChar(c, font, fontSize, x, y)) continue;
    const unsigned char* rows = (c >= first && c < first + count) ? font + 4 + (c - first) * gh : nullptr;
    for (int r = 0; r < gh * size; ++r) {
      for (int col = 0; col < gw * size; ++col) {
        const int px = x + col, py = y + r;
        // Pixels off the screen are not judged, so text lying wholly outside passes.
        if (px < 0 || py < 0 || px >= W || py >= H) continue;
        const bool set = rows && (rows[r / size] & (0x80u >> (col / size)));
        const uint8_t got = g_buffer[py * W + px];
        // Fails both ways: a glyph pixel in another colour, or a clear pixel that has the text
        // colour.
        if (set != (got == colour)) {
          char text[160];
          std::snprintf(text, sizeof text,
                        "'%c' at (%d, %d): pixel (%d, %d) is colour %d, %s colour %d", ch, x, y,
                        px, py, got, set ? "expected" : "a clear glyph pixel in", colour);
          return text;
        }
      }
    }
    // Must equal the advance in print(char), or later characters would be looked for in the wrong
    // place.
    x += (gw + 1) * size;
  }
  return "";
}

}  // namespace HostDevice
