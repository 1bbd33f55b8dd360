#include "tests/support/ScreenProbe.h"

#include "platform/Pokitto.h"
#include "platform/host/HostDevice.h"
#include "platform/host/SimHarness.h"
#include "tests/support/HostFiles.h"
#include "ui/Palette.h"

namespace probe {

void setUpDisplay() {
  using namespace Pokitto;
  Display::setFont(font5x7);
  Display::load565Palette(popPalette);
  Display::setInvisibleColor(Palette::Transparent);
  Display::setColor(Palette::White, Palette::Transparent);
  Display::persistence = true;
  Display::fontSize = 1;
}

Shot take(const SimHarness& sim) {
  Shot s;
  s.px.assign(sim.screenBuffer(), sim.screenBuffer() + W * H);
  s.lcd.assign(sim.lcd(), sim.lcd() + W * H);
  return s;
}

Shot readFb(const std::string& path) {
  Shot s;
  s.px = support::readHostFile(path);
  EXPECT_EQ(s.px.size(), static_cast<size_t>(W * H)) << "no screen buffer in " << path;
  s.px.resize(W * H);
  return s;
}

Shot readLcd(const std::string& path) {
  support::Bytes raw = support::readHostFile(path);
  EXPECT_EQ(raw.size(), static_cast<size_t>(2 * W * H)) << "no LCD in " << path;
  raw.resize(2 * W * H);
  Shot s;
  s.lcd.resize(W * H);
  for (size_t i = 0; i < s.lcd.size(); ++i)
    s.lcd[i] = static_cast<uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  return s;
}

std::vector<bool> mask(const std::function<void()>& draw) {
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

std::vector<bool> textMask(const std::string& text, int x, int y, const unsigned char* font,
                           int size) {
  return mask([&] {
    Pokitto::Display::setFont(font);
    Pokitto::Display::fontSize = static_cast<uint8_t>(size);
    Pokitto::Display::setCursor(static_cast<int16_t>(x), static_cast<int16_t>(y));
    Pokitto::Display::print(text.c_str());
  });
}

::testing::AssertionResult sameInBox(const Shot& shot, const std::vector<bool>& expected,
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

::testing::AssertionResult sameInBox(const Shot& shot, const Shot& expected, int x, int y, int w,
                                     int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (shot.at(i, j) != expected.at(i, j))
        return ::testing::AssertionFailure() << "pixel (" << i << ", " << j << ") is "
                                             << int(shot.at(i, j)) << ", expected "
                                             << int(expected.at(i, j));
  return ::testing::AssertionSuccess();
}

namespace {

// The pixels of `colour` that the kit prints for the text at (x, y), on the device as it is:
// its screen buffer and font size are put back, the font and colours set back to the
// application's own. The end of the text's cells goes to *endX.
std::vector<bool> printed(const std::string& text, int x, int y, uint8_t colour,
                          const unsigned char* font, int size, int* endX) {
  using namespace Pokitto;
  const uint8_t* buffer = HostDevice::screenBuffer();
  const std::vector<uint8_t> saved(buffer, buffer + W * H);
  const uint8_t savedSize = Display::fontSize;
  const int16_t cursorX = Display::getCursorX(), cursorY = Display::getCursorY();
  Display::setInvisibleColor(255);
  Display::fillScreen(colour == 13 ? 12 : 13);
  Display::setInvisibleColor(9);
  Display::setFont(font);
  Display::fontSize = static_cast<uint8_t>(size);
  Display::setColor(colour, 9);
  Display::setCursor(static_cast<int16_t>(x), static_cast<int16_t>(y));
  Display::print(text.c_str());
  *endX = Display::getCursorX();
  std::vector<bool> m(W * H);
  for (int i = 0; i < W * H; ++i) m[static_cast<size_t>(i)] = buffer[i] == colour;
  Display::setInvisibleColor(255);
  for (int i = 0; i < W * H; ++i)
    Display::drawPixel(static_cast<int16_t>(i % W), static_cast<int16_t>(i / W), saved[static_cast<size_t>(i)]);
  Display::setInvisibleColor(9);
  Display::fontSize = savedSize;
  Display::setCursor(cursorX, cursorY);
  Display::setFont(font5x7);
  Display::setColor(3, 9);
  return m;
}

}  // namespace

::testing::AssertionResult textAt(const Shot& shot, const std::string& text, int x, int y,
                                  uint8_t colour, const unsigned char* font, int size,
                                  int trailing) {
  int endX = x;
  const std::vector<bool> expected = printed(text, x, y, colour, font, size, &endX);
  const int height = font[1] * size;
  return sameInBox(shot, expected, colour, x - 1, y - 1, endX - x + 1 + trailing, height + 2);
}

::testing::AssertionResult filled(const Shot& shot, int x, int y, int w, int h, uint8_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (shot.at(i, j) != colour)
        return ::testing::AssertionFailure() << "pixel (" << i << ", " << j << ") is "
                                             << int(shot.at(i, j)) << ", not " << int(colour);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult bitmapAt(const Shot& shot, const unsigned char* bitmap, int x, int y,
                                    int under) {
  const int w = bitmap[0], h = bitmap[1];
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (x + i < 0 || y + j < 0 || x + i >= W || y + j >= H) continue;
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
