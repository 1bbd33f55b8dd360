// The card layer's block device over the SD card driver. The card's size is not asked (its
// registers are not read): every sector number the card layer asks for is passed on, and
// the card itself refuses those past its end.
#pragma once
#include <cstdint>

#include "platform/device/SdCard.h"
#include "platform/fat/BlockDevice.h"

template <class Bus>
class SdBlockDevice : public BlockDevice {
 public:
  explicit SdBlockDevice(SdCard<Bus>& card) : card_(card) {}

  // Starts the card; its type (Sd::kSd, Sd::kSdhc or Sd::kUnknown).
  int begin() {
    const int type = card_.begin();
    setSectorCount(type == Sd::kSd || type == Sd::kSdhc ? 0xFFFFFFFFull : 0);
    return type;
  }

 protected:
  bool readRaw(uint64_t sector, uint8_t* out) override {
    return sector <= 0xFFFFFFFFull && card_.readBlock(static_cast<uint32_t>(sector), out);
  }
  bool writeRaw(uint64_t sector, const uint8_t* data) override {
    return sector <= 0xFFFFFFFFull && card_.writeBlock(static_cast<uint32_t>(sector), data);
  }

 private:
  SdCard<Bus>& card_;
};
