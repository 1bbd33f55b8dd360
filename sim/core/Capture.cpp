/*
 * Builds each capture whole in memory and hands it to writeFile in one piece, so encoding never
 * touches the disk. lcdPicture and bufferPicture look at g_screen on every call, so setScreen
 * takes effect from the next capture and may replace one source while the other stays with
 * HostDevice. encodePng works from its arguments alone and can serve pictures that are not the
 * device's.
 */
#include "sim/core/Capture.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/host/HostDevice.h"

namespace {

void put32be(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// The length field counts only the data, while the CRC covers type and data; start is therefore
// taken after the length is pushed. IEND has length 0 and a CRC over its four type bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32be(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  put32be(out, static_cast<uint32_t>(crc));
}

bool writeFile(const std::string& path, const void* data, size_t size, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(data, 1, size, f) == size;
  // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write too.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok && error) *error = "cannot write '" + path + "': " + std::strerror(errno);
  return ok;
}

Capture::Screen g_screen;

const uint16_t* lcdPicture() { return g_screen.lcd ? g_screen.lcd() : HostDevice::lcd(); }
const uint8_t* bufferPicture() {
  return g_screen.screenBuffer ? g_screen.screenBuffer() : HostDevice::screenBuffer();
}

}  // namespace

namespace Capture {

void setScreen(const Screen& screen) { g_screen = screen; }

std::vector<uint8_t> encodePng(const uint8_t* rgb, int width, int height) {
  std::vector<uint8_t> raw;
  // Each row carries one filter byte in front: a 220 x 176 picture takes 176 rows of 661 bytes,
  // 116336 in all.
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), rgb + y * width * 3, rgb + (y + 1) * width * 3);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  // packedSize goes in as the room available, which compressBound makes enough for the worst case,
  // and comes back as the bytes used; the resize then drops the unused tail.
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32be(header, static_cast<uint32_t>(width));
  put32be(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

bool writePng(const std::string& path, std::string* error) {
  const int w = HostDevice::kWidth, h = HostDevice::kHeight;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  const uint16_t* lcd = lcdPicture();
  // For example 0x18E4 splits into 3, 7 and 4, which widen to 24, 28 and 33.
  for (int i = 0; i < w * h; ++i) toRgb888(lcd[i], &rgb[i * 3]);
  const std::vector<uint8_t> png = encodePng(rgb.data(), w, h);
  return writeFile(path, png.data(), png.size(), error);
}

bool writeLcd(const std::string& path, std::string* error) {
  const int n = HostDevice::kWidth * HostDevice::kHeight;
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2);
  const uint16_t* lcd = lcdPicture();
  for (int i = 0; i < n; ++i) LittleEndian::write16(&bytes[2 * i], lcd[i]);
  return writeFile(path, bytes.data(), bytes.size(), error);
}

bool writeFb(const std::string& path, std::string* error) {
  return writeFile(path, bufferPicture(),
                   static_cast<size_t>(HostDevice::kWidth) * HostDevice::kHeight, error);
}

}  // namespace Capture
