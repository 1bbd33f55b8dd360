// Captures of the simulated screen: the LCD as PNG or raw RGB565, the screen buffer raw. They
// show the simulated kit's LCD and screen buffer, or another device's once setScreen names it
// (the board runner's model of the console).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Capture {

// Where captures take the picture from: the LCD (220 x 176 RGB565 words) and the screen buffer
// (one palette index a byte). Null functions: the simulated kit's (HostDevice).
struct Screen {
  const uint16_t* (*lcd)() = nullptr;
  const uint8_t* (*screenBuffer)() = nullptr;
};
void setScreen(const Screen& screen);

// The LCD as an RGB PNG; each RGB565 channel widened to 8 bits by bit replication.
bool writePng(const std::string& path, std::string* error);
// The LCD raw: 220 x 176 little-endian RGB565 words, row by row from the top left.
bool writeLcd(const std::string& path, std::string* error);
// The screen buffer: 220 x 176 bytes, one palette index each.
bool writeFb(const std::string& path, std::string* error);

// RGB565 widened to 8-bit channels.
inline void toRgb888(uint16_t c, uint8_t* rgb) {
  const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  rgb[0] = static_cast<uint8_t>(r << 3 | r >> 2);
  rgb[1] = static_cast<uint8_t>(g << 2 | g >> 4);
  rgb[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

// A PNG file of an RGB picture (3 bytes a pixel, rows from the top).
std::vector<uint8_t> encodePng(const uint8_t* rgb, int width, int height);

}  // namespace Capture
