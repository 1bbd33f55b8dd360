// The push of the screen buffer (platform/kit/ScreenBuffer.h) to the simulated LCD, and the
// host's views of the buffer.
#include "platform/Display.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Fonts.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "platform/kit/ScreenBuffer.h"

namespace {

constexpr int kW = HostDevice::kWidth;
constexpr int kH = HostDevice::kHeight;

uint8_t g_unpacked[kW * kH];  // screenBuffer()'s copy

}  // namespace

namespace Pokitto {
namespace Display {

// Direct mode skips the push, its virtual time and the hook, but the buffer is still cleared below
// unless persistence is set.
void update(bool useDirectMode, uint8_t updRectX, uint8_t updRectY, uint8_t updRectW,
            uint8_t updRectH) {
  if (!useDirectMode) {
    HostDevice::pushToLcd(updRectX, updRectY, updRectW, updRectH);
    const uint64_t area =
        static_cast<uint64_t>(std::min<int>(updRectW, kW)) * std::min<int>(updRectH, kH);
    // Multiplying before dividing keeps the fraction: a 110 x 88 rectangle is 9680 of 38720 pixels
    // and costs 5000 us. Time advances before the hook runs, so the hook sees the clock after the
    // push.
    VirtualTime::advanceUs(HostDevice::kPushUs * area / (kW * kH));
    HostDevice::lcdPushed();
  }
  if (!persistence) ScreenBuffer::clear();
}

}  // namespace Display
}  // namespace Pokitto

namespace HostDevice {

void resetDisplay() { ScreenBuffer::reset(); }

// Every call refills and returns the same static array, so an earlier result changes with it.
const uint8_t* screenBuffer() {
  const uint8_t* packed = ScreenBuffer::pixels();
  for (int i = 0; i < ScreenBuffer::kBytes; ++i) {
    // The high nibble is the left pixel of each pair.
    g_unpacked[2 * i] = packed[i] >> 4;
    g_unpacked[2 * i + 1] = packed[i] & 0x0F;
  }
  return g_unpacked;
}

const uint16_t* palette() { return ScreenBuffer::palette(); }

std::string checkText(int x, int y, const std::string& text, uint8_t colour,
                      const unsigned char* font, int fontSize) {
  if (!font) font = font5x7;
  // A font starts with four header bytes; the glyphs follow, gh bytes each, one byte per row with
  // the leftmost pixel in bit 7.
  const int gw = font[0], gh = font[1], first = font[2], count = font[3];
  const int size = fontSize >= 2 ? 2 : 1;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!ScreenBuffer::layoutChar(c, font, fontSize, x, y)) continue;
    // A character the font lacks has no rows, so its whole cell must be free of colour.
    const unsigned char* rows =
        (c >= first && c < first + count) ? font + 4 + (c - first) * gh : nullptr;
    for (int r = 0; r < gh * size; ++r) {
      for (int col = 0; col < gw * size; ++col) {
        const int px = x + col, py = y + r;
        if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
        // At size 2 each glyph pixel covers 2 x 2 screen pixels: col 5 tests glyph column 2, mask
        // 0x20.
        const bool set = rows && (rows[r / size] & (0x80u >> (col / size)));
        const uint8_t got =
            Pokitto::Display::getPixel(static_cast<int16_t>(px), static_cast<int16_t>(py));
        // A clear pixel may hold any value except colour, so the background does not matter.
        if (set != (got == colour)) {
          char text[160];
          std::snprintf(text, sizeof text,
                        "'%c' at (%d, %d): pixel (%d, %d) is colour %d, %s colour %d", ch, x, y, px,
                        py, got, set ? "expected" : "a clear glyph pixel in", colour);
          return text;
        }
      }
    }
    x += ScreenBuffer::glyphAdvance(font, fontSize);
  }
  return "";
}

}  // namespace HostDevice
