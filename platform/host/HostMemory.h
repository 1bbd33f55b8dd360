// Host-side access to the simulated memories behind the device-memory accessor.
#pragma once
#include "platform/DeviceMemory.h"
#include "platform/host/StateFile.h"

namespace HostDevice {
StateFile& eepromState();
StateFile& flashState();
StateFile& bootRomState();
// RAM bank at 0x20000000 (2 KB), where the loader hand-over text goes.
uint8_t* usbRam();
constexpr uint32_t kUsbRamSize = 0x800;
// The interrupt controller's enabled interrupts (bit n = interrupt n).
uint32_t enabledInterrupts();
}  // namespace HostDevice
