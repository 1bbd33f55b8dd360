// The SD card in SPI mode on SSP0, chip select P0.7: initialisation (CMD0, CMD8, ACMD41,
// CMD58, CMD16), single-block reads (CMD17) and writes (CMD24). Every wait is bounded by a
// count of bytes exchanged, so a card that stops answering ends the operation with a failure.
// A template over the register layer (Mmio on the device, a card model in tests).
#pragma once
#include <cstdint>

#include "platform/device/Board.h"
#include "platform/device/Chip.h"

namespace Sd {
enum Type : int { kNone = 0, kMmc = 1, kSd = 2, kSdhc = 3, kUnknown = 4 };
constexpr uint32_t kBlock = 512;
// Bounds of the waits, in bytes exchanged.
constexpr int kResponseBytes = 10;       // for R1 after a command
constexpr int kReadyBytes = 50000;       // for the card to release the bus before a command
constexpr int kReadTokenBytes = 100000;  // for the data token of a read (about 100 ms fast)
constexpr int kWriteBusyBytes = 600000;  // for the end of programming (about 250 ms fast)
constexpr int kInitTries = 4000;         // ACMD41 rounds while the card starts (about 1 s slow)
constexpr int kIdleTries = 10;           // CMD0 rounds
// SSP0 clock prescale: 48 MHz / 120 = 400 kHz while starting, 48 MHz / 2 = 24 MHz after.
constexpr uint32_t kSlowPrescale = 120;
constexpr uint32_t kFastPrescale = 2;
constexpr uint8_t kStartBlock = 0xFE;
}  // namespace Sd

template <class Bus>
class SdCard {
 public:
  constexpr explicit SdCard(Bus& bus) : bus_(bus) {}

  // Starts the card; its type (kSd, kSdhc), or kUnknown when no card answers as expected.
  int begin() {
    type_ = Sd::kUnknown;
    setUpSpi();
    deselect();
    for (int i = 0; i < 10; ++i) exchange(0xFF);  // 80 clocks with CS high
    uint8_t r = 0xFF;
    for (int i = 0; i < Sd::kIdleTries && r != 0x01; ++i) r = command(0, 0, 0x95, false);
    if (r != 0x01) return finish(Sd::kUnknown);
    bool v2 = false;
    r = command(8, 0x1AA, 0x87, true);
    if (r == 0x01) {
      uint8_t echo[4];
      for (uint8_t& b : echo) b = exchange(0xFF);
      if ((echo[2] & 0x0F) != 0x01 || echo[3] != 0xAA) return finish(Sd::kUnknown);
      v2 = true;
    } else if (!(r & 0x04)) {  // anything but "illegal command"
      return finish(Sd::kUnknown);
    }
    deselect();
    r = 0xFF;
    for (int i = 0; i < Sd::kInitTries && r != 0x00; ++i) {
      r = command(55, 0, 0x65, false);
      if (r > 0x01) break;
      r = command(41, v2 ? 0x40000000u : 0u, 0x77, false);
      if (r > 0x01) break;
    }
    if (r != 0x00) return finish(Sd::kUnknown);
    int type = Sd::kSd;
    if (v2) {
      if (command(58, 0, 0xFD, true) != 0x00) return finish(Sd::kUnknown);
      uint8_t ocr[4];
      for (uint8_t& b : ocr) b = exchange(0xFF);
      if (ocr[0] & 0x40) type = Sd::kSdhc;
      deselect();
    }
    if (type == Sd::kSd && command(16, Sd::kBlock, 0x15, false) != 0x00)
      return finish(Sd::kUnknown);
    bus_.write(Chip::Ssp::CPSR, Sd::kFastPrescale);
    return finish(type);
  }

  int type() const { return type_; }

  bool readBlock(uint32_t block, uint8_t* out) {
    if (!usable()) return false;
    if (command(17, address(block), 0xFF, true) != 0x00) return fail();
    uint8_t token = 0xFF;
    for (int i = 0; i < Sd::kReadTokenBytes && token == 0xFF; ++i) token = exchange(0xFF);
    if (token != Sd::kStartBlock) return fail();
    for (uint32_t i = 0; i < Sd::kBlock; ++i) out[i] = exchange(0xFF);
    exchange(0xFF);  // CRC, not checked
    exchange(0xFF);
    deselect();
    return true;
  }

