// The display controller on its 16-bit parallel bus (RS on P0.2, WR on P1.12, data on
// P2.3..P2.18 written through MASK2/MPIN2). Registers: 0x20 row address, 0x21 column
// address, 0x22 pixel data, 0x36/0x37 row window end/start, 0x38/0x39 column window
// end/start. A template over the register layer (Mmio on the device, a model in tests).
#pragma once
#include <cstdint>
#include <type_traits>

#include "platform/device/Board.h"
#include "platform/device/Chip.h"
#include "platform/device/DeviceKit.h"
#include "platform/device/Mmio.h"

namespace Lcd {
constexpr int kWidth = 220;
constexpr int kHeight = 176;
constexpr uint16_t kRowAddress = 0x20;
constexpr uint16_t kColumnAddress = 0x21;
constexpr uint16_t kPixelData = 0x22;
constexpr uint16_t kRowWindowEnd = 0x36;
constexpr uint16_t kRowWindowStart = 0x37;
constexpr uint16_t kColumnWindowEnd = 0x38;
constexpr uint16_t kColumnWindowStart = 0x39;
// Pixels per turn of the screen push's inner loop (one word of the buffer).
constexpr int kPushPixelsPerTurn = 8;
}  // namespace Lcd

// The palette's table for the screen push is made for speed where the compiler takes an
// optimisation level per function (GCC, which builds the firmware); the host's driver tests
// may use one that does not.
#if __has_attribute(optimize)
#define LCD_PUSH_SPEED __attribute__((optimize("O2")))
#else
#define LCD_PUSH_SPEED
#endif

template <class Bus>
class LcdDriver {
 public:
  constexpr explicit LcdDriver(Bus& bus) : bus_(bus) {}

  // Pins as outputs, a reset pulse and the panel's initialisation.
  void begin() {
    using Board::kLcdRs, Board::kLcdWr, Board::kLcdRd, Board::kLcdReset;
    bus_.write(Chip::gpioMask(Board::kLcdDataPort), ~Board::kLcdDataMask);
    setOutput(Board::kLcdDataPort, Board::kLcdDataMask);
    setOutput(kLcdRs.port, kLcdRs.mask());
    setOutput(kLcdWr.port, kLcdWr.mask());
    setOutput(kLcdRd.port, kLcdRd.mask());
    setOutput(kLcdReset.port, kLcdReset.mask());
    bus_.write(Chip::gpioSet(kLcdWr.port), kLcdWr.mask());
    bus_.write(Chip::gpioSet(kLcdRd.port), kLcdRd.mask());
    bus_.write(Chip::gpioClr(kLcdReset.port), kLcdReset.mask());
    bus_.delayMs(Board::kLcdPowerSettleMs);
    bus_.write(Chip::gpioSet(kLcdReset.port), kLcdReset.mask());
    bus_.delayMs(Board::kLcdPowerSettleMs);
    for (const auto& rv : Board::kLcdInit) writeRegister(rv.reg, rv.value);
    setWindow(0, 0, Lcd::kHeight - 1, Lcd::kWidth - 1);
  }

  void command(uint16_t reg) {
    bus_.write(Chip::gpioClr(Board::kLcdRs.port), Board::kLcdRs.mask());
    word(reg);
    bus_.write(Chip::gpioSet(Board::kLcdRs.port), Board::kLcdRs.mask());
  }
  // One data word (RS is high between commands).
  void data(uint16_t value) { word(value); }
  void writeRegister(uint16_t reg, uint16_t value) {
    command(reg);
    data(value);
  }

  // Rows y1..y2, columns x1..x2 (clipped to the screen, swapped when reversed); the write
  // position goes to the window's top-left and pixel data starts.
  void setWindow(uint8_t y1, uint8_t x1, uint8_t y2, uint8_t x2) {
    uint8_t r1 = clampRow(y1), r2 = clampRow(y2), c1 = clampColumn(x1), c2 = clampColumn(x2);
    if (r2 < r1) swap(r1, r2);
    if (c2 < c1) swap(c1, c2);
    writeRegister(Lcd::kRowWindowEnd, r2);
    writeRegister(Lcd::kRowWindowStart, r1);
    writeRegister(Lcd::kColumnWindowEnd, c2);
    writeRegister(Lcd::kColumnWindowStart, c1);
    setPoint(c1, r1);
  }

  // The write position at column x, row y (clamped to the screen), then pixel data.
  void setPoint(int16_t x, int16_t y) {
    writeRegister(Lcd::kRowAddress, clampRow(y));
    writeRegister(Lcd::kColumnAddress, clampColumn(x));
    command(Lcd::kPixelData);
  }

  void fill(uint16_t colour) {
    setWindow(0, 0, Lcd::kHeight - 1, Lcd::kWidth - 1);
    const uint32_t value = static_cast<uint32_t>(colour) << Board::kLcdDataShift;
    bus_.write(Chip::gpioMpin(Board::kLcdDataPort), value);
    for (int i = 0; i < Lcd::kWidth * Lcd::kHeight; ++i) strobe();
  }

