// The buttons' held counts behind Buttons.h, as both kits keep them; each target samples its
// buttons (Buttons::update) and advances the counts with the mask of those held.
#pragma once
#include <cstdint>

namespace HeldCounts {

// One frame of input: bit b of mask set while button b is held.
void advance(uint8_t mask);
// The raw count of a button (255 in the frame after a release; 0 for a button past the last).
uint8_t of(uint8_t button);
// Every count to 0.
void reset();

}  // namespace HeldCounts
