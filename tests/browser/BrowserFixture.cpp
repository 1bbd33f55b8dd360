/*
 * Makes test pictures and turns them into BMP files and expected LCD colours. A computed picture,
 * held as RGB rows from the top, goes either through a PPM file to the external converter or
 * straight into a hand-written top-down BMP. Both routes start from the same pixels, so a test can
 * compare what the viewer shows with the picture itself. The converter route needs a working shell
 * and writes into a new numbered folder on each call.
 */
#include "BrowserFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/LittleEndian.h"
#include "tools/samplecard/Bytes.h"

// A name not used before in this process.
static std::string fresh(const std::string& base) {
  static int counter = 0;
  return base + "-" + std::to_string(++counter);
}

Picture pattern(int width, int height, int seed) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgb.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint8_t* px = &p.rgb[(size_t(y) * width + x) * 3];
      // The casts keep the low eight bits, so values wrap: with y and seed 0, x = 40 gives 280,
      // stored as 24.
      px[0] = uint8_t(x * 7 + y * 3 + seed);
      px[1] = uint8_t((x * 5) ^ (y * 11) ^ seed);
      px[2] = uint8_t(x + y * 13 + 3 * seed);
    }
  }
  return p;
}

Bytes imageMagickBmp(const Picture& picture, const std::string& extraOptions) {
  std::string dir = fresh(testDir() + "/im");
  shell("mkdir -p '" + dir + "'");
  std::string header =
      "P6 " + std::to_string(picture.width) + " " + std::to_string(picture.height) + " 255\n";
  Bytes ppm(header.begin(), header.end());
  ppm.insert(ppm.end(), picture.rgb.begin(), picture.rgb.end());
  writeHostFile(dir + "/in.ppm", ppm);
  // The quoted output path is joined directly to the options, so extraOptions must end with a
  // format prefix such as "BMP3:".
  std::string command =
      std::string(QUERNFOLD_CONVERT) + " '" + dir + "/in.ppm' " +
      (extraOptions.empty() ? std::string("-type TrueColor BMP3:") : extraOptions) + "'" + dir +
      "/out.bmp'";
  EXPECT_EQ(shell(command), 0) << command;
  return readHostFile(dir + "/out.bmp");
}

using samplecard::put16;
using samplecard::put32;

Bytes topDownBmp(const Picture& p) {
  // Rounds the row up to a multiple of four: 21 pixels give 63 bytes, and (63 + 3) & ~3 is 64.
  uint32_t row = (uint32_t(p.width) * 3 + 3) & ~3u;
  Bytes b;
  // Written low byte first, this gives the letters 'B' and 'M'.
  put16(b, 0x4D42);
  put32(b, 54 + row * uint32_t(p.height));
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, uint32_t(p.width));
  // A negative height marks the rows as stored from the top down.
  put32(b, uint32_t(-p.height));
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);
  put32(b, row * uint32_t(p.height));
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  for (int y = 0; y < p.height; y++) {
    for (int x = 0; x < p.width; x++) {
      const uint8_t* px = p.pixel(x, y);
      // BMP stores blue first, the reverse of the picture's order.
      b.push_back(px[2]);
      b.push_back(px[1]);
      b.push_back(px[0]);
    }
    for (uint32_t pad = uint32_t(p.width) * 3; pad < row; pad++) b.push_back(0);
  }
  return b;
}

uint16_t rgb565(const uint8_t* rgb) {
  // For example, (255, 128, 8) becomes 31, 32 and 1, packed as 0xFC01.
  return uint16_t((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[2] >> 3));
}
