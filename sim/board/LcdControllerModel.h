// A model of the display controller on the console's bus, as the device's LCD driver sees it
// through its register layer: the GPIO ports (direction, mask, pin latch, set, clear, toggle),
// the bus word latched on each rising edge of WR with RS telling command from data, and the
// controller's registers: index, row and column address, windows, entry mode and the
// 220 x 176 RGB565 picture that pixel data fills.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

class LcdControllerModel {
 public:
  LcdControllerModel();

  // The register layer.
  uint32_t read(uint32_t address);
  void write(uint32_t address, uint32_t value);
  void delayMs(uint32_t ms) { delays_.push_back(ms); }

  const std::vector<uint16_t>& picture() const { return picture_; }
  uint16_t pixel(int x, int y) const { return picture_[y * 220 + x]; }
  uint16_t reg(uint8_t index) const { return regs_[index]; }
  // Bus words latched: commands and data.
  uint64_t commands() const { return commands_; }
  uint64_t dataWords() const { return data_; }
  int resetPulses() const { return resetPulses_; }
  bool readStrobeIdle() const { return (latch_[1] >> 24) & 1; }
  const std::vector<uint32_t>& delays() const { return delays_; }
  // Pixel data that fell outside the screen or came with an unsupported entry mode.
  uint64_t strayPixels() const { return stray_; }

 private:
  void portChanged(int port, uint32_t before);
  void latchWord();
  void pixelData(uint16_t value);

  uint32_t dir_[3] = {};
  uint32_t mask_[3] = {};
  uint32_t latch_[3] = {};
  std::map<uint32_t, uint32_t> other_;
  std::vector<uint16_t> picture_;
  uint16_t regs_[256] = {};
  uint16_t index_ = 0;
  int row_ = 0, col_ = 0;
  uint64_t commands_ = 0, data_ = 0, stray_ = 0;
  int resetPulses_ = 0;
  std::vector<uint32_t> delays_;
};
