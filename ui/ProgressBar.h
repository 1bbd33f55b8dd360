// The bars of the screens and dialogs (progress, gauges, volume): a rounded track in
// Palette::Dim, and from its left the filled part in Palette::Confirm.
#pragma once
#include <cstdint>

namespace ProgressBar {

// The track at (x, y), width x height with corners of `radius`, and its first `filled`
// pixels filled; nothing is filled when `filled` is 0 (each caller decides from which width
// on its filled part shows).
void draw(int16_t x, int16_t y, int16_t width, int16_t height, int16_t radius, int16_t filled);

}  // namespace ProgressBar
