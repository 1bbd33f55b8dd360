/*
 * Turns device screens into RGB bytes, marks the differences a check found, and writes and names
 * the pictures. All of it shares one layout: three bytes a pixel, row by row from the top left, at
 * the device's width and height.
 */
#include "tests/support/ScreenPictures.h"

#include <unistd.h>

#include <cstdio>

#include "platform/host/HostDevice.h"
#include "sim/core/Capture.h"

namespace support {

namespace {

constexpr int kW = HostDevice::kWidth;
constexpr int kH = HostDevice::kHeight;

// The marks of a picture of differences.
constexpr uint8_t kWrongPixel[3] = {255, 0, 255};
constexpr uint8_t kCheckedBox[3] = {255, 255, 0};

void put(Rgb& rgb, int x, int y, const uint8_t* colour) {
  // Points off the screen are dropped, so the frame of a box at the screen's edge loses only its
  // outer sides.
  if (x < 0 || y < 0 || x >= kW || y >= kH) return;
  uint8_t* p = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
  p[0] = colour[0];
  p[1] = colour[1];
  p[2] = colour[2];
}

}  // namespace

Rgb rgbOfLcd(const uint16_t* lcd) {
  Rgb rgb(static_cast<size_t>(kW) * kH * 3);
  for (int i = 0; i < kW * kH; ++i) Capture::toRgb888(lcd[i], &rgb[static_cast<size_t>(i) * 3]);
  return rgb;
}

Rgb rgbOfBuffer(const uint8_t* buffer, const uint16_t* palette) {
  Rgb rgb(static_cast<size_t>(kW) * kH * 3);
  // Only the low four bits choose a colour, so the palette needs 16 entries.
  for (int i = 0; i < kW * kH; ++i)
    Capture::toRgb888(palette[buffer[i] & 0x0F], &rgb[static_cast<size_t>(i) * 3]);
  return rgb;
}

Rgb differences(const Rgb& screen, const std::vector<bool>& wrong, int x, int y, int w, int h) {
  Rgb out(screen.size());
  // A third of the brightness, so that both marks stand out on any screen.
  for (size_t i = 0; i < screen.size(); ++i) out[i] = static_cast<uint8_t>(screen[i] / 3);
  // The frame lies one pixel outside the box and hides none of it: for x = 10 and w = 5 its sides
  // are columns 9 and 15.
  for (int i = x - 1; i <= x + w; ++i) {
    put(out, i, y - 1, kCheckedBox);
    put(out, i, y + h, kCheckedBox);
  }
  for (int j = y - 1; j <= y + h; ++j) {
    put(out, x - 1, j, kCheckedBox);
    put(out, x + w, j, kCheckedBox);
  }
  // Drawn after the frame, so a wrong pixel shows where the two meet. A `wrong` shorter than the
  // screen leaves the rest unmarked.
  for (int i = 0; i < kW * kH && static_cast<size_t>(i) < wrong.size(); ++i)
    if (wrong[static_cast<size_t>(i)]) put(out, i % kW, i / kW, kWrongPixel);
  return out;
}

bool writeScreenPng(const std::string& path, const Rgb& rgb, std::string* error) {
  constexpr int kSw = kW * kPictureScale, kSh = kH * kPictureScale;
  std::vector<uint8_t> big(static_cast<size_t>(kSw) * kSh * 3);
  for (int y = 0; y < kSh; ++y) {
    uint8_t* row = &big[static_cast<size_t>(y) * kSw * 3];
    // The whole-number division repeats each row and column: at a scale of 2, picture rows 0 and 1
    // both read screen row 0.
    const uint8_t* src = &rgb[static_cast<size_t>(y / kPictureScale) * kW * 3];
    for (int x = 0; x < kSw; ++x) {
      const uint8_t* p = src + (x / kPictureScale) * 3;
      row[x * 3] = p[0];
      row[x * 3 + 1] = p[1];
      row[x * 3 + 2] = p[2];
    }
  }
  const std::vector<uint8_t> png = Capture::encodePng(big.data(), kSw, kSh);
  // Written beside the target and then renamed, so a reader of `path` never finds half a picture.
  // The process id keeps apart programs writing the same one.
  const std::string part = path + ".part" + std::to_string(getpid());
  std::FILE* f = std::fopen(part.c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Closing flushes the last bytes, so it must succeed before the rename.
  if (f && std::fclose(f) != 0) ok = false;
  ok = ok && std::rename(part.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(part.c_str());
    if (error) *error = "cannot write '" + path + "'";
  }
  return ok;
}

// The name comes from the pixels alone, so equal screens share one name and one file.
std::string pictureName(const Rgb& rgb) {
  // FNV-1a, 64 bits.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t b : rgb) hash = (hash ^ b) * 0x100000001b3ull;
  // Sixteen hex digits, zero-padded, and the closing null.
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace support