  // The 4-bit buffer (two pixels a byte, the left one in the high nibble, rows of 110 bytes)
  // through the palette into the rectangle x, y, w, h of the screen.
  void push(const uint8_t* buffer, const uint16_t* palette, int x, int y, int w, int h) {
    const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int x1 = x + w > Lcd::kWidth ? Lcd::kWidth : x + w;
    const int y1 = y + h > Lcd::kHeight ? Lcd::kHeight : y + h;
    if (x0 >= x1 || y0 >= y1) return;
    uint32_t pairs[256];
    fillPairs(palette, pairs);
    setWindow(static_cast<uint8_t>(y0), static_cast<uint8_t>(x0), static_cast<uint8_t>(y1 - 1),
              static_cast<uint8_t>(x1 - 1));
    if (x0 == 0 && x1 == Lcd::kWidth) {
      // Whole rows: the bytes up to the first whole word of the buffer and after the last one
      // go one at a time, the words between them eight pixels at a time.
      const uint8_t* src = buffer + y0 * (Lcd::kWidth / 2);
      int bytes = (y1 - y0) * (Lcd::kWidth / 2);
      const int head = static_cast<int>((4 - (reinterpret_cast<uintptr_t>(src) & 3)) & 3);
      const int n = head < bytes ? head : bytes;
      pushBytes(src, n, pairs);
      src += n;
      bytes -= n;
      pushWords(src, bytes / 4, pairs);
      pushBytes(src + (bytes & ~3), bytes & 3, pairs);
      return;
    }
    for (int row = y0; row < y1; ++row) {
      const uint8_t* line = buffer + row * (Lcd::kWidth / 2);
      for (int col = x0; col < x1; ++col) {
        const uint32_t pair = pairs[line[col >> 1]];
        pixel((col & 1) ? rotate16(pair) : pair);
      }
    }
  }

 private:
  // For each buffer byte its two pixels' bus words in one word: the left pixel's colour where
  // the data pins are, the right one's in the other 16 bits, so that the word rotated by 16
  // bits puts it there. The data port's mask keeps the other bits off the pins.
  LCD_PUSH_SPEED static void fillPairs(const uint16_t* palette, uint32_t* pairs) {
    uint32_t rights[16];
    for (int i = 0; i < 16; ++i)
      rights[i] = rotate16(static_cast<uint32_t>(palette[i]) << Board::kLcdDataShift);
    for (int i = 0; i < 16; ++i) {
      const uint32_t left = static_cast<uint32_t>(palette[i]) << Board::kLcdDataShift;
      for (int j = 0; j < 16; ++j) pairs[i * 16 + j] = left | rights[j];
    }
  }

  // The screen push's inner loop, one word of the buffer (eight pixels, src 4-byte aligned) a
  // turn. The data pins keep their value between strobes, so a word of eight equal pixels
  // takes one bus word written and eight strobes, and each word after it that is the same
  // only the strobes. Any other word takes its four bytes' pairs and writes each pixel's
  // bus word. The device runs it in assembly (Lcd.cpp), with the same paths.
  void pushWords(const uint8_t* src, int count, const uint32_t* pairs) {
    if (count <= 0) return;
    // Words read through this may alias the byte buffer they lie in.
    using Word = uint32_t __attribute__((may_alias, aligned(4)));
    const Word* at = reinterpret_cast<const Word*>(src);
    if constexpr (std::is_same_v<Bus, Mmio>) {
      DeviceKit::lcdPushWords(at, at + count, pairs);
    } else {
      const uint32_t mpin = Chip::gpioMpin(Board::kLcdDataPort);
      const Word* const end = at + count;
      uint32_t w = *at++;
      for (;;) {
        if (((w ^ (w << 4)) >> 4) == 0) {  // eight equal pixels
          bus_.write(mpin, pairs[w & 0xFF]);
          uint32_t next = w;
          while (next == w) {
            for (int i = 0; i < Lcd::kPushPixelsPerTurn; ++i) strobe();
            if (at == end) return;
            next = *at++;
          }
          w = next;
          continue;
        }
        // The first byte is the word's low one.
        for (int shift = 0; shift < 32; shift += 8) {
          const uint32_t pair = pairs[(w >> shift) & 0xFF];
          pixel(pair);
          pixel(rotate16(pair));
        }
        if (at == end) return;
        w = *at++;
      }
    }
  }

  // One buffer byte, two bus words, at a time.
  __attribute__((noinline)) void pushBytes(const uint8_t* src, int bytes, const uint32_t* pairs) {
    for (int n = bytes; n > 0; --n) {
      const uint32_t pair = pairs[*src++];
      pixel(pair);
      pixel(rotate16(pair));
    }
  }

  static constexpr uint32_t rotate16(uint32_t v) { return v >> 16 | v << 16; }
  void pixel(uint32_t shifted) {
    bus_.write(Chip::gpioMpin(Board::kLcdDataPort), shifted);
    strobe();
  }
  void word(uint16_t value) { pixel(static_cast<uint32_t>(value) << Board::kLcdDataShift); }
  void strobe() {
    bus_.write(Chip::gpioClr(Board::kLcdWr.port), Board::kLcdWr.mask());
    bus_.write(Chip::gpioSet(Board::kLcdWr.port), Board::kLcdWr.mask());
  }
  void setOutput(int port, uint32_t mask) {
    bus_.write(Chip::gpioDir(port), bus_.read(Chip::gpioDir(port)) | mask);
  }
  static uint8_t clampRow(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v >= Lcd::kHeight ? Lcd::kHeight - 1 : v);
  }
  static uint8_t clampColumn(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v >= Lcd::kWidth ? Lcd::kWidth - 1 : v);
  }
  static void swap(uint8_t& a, uint8_t& b) {
    const uint8_t t = a;
    a = b;
    b = t;
  }

  Bus& bus_;
};
