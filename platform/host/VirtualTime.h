// The simulator's virtual clock. Everything that takes device time (frames, LCD pushes, card
// sectors) advances it; nothing reads the host's clock.
#pragma once
#include <cstdint>

namespace VirtualTime {

// Microseconds since the simulated device started.
uint64_t nowUs();
// Lets device time pass (a sector transfer, a push to the LCD, a frame's wait).
void advanceUs(uint64_t us);

}  // namespace VirtualTime
