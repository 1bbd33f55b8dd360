// The heap the application uses in a simulated run, as the device's allocator would charge it.
// HeapMeter.cpp replaces the global operator new and delete (every form) for the whole host
// program; a block counts when it is allocated on a thread whose switch is on (Counting) and
// stops counting when it is deleted, whoever deletes it. The harness switches counting on for
// the program's code (SimHarness::run, and the start-up statics in reset); the simulator's own
// machinery (key scripts and their captures, PNG writing, the front ends' hooks, the cost
// report, the card image's window, the messages of a SimStop) pauses it around its work
// (Paused), so what it allocates is not the program's.
//
// Each block is charged as the device's allocator (newlib-nano's malloc) takes it: the request
// rounded up to 8 bytes plus 8 for the block's header and alignment (deviceBytes). The host's
// objects are at least as big as the device's (8-byte pointers against 4, a 32-byte
// std::string against 24, the same 15 characters in place before a string takes the heap), so
// the peak of a host run is an upper bound of the live bytes the same run holds on the device.
// It counts live bytes only: the gaps that freed blocks leave in the device's arena (its
// fragmentation) are not modelled, nor what the C library would allocate by itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace HeapMeter {

// What the device's allocator takes for a request of `bytes` (a request of 0 takes one byte).
constexpr size_t deviceBytes(size_t bytes) { return ((bytes ? bytes : 1) + 7) / 8 * 8 + 8; }

// A device powered on: its heap empty. Blocks counted before stop counting, even when they
// are deleted later; the peak starts again at 0.
void powerOn();

// The bytes the program holds on the heap now, the most it held since powerOn() or
// restartPeak(), and its blocks now.
size_t liveBytes();
size_t peakBytes();
size_t liveBlocks();
// The peak starts again from what is held now.
void restartPeak();

// The blocks held at the peak (largest first): what makes it. Recorded only while
// recordPeakBlocks(true), since each new peak takes a copy of the live blocks.
struct Block {
  size_t request;  // the bytes asked for
  size_t charged;  // deviceBytes(request), or more for an over-aligned request
};
void recordPeakBlocks(bool on);
std::vector<Block> peakBlocks();

// While one lives, this thread's allocations count (`on`) or do not; guards nest, the
// innermost decides.
template <bool on>
class Switch {
 public:
  Switch();
  ~Switch();
  Switch(const Switch&) = delete;
  Switch& operator=(const Switch&) = delete;

 private:
  bool before_;
};
// The program's code.
using Counting = Switch<true>;
// The simulator's own work.
using Paused = Switch<false>;

}  // namespace HeapMeter
