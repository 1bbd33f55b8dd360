// A POP game file: tagged records (id, length, data; little-endian words) followed by the
// game's program image, which starts with the word 0x10008000.
#pragma once
#include <string>

#include "Bytes.h"

namespace samplecard {

enum PopRecord : uint32_t {
  kPopLongName = 7,
  kPopAuthor = 8,
  kPopDescription = 9,
  kPopIcon36 = 10,
  kPopIcon24 = 11,
  kPopScreenshot = 18,
};

class PopGameFile {
 public:
  // A text record, stored with its terminating zero byte.
  void addText(uint32_t id, const std::string& text);
  // A 4-bit bitmap (width, height, then the pixels) as an icon record: its pixels only.
  void addIcon(uint32_t id, const unsigned char* bitmap);
  // One 220 x 176 screenshot, RGB565 words from the top-left, row by row.
  void addScreenshot(const std::vector<uint16_t>& pixels);
  void addRecord(uint32_t id, const Bytes& data);
  // The records so far, then the program image.
  Bytes finish(const Bytes& programImage) const;
  const Bytes& records() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace samplecard
