/*
 * Draws each picture on a new Canvas at the size asked for, placing shapes by fractions of width
 * and height. Later shapes paint over earlier ones, so the order of the calls decides what stays
 * visible.
 */
#include "SamplePictures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace samplecard {

Canvas SamplePictures::orientation(int w, int h) {
  Canvas c(w, h);
  for (int x = 0; x < w; ++x) {
    // The grey runs from 40 at the left to 220 at the right; max() avoids a division by zero for a
    // width of 1.
    int v = 40 + 180 * x / std::max(1, w - 1);
    c.fillRect(x, 0, 1, h, uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v));
  }
  // At least 7 rows, so that text 5 pixels high keeps a row free above and below.
  const int band = std::max(7, h / 5);
  c.fillRect(0, 0, w, band, 0xD02020);
  c.fillRect(0, h - band, w, band, 0x2040D0);
  // Drawn after the bands, so the green runs the full height.
  c.fillRect(0, 0, std::max(3, w / 20), h, 0x20A040);
  c.drawText(w / 2 - 6, (band - 5) / 2, "TOP", 0xFFFFFF, 1);
  c.drawText(w / 2 - 12, h - band + (band - 5) / 2, "BOTTOM", 0xFFFFFF, 1);
  return c;
}

Canvas SamplePictures::landscape(int w, int h) {
  Canvas c(w, h);
  c.gradient(0, 0, w, h * 2 / 3, 0x3060C0, 0xA0D0F0);
  c.fillCircle(w * 3 / 4, h / 5, std::max(4, h / 10), 0xFFE060);
  for (int x = 0; x < w; ++x) {
    // The far ridge stays between 0.47 and 0.63 of the height, above the sky's lower end at two
    // thirds, so no gap opens between them. The near ridge, from 0.66 down, never rises above it.
    int far = int(h * 0.55 + h * 0.08 * std::sin(x * 0.045));
    int near = int(h * 0.72 + h * 0.06 * std::sin(x * 0.03 + 1.3));
    c.fillRect(x, far, 1, h - far, 0x508040);
    c.fillRect(x, near, 1, h - near, 0x306020);
  }
  if (w > 220 && h > 176) {
    c.fillRect(0, 0, 220, 2, 0xFFFF00);
    c.fillRect(0, 174, 220, 2, 0xFFFF00);
    c.fillRect(0, 0, 2, 176, 0xFFFF00);
    c.fillRect(218, 0, 2, 176, 0xFFFF00);
    std::string size = std::to_string(w) + "X" + std::to_string(h);
    // A character is 4 pixels wide, doubled by the scale: "640X480" takes 56 and starts at 580,
    // which leaves a margin of 4.
    c.drawText(w - 4 * 2 * int(size.size()) - 4, h - 14, size, 0xFFFFFF, 2);
  }
  return c;
}

Canvas SamplePictures::testCard(int w, int h) {
  Canvas c(w, h, 0x101010);
  static const uint32_t kBars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                    0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  // Each width is the difference of two rounded edges, so the bars fill the picture without gaps:
  // at 220 pixels the edges are 0, 27, 55, 82 and so on.
  for (int i = 0; i < 8; ++i)
    c.fillRect(i * w / 8, 0, (i + 1) * w / 8 - i * w / 8, h * 2 / 3, kBars[i]);
  for (int x = 0; x < w; ++x) {
    int v = 255 * x / std::max(1, w - 1);
    c.fillRect(x, h * 2 / 3, 1, h / 6, uint32_t(v) * 0x010101);
  }
  c.drawText(6, h - 18, "QUERNFOLD TEST CARD", 0xFFFFFF, 2);
  c.fillRect(0, 0, w, 1, 0xFF8000);
  c.fillRect(0, h - 1, w, 1, 0xFF8000);
  c.fillRect(0, 0, 1, h, 0xFF8000);
  c.fillRect(w - 1, 0, 1, h, 0xFF8000);
  return c;
}

Canvas SamplePictures::stripes(int w, int h) {
  static const uint32_t kColours[7] = {0xFF0000, 0xFF8000, 0xFFFF00, 0x00C000,
                                       0x0080FF, 0x4000C0, 0xC000C0};
  Canvas c(w, h);
  // The colours repeat every 21 pixels.
  for (int x = 0; x < w; ++x) c.fillRect(x, 0, 1, h, kColours[(x / 3) % 7]);
  c.fillRect(0, 0, w, 2, 0xFFFFFF);
  return c;
}

Canvas SamplePictures::flower(int w, int h) {
  Canvas c(w, h);
  c.gradient(0, 0, w, h, 0x80B0FF, 0x2050A0);
  const int cx = w / 2, cy = h / 2 - 2, r = std::min(w, h) / 6;
  c.fillRect(cx - 1, cy, 3, h - cy, 0x208020);
  for (int i = 0; i < 6; ++i) {
    double a = i * 3.14159265 / 3;
    // Six petals stand 60 degrees apart at 1.3 radii, close enough to overlap; the yellow centre
    // drawn last covers their inner parts.
    c.fillCircle(cx + int(std::lround(r * 1.3 * std::cos(a))),
                 cy + int(std::lround(r * 1.3 * std::sin(a))), r, 0xF070B0);
  }
  c.fillCircle(cx, cy, r, 0xFFD020);
  return c;
}

}  // namespace samplecard
