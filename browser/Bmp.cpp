/*
 * Checks a bitmap's header, then streams its pixels from the card to the LCD in small pieces, so
 * no whole picture or row is held in memory. draw() runs parseHeader() and check() before it
 * touches the LCD, and its later arithmetic relies on the limits check() sets. After that the LCD
 * window is filled pixel by pixel, with black for data the file lacks.
 */
#include "browser/Bmp.h"

#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace Bmp {

namespace {

constexpr int32_t kScreenWidth = Display::width;
constexpr int32_t kScreenHeight = Display::height;
// The widest picture whose rows still have a size that fits a file offset.
constexpr int32_t kMaxWidth = 0x7FFFFFFF / 3 - 1;
constexpr unsigned kBufferPixels = 20;

void fail(const char* text) { Popup::Error("ERROR", text, 0); }

}  // namespace

Header parseHeader(const uint8_t* bytes) {
  Header h;
  h.signature = LittleEndian::read16(bytes + 0);
  h.dataOffset = LittleEndian::read32(bytes + 10);
  h.width = int32_t(LittleEndian::read32(bytes + 18));
  h.height = int32_t(LittleEndian::read32(bytes + 22));
  h.planes = LittleEndian::read16(bytes + 26);
  h.bitsPerPixel = LittleEndian::read16(bytes + 28);
  h.compression = LittleEndian::read32(bytes + 30);
  return h;
}

const char* check(const Header& h) {
  if (h.signature != 0x4D42) return "Not a valid bmp file";
  if (h.planes != 1) return "Planes must be 1";
  if (h.bitsPerPixel != 24) return "Only 24 bits Bmp are supported";
  if (h.compression != 0) return "Only uncompressed Bmp are supported";
  // No pixels, a negative width, or sizes beyond what a file offset can reach.
  if (h.width <= 0 || h.width > kMaxWidth) return "Not a valid bmp file";
  // INT32_MIN has no positive counterpart, so draw() could not negate it.
  if (h.height == 0 || h.height == INT32_MIN) return "Not a valid bmp file";
  return nullptr;
}

// Adding 3 bytes before clearing the low two bits rounds up: width 5 gives 18, then 16, for 15
// bytes of pixels.
uint32_t rowSize(int32_t width) { return (uint32_t(width + 1) * 3) & ~3u; }

uint16_t rgb565(uint8_t red, uint8_t green, uint8_t blue) {
  // Keeps the top 5, 6 and 5 bits: 255, 128, 0 becomes 0xFC00.
  return uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

bool draw(const std::string& path) {
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  if (!file) {
    fail("Open file failed");
    return false;
  }
  uint8_t raw[kHeaderSize] = {};
  ssize_t got = file->read(raw, sizeof raw);
  Header header = parseHeader(raw);
  // A header cut off by the end of the file is no picture, whatever its first bytes say.
  const char* error = got < ssize_t(sizeof raw) ? "Not a valid bmp file" : check(header);
  if (error) {
    fail(error);
    file->close();
    return false;
  }

  Display::fillLCD(0x0000);
  // A negative height marks rows stored from the top down; otherwise the bottom row comes first.
  bool topFirst = header.height < 0;
  int32_t height = topFirst ? -header.height : header.height;
  int32_t w = header.width < kScreenWidth ? header.width : kScreenWidth;
  int32_t h = height < kScreenHeight ? height : kScreenHeight;
  int32_t x0 = (kScreenWidth - w) / 2;
  int32_t y0 = (kScreenHeight - h) / 2;
  // Taken from the full width, even when the picture is cut, and in 64 bits so that the offset
  // below cannot wrap.
  uint64_t stride = rowSize(header.width);
  setWindow(uint8_t(y0), uint8_t(x0), uint8_t(y0 + h - 1), uint8_t(x0 + w - 1));
  write_command_16(0x22);

  uint8_t buffer[kBufferPixels * 3];
  for (int32_t i = 0; i < h; i++) {
    // For a bottom-up picture 200 rows high, screen row 0 reads stored row 199, so the top is what
    // stays visible.
    uint64_t row = topFirst ? uint64_t(i) : uint64_t(height - 1 - i);
    uint64_t at = header.dataOffset + stride * row;
    // A row the file cannot hold (cut off, or beyond any offset) shows black.
    bool present = at <= uint64_t(0x7FFFFFFF) && file->lseek(off_t(at), 0) >= 0;
    uint32_t rowLeft = uint32_t(w) * 3;
    // Starting as used up makes the first pixel load the buffer. A row 50 pixels wide is read as
    // 60, 60 and 30 bytes.
    unsigned used = kBufferPixels;
    for (int32_t x = 0; x < w; x++) {
      if (used == kBufferPixels) {
        // Pixels carry no position, so missing ones must still be sent. Zeroing first makes them
        // black, and after a short read the rest of the row is no longer read.
        std::memset(buffer, 0, sizeof buffer);
        unsigned want = rowLeft < sizeof buffer ? rowLeft : unsigned(sizeof buffer);
        if (present && file->read(buffer, want) < ssize_t(want)) present = false;
        rowLeft -= want;
        used = 0;
      }
      const uint8_t* p = buffer + 3 * used++;
      // The file stores each pixel as blue, green, red.
      write_data_16(rgb565(p[2], p[1], p[0]));
    }
  }

  file->close();
  // Gives later drawing the whole LCD again.
  setWindow(0, 0, 175, 219);
  return true;
}

}  // namespace Bmp
