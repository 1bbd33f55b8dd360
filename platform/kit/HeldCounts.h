// The buttons' held counts behind Buttons.h, as both kits keep them; each target samples its
// buttons (Buttons::update) and advances the counts.
#pragma once
#include <cstdint>

#include "platform/Buttons.h"

namespace HeldCounts {

// The counts, read by Buttons.h's calls (platform/kit/Buttons.cpp).
extern uint8_t g_counts[Pokitto::kNumButtons];

// One frame of one button (0 <= button < NUM_BUTTONS).
inline void advance(int button, bool held) {
  uint8_t& n = g_counts[button];
  if (held) {
    n = (n == 0 || n == 255) ? 1 : n == 254 ? 2 : n + 1;
  } else {
    n = (n == 0 || n == 255) ? 0 : 255;
  }
}
// One frame of every button: bit b of mask set while button b is held.
void advance(uint8_t mask);
// The raw count of a button (255 in the frame after a release; 0 for a button past the last).
uint8_t of(uint8_t button);
// Every count to 0.
void reset();

}  // namespace HeldCounts
