/*
 * Turns register writes into display state. write updates a port's latch and hands the earlier
 * value to portChanged, which looks for edges on port 1: a low reset clears the controller's
 * registers, and a rising WR latches the bus word. latchWord takes that word as a register index
 * or as data, and pixelData stores a pixel and moves the cursor through the window.
 */
#include "sim/board/LcdControllerModel.h"

#include "platform/device/Board.h"
#include "platform/device/Chip.h"
#include "platform/device/LcdDriver.h"

namespace {
constexpr int kW = Lcd::kWidth;
constexpr int kH = Lcd::kHeight;
constexpr uint16_t kEntryModeAm = 1u << 3;  // advance along the column address first
}  // namespace

LcdControllerModel::LcdControllerModel() : picture_(kW * kH, 0) {
  // Both lines start high, so the first time reset is driven low counts as a pulse.
  latch_[1] = Board::kLcdWr.mask() | Board::kLcdReset.mask();
}

uint32_t LcdControllerModel::read(uint32_t address) {
  for (int p = 0; p < 3; ++p) {
    if (address == Chip::gpioDir(p)) return dir_[p];
    if (address == Chip::gpioMask(p)) return mask_[p];
    if (address == Chip::gpioPin(p)) return latch_[p];
    if (address == Chip::gpioMpin(p)) return latch_[p] & ~mask_[p];
  }
  auto it = other_.find(address);
  return it == other_.end() ? 0 : it->second;
}

void LcdControllerModel::write(uint32_t address, uint32_t value) {
  for (int p = 0; p < 3; ++p) {
    const uint32_t before = latch_[p];
    if (address == Chip::gpioDir(p)) {
      dir_[p] = value;
      return;
    }
    if (address == Chip::gpioMask(p)) {
      mask_[p] = value;
      return;
    }
    // MPIN changes only the pins whose mask bit is 0: latch 0xAB, mask 0xF0 and value 0xCD give
    // 0xA0 | 0x0D = 0xAD.
    if (address == Chip::gpioPin(p))
      latch_[p] = value;
    else if (address == Chip::gpioMpin(p))
      latch_[p] = (latch_[p] & mask_[p]) | (value & ~mask_[p]);
    else if (address == Chip::gpioSet(p))
      latch_[p] |= value;
    else if (address == Chip::gpioClr(p))
      latch_[p] &= ~value;
    else if (address == Chip::gpioNot(p))
      latch_[p] ^= value;
    else
      continue;
    portChanged(p, before);
    return;
  }
  other_[address] = value;
}

void LcdControllerModel::portChanged(int port, uint32_t before) {
  if (port != 1) return;
  const uint32_t now = latch_[1];
  const uint32_t reset = Board::kLcdReset.mask(), wr = Board::kLcdWr.mask();
  if ((before & reset) && !(now & reset)) ++resetPulses_;
  if (!(now & reset)) {
    for (auto& r : regs_) r = 0;
    index_ = 0;
    return;
  }
  // Only driven pins count: WR must be an output.
  if (!(before & wr) && (now & wr) && (dir_[1] & wr)) latchWord();
}

void LcdControllerModel::latchWord() {
  const uint16_t word = static_cast<uint16_t>(latch_[Board::kLcdDataPort] >> Board::kLcdDataShift);
  const bool data = latch_[Board::kLcdRs.port] & Board::kLcdRs.mask();
  if (!data) {
    ++commands_;
    index_ = word;
    return;
  }
  ++data_;
  if (index_ == Lcd::kPixelData) {
    pixelData(word);
    return;
  }
  regs_[index_ & 0xFF] = word;
  if (index_ == Lcd::kRowAddress) row_ = word;
  if (index_ == Lcd::kColumnAddress) col_ = word;
}

void LcdControllerModel::pixelData(uint16_t value) {
  // A pixel that can't be stored is only counted; the cursor still moves, so later pixels keep
  // their places.
  if (!(regs_[0x03] & kEntryModeAm) || row_ >= kH || col_ >= kW) {
    ++stray_;
  } else {
    picture_[row_ * kW + col_] = value;
  }
  const int rowStart = regs_[Lcd::kRowWindowStart], rowEnd = regs_[Lcd::kRowWindowEnd];
  const int colStart = regs_[Lcd::kColumnWindowStart], colEnd = regs_[Lcd::kColumnWindowEnd];
  // With a column window of 10 to 12 the cursor goes 10, 11, 12, then back to 10 one row down;
  // after the last row it returns to the first.
  if (++col_ > colEnd) {
    col_ = colStart;
    if (++row_ > rowEnd) row_ = rowStart;
  }
}