  bool writeBlock(uint32_t block, const uint8_t* data) {
    if (!usable()) return false;
    if (command(24, address(block), 0xFF, true) != 0x00) return fail();
    exchange(0xFF);
    exchange(Sd::kStartBlock);
    for (uint32_t i = 0; i < Sd::kBlock; ++i) exchange(data[i]);
    exchange(0xFF);
    exchange(0xFF);
    const uint8_t response = exchange(0xFF);
    if ((response & 0x1F) != 0x05) return fail();
    if (!waitReady(Sd::kWriteBusyBytes)) return fail();
    deselect();
    return true;
  }

 private:
  bool usable() const { return type_ == Sd::kSd || type_ == Sd::kSdhc; }
  uint32_t address(uint32_t block) const { return type_ == Sd::kSdhc ? block : block * Sd::kBlock; }

  void setUpSpi() {
    using namespace Chip;
    bus_.write(Syscon::SYSAHBCLKCTRL,
               bus_.read(Syscon::SYSAHBCLKCTRL) | kClockSsp0 | kClockIocon | kClockGpio);
    bus_.write(Syscon::SSP0CLKDIV, 1);
    bus_.write(Syscon::PRESETCTRL, bus_.read(Syscon::PRESETCTRL) | Syscon::kSsp0Reset);
    for (const auto& pin : Board::kSdSpiPins) bus_.write(IOCON + pin.offset, pin.function);
    bus_.write(gpioDir(Board::kSdCs.port),
               bus_.read(gpioDir(Board::kSdCs.port)) | Board::kSdCs.mask());
    bus_.write(Ssp::CR1, 0);
    bus_.write(Ssp::CR0, Ssp::k8BitFrames);
    bus_.write(Ssp::CPSR, Sd::kSlowPrescale);
    bus_.write(Ssp::CR1, Ssp::kEnable);
  }

  uint8_t exchange(uint8_t out) {
    bus_.write(Chip::Ssp::DR, out);
    for (int i = 0; i < 1000; ++i) {
      if (bus_.read(Chip::Ssp::SR) & Chip::Ssp::kReceiveNotEmpty) {
        return static_cast<uint8_t>(bus_.read(Chip::Ssp::DR));
      }
    }
    return 0xFF;  // the controller never delivered: reads as an idle line
  }

  void select() { bus_.write(Chip::gpioClr(Board::kSdCs.port), Board::kSdCs.mask()); }
  void deselect() {
    bus_.write(Chip::gpioSet(Board::kSdCs.port), Board::kSdCs.mask());
    exchange(0xFF);  // the card releases MISO on the next clocks
  }

  bool waitReady(int bytes) {
    for (int i = 0; i < bytes; ++i) {
      if (exchange(0xFF) == 0xFF) return true;
    }
    return false;
  }

  // Sends a command with CS low; its R1 (0xFF when no answer). keep: CS stays low for the
  // data or the rest of the response that follows.
  uint8_t command(uint8_t index, uint32_t argument, uint8_t crc, bool keep) {
    select();
    if (index != 0 && !waitReady(Sd::kReadyBytes)) {
      deselect();
      return 0xFF;
    }
    exchange(static_cast<uint8_t>(0x40 | index));
    exchange(static_cast<uint8_t>(argument >> 24));
    exchange(static_cast<uint8_t>(argument >> 16));
    exchange(static_cast<uint8_t>(argument >> 8));
    exchange(static_cast<uint8_t>(argument));
    exchange(crc);
    uint8_t r = 0xFF;
    for (int i = 0; i < Sd::kResponseBytes && (r & 0x80); ++i) r = exchange(0xFF);
    if (!keep || (r & 0x80)) deselect();
    return r;
  }

  bool fail() {
    deselect();
    return false;
  }
  int finish(int type) {
    deselect();
    type_ = type;
    return type;
  }

  Bus& bus_;
  int type_ = Sd::kNone;
};
