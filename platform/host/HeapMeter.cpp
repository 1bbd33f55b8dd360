// The global operator new and delete of every host program that links the simulator, with the
// meter of the application's heap (HeapMeter.h). The blocks themselves come from malloc as
// before (so the sanitizers still see each one); the counted ones are kept in a table of their
// own, by address, that needs no allocation.
#include "platform/host/HeapMeter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace HeapMeter {
namespace {

// The counted blocks live now, by address: open addressing with linear probing. A device-
// shaped program holds a few hundred blocks at most; should a run hold more than the table
// takes, the blocks past it stay charged for ever (the figure only grows: it stays a bound).
// The table keeps each address inverted, so that the leak checker of the sanitizer build does
// not take it for a pointer that keeps the block reachable.
constexpr size_t kSlots = 8192;
constexpr size_t kMaxHeld = kSlots * 3 / 4;

struct Slot {
  uintptr_t key;  // ~address, 0: free
  size_t request;
  size_t charged;
};

Slot g_table[kSlots];
size_t g_held = 0;
size_t g_live = 0;
size_t g_peak = 0;
bool g_record = false;
Block g_peakBlocks[kMaxHeld];
size_t g_peakCount = 0;
std::atomic<size_t> g_anyHeld{0};  // g_held, read without the lock by every delete
std::mutex g_lock;

thread_local bool t_counting = false;

uintptr_t keyOf(const void* p) { return ~reinterpret_cast<uintptr_t>(p); }

size_t home(uintptr_t key) {
  uintptr_t x = key >> 4;
  x ^= x >> 17;
  x *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(x >> 20) & (kSlots - 1);
}

void notePeak() {
  if (g_live <= g_peak) return;
  g_peak = g_live;
  if (!g_record) return;
  g_peakCount = 0;
  for (const Slot& s : g_table)
    if (s.key) g_peakBlocks[g_peakCount++] = Block{s.request, s.charged};
}

void charge(void* p, size_t request, size_t charged) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_live += charged;
  if (g_held < kMaxHeld) {
    const uintptr_t key = keyOf(p);
    size_t i = home(key);
    while (g_table[i].key) i = (i + 1) & (kSlots - 1);
    g_table[i] = Slot{key, request, charged};
    g_anyHeld.store(++g_held, std::memory_order_relaxed);
  }
  notePeak();
}

// Takes the block out of the table when it was counted (backward-shift deletion keeps every
// other block reachable from its home slot).
void release(void* p) {
  if (!p || g_anyHeld.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard<std::mutex> lock(g_lock);
  const uintptr_t key = keyOf(p);
  size_t i = home(key);
  while (g_table[i].key && g_table[i].key != key) i = (i + 1) & (kSlots - 1);
  if (!g_table[i].key) return;
  g_live -= g_table[i].charged;
  g_table[i] = Slot{};
  g_anyHeld.store(--g_held, std::memory_order_relaxed);
  for (size_t j = (i + 1) & (kSlots - 1); g_table[j].key; j = (j + 1) & (kSlots - 1)) {
    const size_t h = home(g_table[j].key);
    // The entry at j may move to the hole at i unless its home lies cyclically in (i, j].
    const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
    if (stays) continue;
    g_table[i] = g_table[j];
    g_table[j] = Slot{};
    i = j;
  }
}

void* allocate(size_t size, size_t align, bool nothrow) {
  void* p;
  if (align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
    p = std::malloc(size ? size : 1);
  } else {
    p = std::aligned_alloc(align, (std::max<size_t>(size, 1) + align - 1) / align * align);
  }
  if (!p) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  if (t_counting) {
    // An over-aligned block costs the device up to its alignment in padding as well.
    charge(p, size, deviceBytes(size) + (align > 8 ? align - 8 : 0));
  }
  return p;
}

void deallocate(void* p) {
  release(p);
  std::free(p);
}

}  // namespace

void powerOn() {
  std::lock_guard<std::mutex> lock(g_lock);
  std::fill(std::begin(g_table), std::end(g_table), Slot{});
  g_held = 0;
  g_anyHeld.store(0, std::memory_order_relaxed);
  g_live = g_peak = 0;
  g_peakCount = 0;
}

size_t liveBytes() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_live;
}

size_t peakBytes() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_peak;
}

size_t liveBlocks() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_held;
}

void restartPeak() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_peak = 0;
  g_peakCount = 0;
  notePeak();
}

void recordPeakBlocks(bool on) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_record = on;
}

std::vector<Block> peakBlocks() {
  const Paused paused;
  std::vector<Block> blocks;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    blocks.assign(g_peakBlocks, g_peakBlocks + g_peakCount);
  }
  std::sort(blocks.begin(), blocks.end(),
            [](const Block& a, const Block& b) { return a.charged > b.charged; });
  return blocks;
}

template <bool on>
Switch<on>::Switch() : before_(t_counting) {
  t_counting = on;
}
template <bool on>
Switch<on>::~Switch() {
  t_counting = before_;
}
template class Switch<true>;
template class Switch<false>;

}  // namespace HeapMeter

using HeapMeter::allocate;
using HeapMeter::deallocate;

void* operator new(std::size_t size) { return allocate(size, 0, false); }
void* operator new[](std::size_t size) { return allocate(size, 0, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, 0, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, 0, true);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return allocate(size, size_t(align), false);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return allocate(size, size_t(align), false);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return allocate(size, size_t(align), true);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return allocate(size, size_t(align), true);
}

void operator delete(void* p) noexcept { deallocate(p); }
void operator delete[](void* p) noexcept { deallocate(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { deallocate(p); }
void operator delete(void* p, std::align_val_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::align_val_t) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { deallocate(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { deallocate(p); }
