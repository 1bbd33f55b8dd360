// A 4 KB EEPROM image: the cookie store games save into (key table, block table, data
// blocks, first-fit allocation) and the device settings bytes.
#pragma once
#include <string>

#include "Bytes.h"

namespace samplecard {

class EepromImage {
 public:
  static constexpr size_t kSize = 4096;
  static constexpr int kSlots = 48;
  static constexpr int kBlocks = 112;
  static constexpr int kBlockSize = 32;
  static constexpr uint16_t kBlockTable = 384;
  static constexpr uint16_t kData = 496;
  // The device settings bytes.
  static constexpr uint16_t kVolume = 4000;
  static constexpr uint16_t kLoaderWait = 4002;
  static constexpr uint16_t kVolumeWait = 4003;
  static constexpr uint16_t kTimeFormat = 4004;
  static constexpr uint16_t kDateFormat = 4007;

  EepromImage() : bytes_(kSize, 0) {}

  // Saves a cookie as a game does: the key (cut to 8 characters, blank-padded) in the first
  // free slot, or its own slot when it exists, with as many blocks as the data needs, taken
  // lowest free number first (an existing cookie keeps its blocks and gets more if it grew).
  // False when there is no free slot or not enough free blocks.
  bool saveCookie(const std::string& key, const Bytes& data);
  // A cookie backup file (.pck): the 8 key bytes, the number of blocks N (32-bit), then the
  // cookie's N blocks in ascending block number. Empty when there is no such cookie.
  Bytes backup(const std::string& key) const;
  void set(uint16_t address, uint8_t value) { bytes_.at(address) = value; }
  uint8_t get(uint16_t address) const { return bytes_.at(address); }
  const Bytes& bytes() const { return bytes_; }

  static std::string paddedKey(const std::string& key);

 private:
  int findSlot(const std::string& padded) const;
  int ownedBlocks(int slot) const;
  Bytes bytes_;
};

}  // namespace samplecard
