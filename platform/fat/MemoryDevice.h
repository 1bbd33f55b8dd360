// A card held in memory (tests and the fuzzer). A trailing partial sector is not part of it.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/fat/BlockDevice.h"

class MemoryDevice : public BlockDevice {
 public:
  explicit MemoryDevice(std::vector<uint8_t> bytes);
  MemoryDevice(const uint8_t* data, size_t size);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 protected:
  bool readRaw(uint64_t sector, uint8_t* out) override;
  bool writeRaw(uint64_t sector, const uint8_t* data) override;

 private:
  std::vector<uint8_t> bytes_;
};
