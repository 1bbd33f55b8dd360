// A firmware of its own (push-bench.bin) that times the screen push: the kit's frame loop
// pushing buffers of chosen patterns, each for kFramesEach frames, through a palette of sixteen
// distinct colours. The first push of each pattern is timed by SysTick in core cycles, with
// interrupts off, and reported on UART0 as "push PATTERN CYCLES", so the same image tells the
// time on the board runner (tests/board/push_times.py, which also checks the pictures) and on
// a console.
#include <cstdint>

#include "platform/Core.h"
#include "platform/Display.h"
#include "platform/device/Chip.h"
#include "platform/device/DeviceKit.h"
#include "platform/device/Mmio.h"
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

// SysTick counting down the core's cycles from its 24-bit top, over and over.
void counterBegin() {
  Mmio::write(Chip::SYST_RVR, 0xFFFFFF);
  Mmio::write(Chip::SYST_CVR, 0);
  Mmio::write(Chip::SYST_CSR, 5);  // on, the core's clock, no interrupt
}

// The whole screen pushed, and the cycles it took.
uint32_t timedPush() {
  DeviceKit::interruptsOff();
  const uint32_t before = Mmio::read(Chip::SYST_CVR);
  DeviceKit::lcdPush(ScreenBuffer::pixels(), ScreenBuffer::palette(), 0, 0, Pokitto::Display::width,
                     Pokitto::Display::height);
  const uint32_t after = Mmio::read(Chip::SYST_CVR);
  DeviceKit::interruptsOn();
  return (before - after) & 0xFFFFFF;
}

void report(int pattern, uint32_t cycles) {
  char line[32] = "push ";
  char* at = line + 5;
  *at++ = static_cast<char>('0' + pattern);
  *at++ = ' ';
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + cycles % 10);
    cycles /= 10;
  } while (cycles);
  while (n) *at++ = digits[--n];
  *at++ = '\r';
  *at++ = '\n';
  *at = 0;
  DeviceKit::uartText(line);
}

}  // namespace

int main() {
  Pokitto::Core::begin();
  DeviceKit::uartBegin();
  counterBegin();
  uint16_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>(0x1111 * i ^ 0x8421 * (i & 5));
  Pokitto::Display::load565Palette(palette);
  int drawn = -1;
  bool reported[kPatterns] = {};
  for (uint32_t frame = 0;;) {
    // Frames in direct mode: the frame loop does not push, the bench does.
    if (!Pokitto::Core::update(true)) continue;
    const int pattern = static_cast<int>(frame++ / kFramesEach % kPatterns);
    if (pattern != drawn) draw(pattern);
    drawn = pattern;
    const uint32_t cycles = timedPush();
    if (!reported[pattern]) report(pattern, cycles);
    reported[pattern] = true;
  }
}
