// The time base: CT32B1 counts milliseconds freely (prescale 48000 at 48 MHz); the kit reads
// its counter and never counts interrupts. Its match 0 interrupt only wakes the core from a
// wait: the sound timer's interrupt runs at every sample, but only once the sound has begun,
// and a wait must end even with no interrupt but its own.
#include "platform/Core.h"
#include "platform/device/Chip.h"
#include "platform/device/DeviceKit.h"
#include "platform/device/Mmio.h"

namespace DeviceKit {

void timebaseBegin() {
  using namespace Chip;
  Mmio::write(Syscon::SYSAHBCLKCTRL, Mmio::read(Syscon::SYSAHBCLKCTRL) | kClockCt32b1);
  Mmio::write(CT32B1 + Timer::TCR, Timer::kReset);
  Mmio::write(CT32B1 + Timer::PR, kCpuKhz - 1);
  Mmio::write(CT32B1 + Timer::MR0, ~0u);
  Mmio::write(CT32B1 + Timer::MCR, Timer::kMr0Interrupt);
  Mmio::write(CT32B1 + Timer::TCR, Timer::kEnable);
  Mmio::write(NVIC_ISER0, 1u << kIrqCt32b1);
}

uint32_t millis() { return Mmio::read(Chip::CT32B1 + Chip::Timer::TC); }

bool sleepWithin(uint32_t since, uint32_t ms) {
  Mmio::write(Chip::CT32B1 + Chip::Timer::MR0, since + ms);
  // With interrupts masked an interrupt still ends WFI, and one that comes between the look
  // at the time and the sleep stays pending until then instead of being taken before it.
  interruptsOff();
  const bool waiting = millis() - since < ms;
  if (waiting) asm volatile("wfi" ::: "memory");
  interruptsOn();
  return waiting;
}

}  // namespace DeviceKit

extern "C" void CT32B1_IRQHandler() {
  Mmio::write(Chip::CT32B1 + Chip::Timer::IR, Chip::Timer::kMr0Interrupt);
}

void Mmio::delayMs(uint32_t ms) {
  const uint32_t start = DeviceKit::millis();
  while (DeviceKit::sleepWithin(start, ms + 1)) {
  }
}
