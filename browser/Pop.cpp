#include "browser/Pop.h"

#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "ui/Palette.h"

using namespace Pokitto;

namespace Pop {

FileHandle* popFile = nullptr;
uint32_t m_Tag[2] = {0, 0};

namespace {

constexpr unsigned kScreenWidth = Display::width;
constexpr unsigned kScreenHeight = Display::height;

// Moves the file forward by `length` bytes from the current position. A length that points
// past the end of the file is refused: the search ends there as it would at the next read.
// (On the device a file offset is a signed 32-bit number; a huge length would otherwise seek
// backwards and could make the search run in a circle.)
bool skipForward(uint32_t length) {
  off_t here = popFile->lseek(0, 1);
  off_t size = popFile->flen();
  if (here < 0 || size < here) return false;
  if (uint64_t(length) > uint64_t(size - here)) return false;
  return popFile->lseek(off_t(length), 1) >= 0;
}

std::string readText(PopTag tag, unsigned limit) {
  std::string text;
  if (!findTag(tag, true)) return text;
  if (limit > kMaxTextLength) limit = kMaxTextLength;
  // Room for what the record says it holds, once: growing by chunks would hold the text
  // twice on the heap (and up to twice its size) at each step.
  text.reserve(m_Tag[1] < limit ? m_Tag[1] : limit);
  // Read up to the first zero byte, whatever the record length says.
  char chunk[32];
  while (text.size() < limit) {
    unsigned want = limit - unsigned(text.size());
    if (want > sizeof chunk) want = sizeof chunk;
    ssize_t got = popFile->read(chunk, want);
    if (got <= 0) break;
    const void* zero = std::memchr(chunk, 0, size_t(got));
    if (zero) {
      text.append(chunk, size_t(static_cast<const char*>(zero) - chunk));
      break;
    }
    text.append(chunk, size_t(got));
  }
  return text;
}

template <unsigned Side>
bool drawIcon(PopTag tag, unsigned short x, unsigned short y) {
  if (!findTag(tag, true)) return false;
  constexpr unsigned kRowBytes = Side / 2;
  uint8_t data[Side * kRowBytes];
  Display::setInvisibleColor(Palette::kOpaque);
  ssize_t got = popFile->read(data, sizeof data);
  if (got < ssize_t(sizeof data)) {
    Display::setInvisibleColor(Palette::kTransparent);
    return false;
  }
  for (unsigned r = 0; r < Side; r++) {
    for (unsigned b = 0; b < kRowBytes; b++) {
      uint8_t pair = data[r * kRowBytes + b];
      Display::drawPixel(int16_t(x + 2 * b), int16_t(y + r), uint8_t(pair >> 4));
      Display::drawPixel(int16_t(x + 2 * b + 1), int16_t(y + r), uint8_t(pair & 15));
    }
  }
  Display::setInvisibleColor(Palette::kTransparent);
  return true;
}

}  // namespace

void open(const std::string& path) {
  close();
  popFile = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
}

void close() {
  if (popFile) {
    popFile->close();
    popFile = nullptr;
  }
}

void reset() {
  close();
  m_Tag[0] = m_Tag[1] = 0;
}

bool findTag(PopTag tag, bool fromStart) {
  if (!popFile) return false;
  if (fromStart && popFile->lseek(0, 0) < 0) return false;
  for (;;) {
    uint8_t header[8] = {};
    ssize_t got = popFile->read(header, sizeof header);
    m_Tag[0] = LittleEndian::read32(header);
    m_Tag[1] = LittleEndian::read32(header + 4);
    // A header cut off by the end of the file ends the search like the end itself.
    if (got < ssize_t(sizeof header)) return false;
    if (m_Tag[0] == uint32_t(tag)) return true;
    if (m_Tag[0] == kImageMarker) return false;
    if (!skipForward(m_Tag[1])) return false;
  }
}

std::string getLongName(unsigned limit) { return readText(LongName, limit); }
std::string getAuthor(unsigned limit) { return readText(Author, limit); }
std::string getDescription(unsigned limit) { return readText(Description, limit); }

bool drawIcon24(unsigned short x, unsigned short y) { return drawIcon<24>(Icon24, x, y); }
bool drawIcon36(unsigned short x, unsigned short y) { return drawIcon<36>(Icon36, x, y); }

bool drawScreenShoot(unsigned n) {
  if (!findTag(Screenshot, true)) return false;
  for (unsigned i = 0; i < n; i++) {
    if (!skipForward(m_Tag[1])) return false;
    if (!findTag(Screenshot, false)) return false;
  }
  // A screenshot is 176 rows of 440 bytes, read on from the record's first data byte. Rows
  // that the end of the file cuts off come out black.
  setWindow(0, 0, 175, 219);
  setDRAMpoint(0, 0);
  uint8_t row[kScreenWidth * 2];
  bool more = true;
  for (unsigned r = 0; r < kScreenHeight; r++) {
    std::memset(row, 0, sizeof row);
    // A short read is the end of the file: nothing more comes.
    if (more) more = popFile->read(row, sizeof row) == ssize_t(sizeof row);
    for (unsigned p = 0; p < kScreenWidth; p++) write_data_16(LittleEndian::read16(row + 2 * p));
  }
  return true;
}

}  // namespace Pop
