// A 256 KB flash image as the simulator keeps it: erased (0xFF) except where images are put.
#pragma once
#include "Bytes.h"

namespace samplecard {

class FlashImage {
 public:
  static constexpr size_t kSize = 0x40000;

  FlashImage() : bytes_(kSize, 0xFF) {}
  // Copies an image to a flash address; the image must fit below the end of flash.
  void put(uint32_t address, const Bytes& image);
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace samplecard
