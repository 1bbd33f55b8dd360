// Shared helpers of the device tests.
#pragma once
#include <unistd.h>
#include <string>

#include "platform/Pokitto.h"
#include "sim/core/SimHarness.h"

// A fresh folder for the files of one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/quernfold-device-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Counts pixels of a colour in a rectangle of the screen buffer.
inline int countColour(const SimHarness& sim, int x, int y, int w, int h, uint8_t c) {
  int n = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) n += sim.pixel(xx, yy) == c;
  return n;
}
