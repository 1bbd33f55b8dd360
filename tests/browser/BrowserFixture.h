// Shared pieces of the browser tests: the test support (card images built with mkfs.fat and
// mtools, the device started on such a card, checks of texts and bitmaps in the screen
// buffer) and pictures, made with ImageMagick or written here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CardImage.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/SimRun.h"

using probe::Shot;
using support::Bytes;
using support::CardImage;
using support::readHostFile;
using support::referenceScreen;
using support::shell;
using support::startDevice;
using support::testDir;
using support::writeHostFile;

// The screen buffer or the LCD as captured by a script's `fb` / `lcd` lines.
using probe::readFb;
using probe::readLcd;

// A picture: rows from the top, 3 bytes (red, green, blue) a pixel.
struct Picture {
  int width = 0, height = 0;
  Bytes rgb;
  const uint8_t* pixel(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};
// A picture with a different colour in most pixels, every channel's low bits in use.
Picture pattern(int width, int height, int seed = 0);
// The picture as a 24-bit BMP written by ImageMagick (rows bottom first).
Bytes imageMagickBmp(const Picture& picture, const std::string& extraOptions = "");
// The picture as a 24-bit BMP written here, rows top first (negative height).
Bytes topDownBmp(const Picture& picture);
// RGB565 by truncation.
uint16_t rgb565(const uint8_t* rgb);
