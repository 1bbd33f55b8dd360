#include "platform/fat/FatHooks.h"

#include "platform/host/VirtualTime.h"

// Weak references: resolved when the simulated kit is part of the program, null otherwise.
// The kit's clock is declared here alone (not through its header, whose inline overload would
// make the address ambiguous and the reference strong).
namespace Pokitto {
std::time_t time(std::time_t* out) __attribute__((weak));
}
namespace VirtualTime {
void advanceUs(uint64_t us) __attribute__((weak));
}

namespace FatHooks {
namespace {
ClockFn clockFn = nullptr;
CostFn costFn = nullptr;
}  // namespace

void setClock(ClockFn fn) { clockFn = fn; }
void setCostSink(CostFn fn) { costFn = fn; }

std::time_t now() {
  if (clockFn) return clockFn();
  if (&Pokitto::time) return Pokitto::time(nullptr);
  return 0;
}

void spend(uint64_t us) {
  if (costFn) {
    costFn(us);
  } else if (&VirtualTime::advanceUs) {
    VirtualTime::advanceUs(us);
  }
}

}  // namespace FatHooks
