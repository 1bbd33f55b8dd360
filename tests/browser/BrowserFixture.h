// Shared pieces of the browser tests: card images built with mkfs.fat and mtools, pictures
// made with ImageMagick, the device started on such a card, and checks of texts and bitmaps
// in the screen buffer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/SimHarness.h"

using Bytes = std::vector<uint8_t>;

// A scratch folder of its own for the running test.
std::string testDir();
Bytes readHostFile(const std::string& path);
void writeHostFile(const std::string& path, const Bytes& bytes);
// Runs a host command; its exit code.
int shell(const std::string& command);

// A FAT card image, filled in the order of the calls (which is the on-card order of the
// entries of each folder) by Debian's mtools.
class CardImage {
 public:
  explicit CardImage(std::string dir);
  // A file; the folders on its path must have been added before. With a time (seconds since
  // 1970, UTC) the file gets that time stamp.
  CardImage& file(const std::string& cardPath, const Bytes& bytes, long mtime = 0);
  CardImage& folder(const std::string& cardPath);
  // Sets attributes with mattrib, for example "+r" or "+h".
  CardImage& attrib(const std::string& cardPath, const std::string& flags);
  // Formats a 16 MiB FAT16 image and copies everything in; the image's path.
  std::string build();

 private:
  struct Item {
    enum Kind { File, Folder, Attrib } kind;
    std::string cardPath;
    Bytes bytes;
    std::string flags;
    long mtime = 0;
  };
  std::string dir_;
  std::vector<Item> items_;
};

// The device with the card in its slot and the display set up as the application does it.
void startDevice(const std::string& image);

// The screen buffer or the LCD as captured by a script's `fb` / `lcd` lines.
Bytes readFb(const std::string& path);
std::vector<uint16_t> readLcd(const std::string& path);

// True when `text` printed in `font` and `color` with the cursor at (x, y) is exactly what
// the buffer holds there: every glyph pixel in that colour, and no other pixel of that colour
// within the text's cells and `extra` more columns to the right.
bool textAt(const Bytes& fb, int x, int y, uint8_t color, const std::string& text,
            const unsigned char* font = nullptr, int extra = 6);
// True when every non-transparent pixel of the bitmap is in the buffer at (x, y).
bool bitmapAt(const Bytes& fb, int x, int y, const unsigned char* bitmap);
// Colour index at (x, y).
inline uint8_t at(const Bytes& fb, int x, int y) { return fb[size_t(y) * 220 + size_t(x)]; }
inline uint16_t at(const std::vector<uint16_t>& lcd, int x, int y) { return lcd[size_t(y) * 220 + size_t(x)]; }
// True when the rectangle holds only colour c.
bool filled(const Bytes& fb, int x, int y, int w, int h, uint8_t c);

// True when both buffers hold the same in the rectangle.
bool sameRegion(const Bytes& a, const Bytes& b, int x, int y, int w, int h);
// The screen buffer after `draw` ran on a fresh device whose buffer was filled with
// `background` (a modal dialog is left waiting). Make references before the test's own
// SimHarness exists or after it is done with: this one resets the device.
Bytes referenceScreen(uint8_t background, const std::function<void()>& draw);
Bytes screen(const SimHarness& sim);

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

