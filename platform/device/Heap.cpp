// The heap: the RAM between the screen buffer and the stack, and no more. When it is used
// up, allocation stops the device with a report instead of running into the stack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/device/DeviceKit.h"

extern "C" {
extern uint8_t __heap_start[], __heap_end[];

void* _sbrk(ptrdiff_t increment) {
  static uint8_t* top = __heap_start;
  if (increment < 0 || increment > __heap_end - top) return reinterpret_cast<void*>(-1);
  uint8_t* old = top;
  top += increment;
  return old;
}
}

namespace {
void* allocate(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) DeviceKit::fault("out of memory, bytes", static_cast<uint32_t>(size));
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
