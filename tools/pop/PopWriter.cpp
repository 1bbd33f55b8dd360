/*
 * Builds a game file in memory from two buffers, records_ and image_, and joins them only when
 * bytes() is called. The text, icon and screenshot calls turn their input into plain bytes and
 * hand it to addRecord, which appends to records_, so call order is file order. The image comes
 * last whenever it was set, and save writes exactly what bytes() returns.
 */
#include "PopWriter.h"

#include <cstdio>

// Lowest byte first on any host: 0x10008000 becomes 00 80 00 10.
void PopWriter::putWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
}

// Text "Jo" with id 8 and its zero byte gives 08 00 00 00, 03 00 00 00, 4A 6F 00.
void PopWriter::addRecord(uint32_t id, const std::vector<uint8_t>& data) {
  putWord(records_, id);
  putWord(records_, uint32_t(data.size()));
  records_.insert(records_.end(), data.begin(), data.end());
}

void PopWriter::addText(uint32_t id, const std::string& text, bool terminate) {
  std::vector<uint8_t> data(text.begin(), text.end());
  if (terminate) data.push_back(0);
  addRecord(id, data);
}

bool PopWriter::addIcon(uint32_t id, int side, const std::vector<uint8_t>& pixels) {
  if (pixels.size() != size_t(side * side)) return false;
  std::vector<uint8_t> data;
  data.reserve(pixels.size() / 2);
  // Takes pixels in pairs, so side must be even, as 24 and 36 are. Indices 3 and 12 pack to 0x3C.
  // An index above 15 returns before addRecord, leaving records_ unchanged.
  for (size_t i = 0; i < pixels.size(); i += 2) {
    if (pixels[i] > 15 || pixels[i + 1] > 15) return false;
    data.push_back(uint8_t(pixels[i] << 4 | pixels[i + 1]));
  }
  addRecord(id, data);
  return true;
}

bool PopWriter::addIcon24(const std::vector<uint8_t>& pixels) {
  return addIcon(Icon24, 24, pixels);
}
bool PopWriter::addIcon36(const std::vector<uint8_t>& pixels) {
  return addIcon(Icon36, 36, pixels);
}

bool PopWriter::addScreenshot(const std::vector<uint16_t>& rgb565) {
  if (rgb565.size() != size_t(kScreenWidth * kScreenHeight)) return false;
  std::vector<uint8_t> data;
  data.reserve(rgb565.size() * 2);
  for (uint16_t v : rgb565) {
    data.push_back(uint8_t(v));
    data.push_back(uint8_t(v >> 8));
  }
  addRecord(Screenshot, data);
  return true;
}

void PopWriter::addRawBytes(const std::vector<uint8_t>& raw) {
  records_.insert(records_.end(), raw.begin(), raw.end());
}

void PopWriter::setImage(const std::vector<uint8_t>& image) { image_ = image; }

std::vector<uint8_t> PopWriter::bytes() const {
  std::vector<uint8_t> out = records_;
  out.insert(out.end(), image_.begin(), image_.end());
  return out;
}

bool PopWriter::save(const std::string& path, std::string* error) const {
  std::vector<uint8_t> out = bytes();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first so that it runs even after a short write; it can also report an error from
  // the last buffered bytes.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

std::vector<uint8_t> PopWriter::programImage(size_t size) {
  if (size < 8) size = 8;
  std::vector<uint8_t> image;
  putWord(image, kImageMarker);
  putWord(image, 0x000000C1);  // reset vector (Thumb bit set)
  image.resize(size, 0);
  return image;
}

uint16_t PopWriter::rgb565(uint8_t red, uint8_t green, uint8_t blue) {
  // Keeps the top 5, 6 and 5 bits: (255, 128, 8) gives 31, 32 and 1, or 0xFC01.
  return uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}
