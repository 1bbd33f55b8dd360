// A firmware of its own (push-bench.bin) that shows the screen push's cost on the board runner:
// the kit's frame loop pushing buffers of chosen patterns, each for kFramesEach frames, through
// a palette of sixteen distinct colours. tests/board/push_times.py plays it and checks the
// pictures.
#include <cstdint>

#include "platform/Core.h"
#include "platform/Display.h"
#include "platform/kit/ScreenBuffer.h"

namespace {

constexpr int kFramesEach = 8;
constexpr int kPatterns = 4;

// Byte i of the buffer (two pixels, the left one in the high nibble) in each pattern.
uint8_t patternByte(int pattern, int i) {
  const int y = i / ScreenBuffer::kRowBytes, x = i % ScreenBuffer::kRowBytes * 2;
  switch (pattern) {
    case 0:  // one colour: every word the one before
      return 0x55;
    case 1:  // alternating pixels: every pixel a change, every word the same
      return 0x12;
    case 2:  // every pixel a new colour, and no word like the one before
      return static_cast<uint8_t>((x + y) % 16 << 4 | (x + y + 1) % 16);
    default:  // every pair of colours
      return static_cast<uint8_t>(i);
  }
}

void draw(int pattern) {
  for (int i = 0; i < ScreenBuffer::kBytes; ++i)
    ScreenBuffer::g_pixels[i] = patternByte(pattern, i);
}

}  // namespace

int main() {
  Pokitto::Core::begin();
  uint16_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>(0x1111 * i ^ 0x8421 * (i & 5));
  Pokitto::Display::load565Palette(palette);
  Pokitto::Display::persistence = true;
  int drawn = -1;
  for (uint32_t frame = 0;;) {
    if (!Pokitto::Core::update()) continue;
    const int pattern = static_cast<int>(frame++ / kFramesEach % kPatterns);
    if (pattern != drawn) draw(pattern);
    drawn = pattern;
  }
}
