/*
 * Keeps simulated time as one global microsecond counter, which moves only through advanceUs and
 * returns to 0 in resetTime.
 */
#include "platform/host/VirtualTime.h"

#include "platform/host/HostDevice.h"

namespace {
uint64_t g_nowUs = 0;
}

namespace VirtualTime {
uint64_t nowUs() { return g_nowUs; }
void advanceUs(uint64_t us) { g_nowUs += us; }
}  // namespace VirtualTime

namespace HostDevice {
void resetTime() { g_nowUs = 0; }
}  // namespace HostDevice
