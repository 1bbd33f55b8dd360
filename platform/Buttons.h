// The seven buttons. Per button the kit keeps an 8-bit count of the frames it has been held:
// 1 in the first frame, counting up to 254, then on from 2 again; 255 in the frame after the
// release, then 0.
#pragma once
#include <cstdint>

namespace Pokitto {

enum Button : uint8_t {
  BTN_LEFT = 0,
  BTN_UP = 1,
  BTN_RIGHT = 2,
  BTN_DOWN = 3,
  BTN_A = 4,
  BTN_B = 5,
  BTN_C = 6,
};
constexpr uint8_t kNumButtons = 7;

namespace Buttons {

// Samples the buttons anew and advances the held counts (Core::update does this each frame).
void update();

// True in the first frame of a press (count 1).
bool pressed(uint8_t button);

// period < 2: true while held (count 1..254). Otherwise true when the count is not 255 and
// count % period == 1: the first frame of a press and then every period-th frame.
bool repeat(uint8_t button, uint16_t period);

// The held count, 0 for the frame after a release (255).
uint8_t timeHeld(uint8_t button);

}  // namespace Buttons
}  // namespace Pokitto
