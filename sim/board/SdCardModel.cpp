/*
 * Plays the card's side of an SPI link one byte at a time. A write to the SSP data register runs
 * exchange, whose result waits for the driver's next read. exchange gathers six-byte commands,
 * command queues the answer in out_, and later exchanges drain that queue. After command 24 the
 * incoming bytes form a data block, which finishWrite copies into the image.
 */
#include "sim/board/SdCardModel.h"

#include <algorithm>

#include "platform/device/Board.h"
#include "platform/device/Chip.h"

namespace {
constexpr uint32_t kBlock = 512;
constexpr int kAccessGap = 3;  // 0xFF bytes before a read's data token
}  // namespace

SdCardModel::SdCardModel(Kind kind, std::vector<uint8_t> image)
    : kind_(kind), image_(std::move(image)) {}

uint32_t SdCardModel::read(uint32_t address) {
  if (address == Chip::Ssp::SR) return rx_ ? Chip::Ssp::kReceiveNotEmpty : 0;
  if (address == Chip::Ssp::DR) {
    rx_ = false;
    return rxByte_;
  }
  auto it = registers_.find(address);
  return it == registers_.end() ? 0 : it->second;
}

void SdCardModel::write(uint32_t address, uint32_t value) {
  const uint32_t cs = Board::kSdCs.mask();
  if (address == Chip::Ssp::DR) {
    // The transfer is over at once and only one received byte is kept, so a second write before a
    // read replaces it.
    rxByte_ = exchange(static_cast<uint8_t>(value));
    rx_ = true;
    return;
  }
  if (address == Chip::gpioClr(Board::kSdCs.port) && (value & cs)) {
    selected_ = true;
    return;
  }
  if (address == Chip::gpioSet(Board::kSdCs.port) && (value & cs)) {
    // Deselecting drops a half-sent command and any unread answer, but busyForever_ stays set.
    selected_ = false;
    commandBytes_.clear();
    out_.clear();
    if (write_ != Write::None) write_ = Write::None;  // a write cut off by deselecting
    return;
  }
  registers_[address] = value;
}

void SdCardModel::respond(std::initializer_list<uint8_t> bytes) {
  out_.push_back(0xFF);  // one byte of gap before the response
  for (uint8_t b : bytes) out_.push_back(b);
}

uint8_t SdCardModel::exchange(uint8_t in) {
  ++exchanges_;
  if (kind_ == Kind::None || !selected_) return 0xFF;
  if (write_ == Write::Data) {
    writeData_.push_back(in);
    // 512 data bytes and two CRC bytes, which are not checked.
    if (writeData_.size() == kBlock + 2) finishWrite();
    return 0xFF;
  }
  // While an answer is queued the incoming byte is ignored, so a command or data token sent too
  // early is lost.
  if (!out_.empty()) {
    const uint8_t b = out_.front();
    out_.pop_front();
    return b;
  }
  if (write_ == Write::WaitToken) {
    if (in == 0xFE) {
      write_ = Write::Data;
      writeData_.clear();
    }
    return 0xFF;
  }
  if (busyForever_) return 0x00;
  // A command's first byte starts with the bits 01, as 0x51 does for command 17; this skips the
  // 0xFF filler between commands.
  if (commandBytes_.empty() && (in & 0xC0) != 0x40) return 0xFF;
  commandBytes_.push_back(in);
  if (commandBytes_.size() == 6) {
    command();
    commandBytes_.clear();
  }
  return 0xFF;
}

void SdCardModel::finishWrite() {
  write_ = Write::None;
  if (fault_ == Fault::WriteRejected) {
    out_.push_back(0x0D);  // write error
    return;
  }
  // The block was checked against the image size when command 24 arrived. The two CRC bytes are
  // left out of the copy.
  std::copy(writeData_.begin(), writeData_.begin() + kBlock, image_.begin() + writeBlock_ * kBlock);
  out_.push_back(0x05);  // accepted
  if (fault_ == Fault::BusyForever) {
    busyForever_ = true;
    return;
  }
  for (int i = 0; i < 20; ++i) out_.push_back(0x00);  // programming
}

void SdCardModel::command() {
  const int index = commandBytes_[0] & 0x3F;
  // The argument arrives with its highest byte first: 00 00 02 00 is 512.
  const uint32_t arg = uint32_t(commandBytes_[1]) << 24 | uint32_t(commandBytes_[2]) << 16 |
                       uint32_t(commandBytes_[3]) << 8 | commandBytes_[4];
  const uint8_t crc = commandBytes_[5];
  commands_.push_back(index);
  prescales_.push_back(registers_[Chip::Ssp::CPSR]);
  // The prefix from command 55 holds for one command only, so it is cleared here whatever follows.
  const bool app = appCommand_;
  appCommand_ = false;
  const bool sdhc = kind_ == Kind::HighCapacity;
  switch (index) {
    case 0:
      if (crc != 0x95) return respond({0x09});  // CRC error (the card checks it in idle)
      idle_ = true;
      return respond({0x01});
    case 8:
      if (kind_ == Kind::Version1) return respond({0x05});  // illegal command
      if (crc != 0x87) return respond({0x09});
      // Echoes the voltage range and the check pattern: argument 0x1AA ends the answer with 0x01
      // 0xAA.
      return respond(
          {r1(), 0x00, 0x00, static_cast<uint8_t>((arg >> 8) & 0x0F), static_cast<uint8_t>(arg)});
    case 55:
      appCommand_ = true;
      return respond({r1()});
    case 41:
      if (!app) return respond({0x05});
      // A high capacity card stays idle until the host announces support for such cards in bit 30.
      if (fault_ == Fault::NeverReady || (sdhc && !(arg & 0x40000000u))) return respond({0x01});
      if (startRounds_ > 0) {
        --startRounds_;
        return respond({0x01});
      }
      idle_ = false;
      return respond({0x00});
    case 58:
      if (kind_ == Kind::Version1) return respond({0x05});
      // In the byte after the status, 0x80 means powered up and 0x40 high capacity.
      return respond({r1(),
                      static_cast<uint8_t>(idle_  ? 0x00
                                           : sdhc ? 0xC0
                                                  : 0x80),
                      0xFF, 0x80, 0x00});
    case 16:
      if (idle_) return respond({0x05});
      if (arg != kBlock) return respond({0x40});  // parameter error
      blockLength512_ = true;
      return respond({0x00});
    case 17:
    case 24: {
      if (idle_ || (!sdhc && !blockLength512_)) return respond({0x05});
      if (!sdhc && arg % kBlock) return respond({0x20});  // address error
      // High capacity cards are addressed by block, the others by byte: argument 1024 is block
      // 1024 on the former and block 2 on the latter.
      const uint32_t block = sdhc ? arg : arg / kBlock;
      if (uint64_t(block + 1) * kBlock > image_.size()) return respond({0x40});  // out of range
      if (index == 24) {
        respond({0x00});
        write_ = Write::WaitToken;
        writeBlock_ = block;
        return;
      }
      respond({0x00});
      if (fault_ == Fault::NoReadToken) return;
      for (int i = 0; i < kAccessGap; ++i) out_.push_back(0xFF);
      if (fault_ == Fault::ReadErrorToken) {
        out_.push_back(0x08);  // error token: out of range
        return;
      }
      out_.push_back(0xFE);
      for (uint32_t i = 0; i < kBlock; ++i) out_.push_back(image_[block * kBlock + i]);
      out_.push_back(0x12);  // CRC, not checked
      out_.push_back(0x34);
      return;
    }
    default:
      return respond({static_cast<uint8_t>(r1() | 0x04)});
  }
}
