// Program flash by the boot ROM, and the hand-over to another program image.
#include "platform/Flash.h"

#include <cstring>

#include "platform/device/BootRom.h"
#include "platform/device/Chip.h"
#include "platform/device/DeviceKit.h"
#include "platform/device/Mmio.h"

namespace {

BootRom::Entry rom() { return reinterpret_cast<BootRom::Entry>(Chip::kIapEntry); }

// The boot ROM copies from word-aligned RAM only: a page elsewhere goes through a buffer of
// this call's own (its frame is on the stack for this case alone).
__attribute__((noinline)) int copyAligned(uint32_t address, const uint8_t* data) {
  alignas(4) uint8_t page[kFlashPageSize];
  std::memcpy(page, data, sizeof page);
  return BootRom::copyPage(rom(), address, page);
}

}  // namespace

int CopyPageToFlash(uint32_t address, const uint8_t* data) {
  DeviceKit::interruptsOff();
  const bool aligned = (reinterpret_cast<uintptr_t>(data) & 3) == 0;
  const int r =
      aligned || !data ? BootRom::copyPage(rom(), address, data) : copyAligned(address, data);
  DeviceKit::interruptsOn();
  return r;
}

void start_application(uint32_t address) {
  using namespace Chip;
  DeviceKit::interruptsOff();
  Mmio::write(SYST_CSR, 0);
  // The one place that writes the interrupt controller's clear registers.
  Mmio::write(NVIC_ICER0, ~0u);
  Mmio::write(NVIC_ICPR0, ~0u);
  Mmio::write(CT32B0 + Timer::TCR, 0);
  Mmio::write(Syscon::MAINCLKSEL, 0);  // back to the internal oscillator
  Mmio::write(Syscon::MAINCLKUEN, 0);
  Mmio::write(Syscon::MAINCLKUEN, 1);
  for (int port = 0; port < 3; ++port) Mmio::write(gpioDir(port), 0);
  Mmio::write(SCB_VTOR, address);
  const uint32_t stack = Mmio::read(address);
  const uint32_t entry = Mmio::read(address + 4);
  asm volatile(
      "mov sp, %0\n"
      "bx %1\n" ::"r"(stack),
      "r"(entry));
  __builtin_unreachable();
}
