/*
 * Takes an idle program image and overwrites words in it with the loader header, if wanted, and
 * the trailer.
 */
#include "LoaderImage.h"

#include <stdexcept>

#include "ProgramImage.h"

namespace samplecard {

Bytes LoaderImage::build(const std::string& name, uint32_t version, uint32_t start, size_t size,
                         uint32_t header) {
  if (size < 256 || start % 256 || start + size > kFlashEnd)
    throw std::invalid_argument("loader image outside the flash");
  Bytes b = ProgramImage::build(name, start, size);
  if (header) {
    if (header < start || header + 12 > start + size)
      throw std::invalid_argument("loader header outside its image");
    poke32(b, header - start, kSignature);
    poke32(b, header - start + 4, version);
    poke32(b, header - start + 8, start);
  }
  // With the header at 0x3FFF4 and the image ending at 0x40000, these are the header's last two
  // words, holding the same values.
  poke32(b, size - 8, version);
  poke32(b, size - 4, start);
  return b;
}

}  // namespace samplecard
