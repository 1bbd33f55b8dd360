// Pictures of the simulated screen for people to look at: the LCD or the screen buffer as
// RGB, the differences a failed check found, and PNG files three times the LCD's size with
// crisp pixels (each pixel a 3 x 3 block).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace support {

constexpr int kPictureScale = 3;

// A 220 x 176 picture, 3 bytes (red, green, blue) a pixel, rows from the top.
using Rgb = std::vector<uint8_t>;

Rgb rgbOfLcd(const uint16_t* lcd);
Rgb rgbOfBuffer(const uint8_t* buffer, const uint16_t* palette);

// The screen dimmed, the box a check looked at outlined just outside it, and the pixels it
// found wrong marked in a colour of their own.
Rgb differences(const Rgb& screen, const std::vector<bool>& wrong, int x, int y, int w, int h);

// Writes the picture enlarged as a PNG; a reader of the path never sees half a file.
bool writeScreenPng(const std::string& path, const Rgb& rgb, std::string* error);

// A name for what the picture shows: the same pixels, the same name.
std::string pictureName(const Rgb& rgb);

}  // namespace support
