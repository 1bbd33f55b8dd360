// Looking at what the simulated device shows: copies of the screen buffer (and LCD), and the
// pixels a text sets when the kit prints it on an empty screen, to compare a dialog's text with
// the text it should show at its cursor.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Pokitto.h"
#include "platform/host/SimHarness.h"
#include "ui/Palette.h"

namespace probe {

constexpr int W = 220;
constexpr int H = 176;

struct Shot {
  std::vector<uint8_t> px;   // palette indices
  std::vector<uint16_t> lcd; // RGB565
  uint8_t at(int x, int y) const { return px.at(static_cast<size_t>(y * W + x)); }
  uint16_t lcdAt(int x, int y) const { return lcd.at(static_cast<size_t>(y * W + x)); }
};

// The display state the application sets up at start-up: font5x7, its palette, colour 9
// invisible, white text without a background, persistence on.
inline void setUpDisplay() {
  using namespace Pokitto;
  Display::setFont(font5x7);
  Display::load565Palette(popPalette);
  Display::setInvisibleColor(9);
  Display::setColor(3, 9);
  Display::persistence = true;
  Display::fontSize = 1;
}

inline Shot take(const SimHarness& sim) {
  Shot s;
  s.px.assign(sim.screenBuffer(), sim.screenBuffer() + W * H);
  s.lcd.assign(sim.lcd(), sim.lcd() + W * H);
  return s;
}

// A screen buffer written by the script's `fb FILE`.
inline Shot readFb(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Shot s;
  s.px.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (s.px.size() != static_cast<size_t>(W * H)) ADD_FAILURE() << "no screen buffer in " << path;
  s.px.resize(W * H);
  return s;
}

// The pixels that `draw` sets, drawn in colour 1 on a screen of colour 9, on a fresh device
// (the screen buffer of the running case is lost: take a Shot first).
inline std::vector<bool> mask(const std::function<void()>& draw) {
  SimHarness sim;
  sim.run([&] {
    using namespace Pokitto;
    Display::setInvisibleColor(255);
    Display::fillScreen(9);
    Display::setInvisibleColor(9);
    Display::setColor(1, 9);
    draw();
    Display::fontSize = 1;
  });
  std::vector<bool> m(W * H);
  for (int i = 0; i < W * H; ++i) m[static_cast<size_t>(i)] = sim.screenBuffer()[i] == 1;
  return m;
}

inline std::vector<bool> textMask(const std::string& text, int x, int y,
                                  const unsigned char* font = font5x7, int size = 1) {
  return mask([&] {
    Pokitto::Display::setFont(font);
    Pokitto::Display::fontSize = static_cast<uint8_t>(size);
    Pokitto::Display::setCursor(static_cast<int16_t>(x), static_cast<int16_t>(y));
    Pokitto::Display::print(text.c_str());
  });
}

// Within the box (x, y, w, h), the pixels of `colour` are exactly the pixels of `expected`.
inline ::testing::AssertionResult sameInBox(const Shot& shot, const std::vector<bool>& expected,
                                            uint8_t colour, int x, int y, int w, int h) {
  int set = 0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (i < 0 || j < 0 || i >= W || j >= H) continue;
      const bool want = expected[static_cast<size_t>(j * W + i)];
      const bool got = shot.at(i, j) == colour;
      set += want;
      if (want != got) {
        return ::testing::AssertionFailure()
               << "pixel (" << i << ", " << j << ") is " << int(shot.at(i, j)) << ", expected "
               << (want ? "" : "not ") << "colour " << int(colour);
      }
    }
  }
  if (set == 0) return ::testing::AssertionFailure() << "nothing expected in the box";
  return ::testing::AssertionSuccess();
}

// The text in `colour` at its cursor (x, y): the box of its character cells (plus a pixel
// around) holds exactly the glyph pixels the kit prints there.
inline ::testing::AssertionResult textAt(const Shot& shot, const std::string& text, int x, int y,
                                         uint8_t colour, const unsigned char* font = font5x7,
                                         int size = 1) {
  const int advance = (font == font3x5 ? 4 : 6) * size;
  const int height = (font == font3x5 ? 5 : 7) * size;
  return sameInBox(shot, textMask(text, x, y, font, size), colour, x - 1, y - 1,
                   advance * static_cast<int>(text.size()) + 2, height + 2);
}

// Every pixel of the rectangle has this colour.
inline ::testing::AssertionResult filled(const Shot& shot, int x, int y, int w, int h,
                                         uint8_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (shot.at(i, j) != colour)
        return ::testing::AssertionFailure() << "pixel (" << i << ", " << j << ") is "
                                             << int(shot.at(i, j)) << ", not " << int(colour);
  return ::testing::AssertionSuccess();
}

// The bitmap drawn at (x, y) over `under`: its own pixels, and `under` where it is transparent.
inline ::testing::AssertionResult bitmapAt(const Shot& shot, const unsigned char* bitmap, int x,
                                           int y, int under) {
  const int w = bitmap[0], h = bitmap[1];
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const uint8_t byte = bitmap[2 + (j * w + i) / 2];
      const uint8_t v = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
      const int want = v == 9 ? under : v;
      if (want >= 0 && shot.at(x + i, y + j) != want)
        return ::testing::AssertionFailure() << "bitmap pixel (" << i << ", " << j << ") at ("
                                             << x + i << ", " << y + j << ") is "
                                             << int(shot.at(x + i, y + j)) << ", not " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace probe
