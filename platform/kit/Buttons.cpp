// The held counts and what Buttons.h reads of them, for both kits (HeldCounts.h);
// Buttons::update, the sampling of the buttons, is each target's own.
#include "platform/Buttons.h"

#include <cstring>

#include "platform/kit/HeldCounts.h"

namespace HeldCounts {

uint8_t g_counts[Pokitto::kNumButtons];

void advance(uint8_t mask) {
  for (int b = 0; b < Pokitto::kNumButtons; ++b) advance(b, mask & (1u << b));
}

uint8_t of(uint8_t button) { return button < Pokitto::kNumButtons ? g_counts[button] : 0; }

void reset() { std::memset(g_counts, 0, sizeof g_counts); }

}  // namespace HeldCounts

namespace Pokitto {
namespace Buttons {

using HeldCounts::g_counts;

bool pressed(uint8_t button) { return button < kNumButtons && g_counts[button] == 1; }

bool repeat(uint8_t button, uint16_t period) {
  if (button >= kNumButtons) return false;
  const uint8_t n = g_counts[button];
  if (period < 2) return n >= 1 && n <= 254;
  return n != 255 && n % period == 1;
}

uint8_t timeHeld(uint8_t button) {
  if (button >= kNumButtons) return 0;
  return g_counts[button] == 255 ? 0 : g_counts[button];
}

}  // namespace Buttons
}  // namespace Pokitto
