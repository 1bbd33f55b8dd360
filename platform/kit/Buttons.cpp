// The held counts and what Buttons.h reads of them, for both kits (HeldCounts.h);
// Buttons::update, the sampling of the buttons, is each target's own.
#include "platform/Buttons.h"

#include <cstring>

#include "platform/kit/HeldCounts.h"

namespace {
uint8_t g_count[Pokitto::NUM_BUTTONS];
}

namespace HeldCounts {

void advance(uint8_t mask) {
  for (int b = 0; b < Pokitto::NUM_BUTTONS; ++b) {
    uint8_t& n = g_count[b];
    if (mask & (1u << b)) {
      n = (n == 0 || n == 255) ? 1 : n == 254 ? 2 : n + 1;
    } else {
      n = (n == 0 || n == 255) ? 0 : 255;
    }
  }
}

uint8_t of(uint8_t button) { return button < Pokitto::NUM_BUTTONS ? g_count[button] : 0; }

void reset() { std::memset(g_count, 0, sizeof g_count); }

}  // namespace HeldCounts

namespace Pokitto {
namespace Buttons {

bool pressed(uint8_t button) { return button < NUM_BUTTONS && g_count[button] == 1; }

bool repeat(uint8_t button, uint16_t period) {
  if (button >= NUM_BUTTONS) return false;
  const uint8_t n = g_count[button];
  if (period < 2) return n >= 1 && n <= 254;
  return n != 255 && n % period == 1;
}

uint8_t timeHeld(uint8_t button) {
  if (button >= NUM_BUTTONS) return 0;
  return g_count[button] == 255 ? 0 : g_count[button];
}

}  // namespace Buttons
}  // namespace Pokitto
