// Looking at what the simulated device shows: copies of the screen buffer (palette indices)
// and the LCD (RGB565), and checks of a text at its cursor, a bitmap, a filled rectangle, a box
// against a reference and a single pixel, each a gtest AssertionResult that says which pixel
// is wrong and names the pictures of the screen it kept (tests/support/ScreenGallery.h).
// A check that fails is a failed check of the test, pictures and all: where the test only asks
// (a search over candidates, a screen that must not show something), it asks probe::query.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Pokitto.h"
#include "sim/core/SimHarness.h"

namespace probe {

constexpr int kW = 220;
constexpr int kH = 176;

struct Shot {
  std::vector<uint8_t> px;    // palette indices
  std::vector<uint16_t> lcd;  // RGB565
  uint8_t at(int x, int y) const { return px.at(static_cast<size_t>(y * kW + x)); }
  uint16_t lcdAt(int x, int y) const { return lcd.at(static_cast<size_t>(y * kW + x)); }
};

// The display state the application sets up at start-up: font5x7, its palette, colour 9
// invisible, white text without a background, persistence on.
void setUpDisplay();

// The device's screen buffer and LCD as they are now.
Shot take(const SimHarness& sim);
// A screen buffer written by a script's `fb FILE`, or an LCD written by `lcd FILE`.
Shot readFb(const std::string& path);
Shot readLcd(const std::string& path);

// The pixels that `draw` sets, drawn in colour 1 on a screen of colour 9, on a fresh device
// (the state of the running case is lost: take a Shot first).
std::vector<bool> mask(const std::function<void()>& draw);
std::vector<bool> textMask(const std::string& text, int x, int y,
                           const unsigned char* font = font5x7, int size = 1);

// Within the box (x, y, w, h), the pixels of `colour` are exactly the pixels of `expected`
// (and there is at least one).
::testing::AssertionResult sameInBox(const Shot& shot, const std::vector<bool>& expected,
                                     uint8_t colour, int x, int y, int w, int h);
// Within the box, both screen buffers hold the same.
::testing::AssertionResult sameInBox(const Shot& shot, const Shot& expected, int x, int y, int w,
                                     int h);

// The text in `colour` with the cursor at (x, y): the box of its character cells, a pixel
// around them and `trailing` more columns to the right holds exactly the glyph pixels of that
// colour that the kit prints there. The reference is printed on the device as it is (its
// screen buffer and font size are put back after), so a run can go on after the check.
::testing::AssertionResult textAt(const Shot& shot, const std::string& text, int x, int y,
                                  uint8_t colour, const unsigned char* font = font5x7, int size = 1,
                                  int trailing = 6);

// Every pixel of the rectangle has this colour.
::testing::AssertionResult filled(const Shot& shot, int x, int y, int w, int h, uint8_t colour);

// The bitmap drawn at (x, y): its own pixels, and where it is transparent (colour 9) `under`,
// or anything when `under` is negative. Pixels off the screen are not looked at.
::testing::AssertionResult bitmapAt(const Shot& shot, const unsigned char* bitmap, int x, int y,
                                    int under = -1);

// Pixel (x, y) of the screen buffer has this colour; or any colour but this one.
::testing::AssertionResult pixelIs(const Shot& shot, int x, int y, uint8_t colour);
::testing::AssertionResult pixelIsNot(const Shot& shot, int x, int y, uint8_t colour);

// Pixel (x, y) of the LCD has this RGB565 colour.
::testing::AssertionResult lcdPixelIs(const Shot& shot, int x, int y, uint16_t rgb565);

// While one exists, a check that does not hold is an answer, not a failed check: it keeps no
// pictures and takes none of the test's pictured checks.
class Quiet {
 public:
  Quiet();
  ~Quiet();
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;
};

// The checks above asked as questions: whether each holds, recording nothing when it does not.
//   if (probe::query::textAt(s, "Total time: " + std::to_string(n) + " ms", 10, 72, 0)) ...
//   EXPECT_FALSE(probe::query::bitmapAt(s, Icons::Files::Bin, 7, 27));
namespace query {
template <typename... Args>
bool sameInBox(Args&&... args) {
  const Quiet quiet;
  return static_cast<bool>(probe::sameInBox(std::forward<Args>(args)...));
}
template <typename... Args>
bool textAt(Args&&... args) {
  const Quiet quiet;
  return static_cast<bool>(probe::textAt(std::forward<Args>(args)...));
}
template <typename... Args>
bool filled(Args&&... args) {
  const Quiet quiet;
  return static_cast<bool>(probe::filled(std::forward<Args>(args)...));
}
template <typename... Args>
bool bitmapAt(Args&&... args) {
  const Quiet quiet;
  return static_cast<bool>(probe::bitmapAt(std::forward<Args>(args)...));
}
template <typename... Args>
bool pixelIs(Args&&... args) {
  const Quiet quiet;
  return static_cast<bool>(probe::pixelIs(std::forward<Args>(args)...));
}
template <typename... Args>
bool pixelIsNot(Args&&... args) {
  const Quiet quiet;
  return static_cast<bool>(probe::pixelIsNot(std::forward<Args>(args)...));
}
template <typename... Args>
bool lcdPixelIs(Args&&... args) {
  const Quiet quiet;
  return static_cast<bool>(probe::lcdPixelIs(std::forward<Args>(args)...));
}
}  // namespace query

}  // namespace probe
