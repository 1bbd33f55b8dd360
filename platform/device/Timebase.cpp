// The time base: CT32B1 counts milliseconds freely (prescale 48000 at 48 MHz); the kit reads
// its counter and never counts interrupts.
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
  Mmio::write(CT32B1 + Timer::MCR, 0);
  Mmio::write(CT32B1 + Timer::TCR, Timer::kEnable);
}

uint32_t millis() { return Mmio::read(Chip::CT32B1 + Chip::Timer::TC); }

}  // namespace DeviceKit

void Mmio::delayMs(uint32_t ms) {
  const uint32_t start = DeviceKit::millis();
  while (DeviceKit::millis() - start <= ms) {
  }
}
