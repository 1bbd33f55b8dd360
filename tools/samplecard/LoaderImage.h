// Loader images: a program image for the top of flash that carries the loader header
// (signature word 0xB007AB1E, version, address of its vector table) where the application
// looks for it, and ends with the trailer the installer reads: version, then flash start.
#pragma once
#include <string>

#include "Bytes.h"

namespace samplecard {

class LoaderImage {
 public:
  static constexpr uint32_t kSignature = 0xB007AB1E;
  static constexpr uint32_t kFlashEnd = 0x40000;
  // Where the application looks for the header, in its order.
  static constexpr uint32_t kHeaderPlaces[4] = {0x3FFF4, 0x3FF04, 0x3FE04, 0x3F004};

  // start + size must not pass the end of flash; header is one of kHeaderPlaces inside the
  // image, or 0 for an image without a header.
  static Bytes build(const std::string& name, uint32_t version, uint32_t start, size_t size,
                     uint32_t header);
};

}  // namespace samplecard
