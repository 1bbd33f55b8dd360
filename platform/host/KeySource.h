// Where the simulated buttons come from: one call per frame of input (each frame the kit's
// frame update starts, and each direct Buttons::update() poll). A script source throws
// SimStop when it is used up.
#pragma once
#include <cstdint>

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The buttons held in the next frame: bit n = button n (0 LEFT ... 6 C).
  virtual uint8_t nextFrame() = 0;
};
