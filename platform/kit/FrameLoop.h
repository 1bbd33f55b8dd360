// What both kits' frame loops (Core.h) start with.
#pragma once
#include <cstdint>

namespace FrameLoop {

// Frames per second until Core::setFrameRate.
constexpr uint8_t kDefaultFps = 20;
// The EEPROM byte of the speaker volume (the device settings' level x 32), which Core::begin
// applies.
constexpr uint16_t kVolumeAddress = 4000;

}  // namespace FrameLoop
