// The heap the program may use, in bytes as the console's allocator takes them (each block its
// request rounded up to 8 bytes, and 8 more). The console's heap is the arena between the
// screen buffer and the stack, whatever the static data leave of the RAM: the footprint check
// (tools/firmware/footprint.py, which reads the figure from here) fails the firmware build when
// that arena is smaller than the budget, and the tests hold the whole program's runs in the
// simulator to it (tests/robust, tests/samplecard; the simulator's meter is
// platform/host/HeapMeter.h). The budget is 4 KB, below the arena of the current layout, so
// that the static data can still grow a little without taking the heap the program needs.
#pragma once
#include <cstdint>

namespace HeapBudget {
constexpr uint32_t kBytes = 4096;
}  // namespace HeapBudget
