// The real-time clock: seconds since 1970, running with virtual time.
#include "platform/Clock.h"

#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"

namespace {
int64_t g_base = 0;  // the clock's value at virtual time 0
int64_t nowSeconds() { return static_cast<int64_t>(VirtualTime::nowUs() / 1000000); }
}  // namespace

namespace HostDevice {
void resetClock(int64_t epoch) { g_base = epoch - nowSeconds(); }
}  // namespace HostDevice

namespace Pokitto {

std::time_t time(std::time_t* out) {
  const std::time_t t = static_cast<std::time_t>(g_base + nowSeconds());
  if (out) *out = t;
  return t;
}

// Like the device's counter register, the clock takes the low 32 bits of what it is set to.
void set_time(std::time_t seconds) {
  g_base = static_cast<int64_t>(static_cast<uint32_t>(seconds)) - nowSeconds();
}

}  // namespace Pokitto
