// The kit's frame loop.
#pragma once
#include <cstdint>

namespace Pokitto {
namespace Core {

// Starts the device: display, buttons, sound, clock. Called once, first.
void begin();

// Returns true when a new frame is due, after sampling the buttons. The next call pushes the
// whole screen buffer (or the given rectangle) to the LCD and returns false. Every call feeds
// the music stream.
bool update(bool useDirectMode = false, uint8_t updRectX = 0, uint8_t updRectY = 0,
            uint8_t updRectW = 220, uint8_t updRectH = 176);

// Frame period becomes 1000 / fps milliseconds (integer division).
void setFrameRate(uint8_t fps);

// Milliseconds since start.
uint32_t getTime();

}  // namespace Core
}  // namespace Pokitto
