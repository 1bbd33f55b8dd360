// Drawing scenes that exercise every primitive of the kit's screen buffer at its edges (odd
// and even columns, clipping, the invisible colour, both fonts and sizes, wrapping): pushed by
// the device's LCD driver and by the simulator, and the two LCDs compared.
#pragma once

namespace scenes {

constexpr int kCount = 7;
// Sets the display state and draws scene n (0 <= n < kCount) into the screen buffer.
void draw(int n);

}  // namespace scenes
