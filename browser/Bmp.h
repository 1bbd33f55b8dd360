// The BMP viewer: shows a 24-bit uncompressed Windows bitmap in full colour, straight on the
// LCD past the screen buffer. A larger picture is cut to its top-left 220 x 176 pixels, a
// smaller one is centred on black.
#pragma once
#include <cstdint>
#include <string>

namespace Bmp {

// The header fields the viewer uses, as read from the file.
struct Header {
  uint16_t signature;
  uint32_t dataOffset;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bitsPerPixel;
  uint32_t compression;
};

// Bytes from the start of the file to the end of the compression field.
constexpr unsigned kHeaderSize = 34;

// Reads the header fields from the first headerSize bytes of a file.
Header parseHeader(const uint8_t* bytes);

// Null when the header describes a picture the viewer can show, otherwise the error text.
const char* check(const Header& header);

// Bytes per stored row: 3 bytes per pixel, rounded up to a multiple of 4.
uint32_t rowSize(int32_t width);

// RGB565 from 8-bit channels, by truncation.
uint16_t rgb565(uint8_t red, uint8_t green, uint8_t blue);

// Shows the picture: true when it is on the LCD; false after an error dialog.
bool draw(const std::string& path);

}  // namespace Bmp
