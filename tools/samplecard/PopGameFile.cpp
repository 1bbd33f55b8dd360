/*
 * Collects tagged records in one growing byte buffer and joins them to a program image on request.
 * Records keep the order in which they were added.
 */
#include "PopGameFile.h"

#include <stdexcept>

namespace samplecard {

void PopGameFile::addRecord(uint32_t id, const Bytes& data) {
  put32(bytes_, id);
  put32(bytes_, uint32_t(data.size()));
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void PopGameFile::addText(uint32_t id, const std::string& text) {
  Bytes data(text.begin(), text.end());
  data.push_back(0);
  addRecord(id, data);
}

void PopGameFile::addIcon(uint32_t id, const unsigned char* bitmap) {
  // Two pixels share a byte, so a 24 x 24 bitmap gives 288 bytes after its two size bytes.
  const size_t size = size_t(bitmap[0]) * bitmap[1] / 2;
  addRecord(id, Bytes(bitmap + 2, bitmap + 2 + size));
}

void PopGameFile::addScreenshot(const std::vector<uint16_t>& pixels) {
  if (pixels.size() != 220 * 176) throw std::invalid_argument("a screenshot is 220 x 176 pixels");
  Bytes data;
  data.reserve(pixels.size() * 2);
  for (uint16_t p : pixels) put16(data, p);
  addRecord(kPopScreenshot, data);
}

Bytes PopGameFile::finish(const Bytes& programImage) const {
  // The size test comes first because peek32 needs four bytes to read.
  if (programImage.size() < 4 || peek32(programImage, 0) != 0x10008000)
    throw std::invalid_argument("a POP file's program image starts with 0x10008000");
  // Working on a copy leaves the records unchanged, so finish() can be called again with another
  // image.
  Bytes b = bytes_;
  b.insert(b.end(), programImage.begin(), programImage.end());
  return b;
}

}  // namespace samplecard
