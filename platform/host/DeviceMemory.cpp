// Device memory by address: flash, the boot ROM, the RAM banks and the interrupt controller.
// Any other address is a device fault and ends the run.
#include "platform/DeviceMemory.h"

#include <cstdio>
#include <cstring>

#include "platform/Flash.h"
#include "platform/LittleEndian.h"
#include "platform/host/HeapMeter.h"
#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "platform/host/SimStop.h"

namespace {

constexpr uint32_t kMainRam = 0x10000000;
constexpr uint32_t kMainRamSize = 0x8000;
constexpr uint32_t kUsbRam1 = 0x20004000;
constexpr uint32_t kNvicIser0 = 0xE000E100;

uint8_t g_mainRam[kMainRamSize];
uint8_t g_usbRam0[HostDevice::kUsbRamSize];
uint8_t g_usbRam1[HostDevice::kUsbRamSize];
// Enabled at start: timer 0 (18), which drives the sound output.
constexpr uint32_t kEnabledAtStart = 1u << 18;
uint32_t g_enabled = kEnabledAtStart;

[[noreturn]] void fault(const char* what, uint32_t address) {
  char text[96];
  std::snprintf(text, sizeof text, "device fault: %s at address 0x%08X", what, address);
  std::fprintf(stderr, "%s\n", text);
  const HeapMeter::Paused paused;  // the message is the simulator's
  throw SimStop{SimStop::Fault, SimExit::kFault, text};
}

// The byte at address, or null when nothing is mapped there. writable: RAM only.
uint8_t* locate(uint32_t address, bool write) {
  if (address < kFlashSize) return write ? nullptr : HostDevice::flashState().data() + address;
  if (address - DeviceMemory::kBootRom < DeviceMemory::kBootRomSize) {
    return write ? nullptr : HostDevice::bootRomState().data() + (address - DeviceMemory::kBootRom);
  }
  if (address - kMainRam < kMainRamSize) return g_mainRam + (address - kMainRam);
  if (address - DeviceMemory::kUsbRam < HostDevice::kUsbRamSize) {
    return g_usbRam0 + (address - DeviceMemory::kUsbRam);
  }
  if (address - kUsbRam1 < HostDevice::kUsbRamSize) return g_usbRam1 + (address - kUsbRam1);
  return nullptr;
}

}  // namespace

namespace HostDevice {
void resetMemory() {
  std::memset(g_mainRam, 0, sizeof g_mainRam);
  std::memset(g_usbRam0, 0, sizeof g_usbRam0);
  std::memset(g_usbRam1, 0, sizeof g_usbRam1);
  g_enabled = kEnabledAtStart;
}
uint8_t* usbRam() { return g_usbRam0; }
uint32_t enabledInterrupts() { return g_enabled; }
bool soundInterruptEnabled() { return g_enabled & (1u << 18); }
}  // namespace HostDevice

namespace DeviceMemory {

uint8_t read8(uint32_t address) {
  const uint8_t* p = locate(address, false);
  if (!p) fault("read of an unmapped byte", address);
  return *p;
}

uint32_t read32(uint32_t address) {
  if (address % 4) fault("unaligned word read", address);
  if (address == kNvicIcer0 || address == kNvicIser0) return g_enabled;
  const uint8_t* p = locate(address, false);
  if (!p) fault("read of an unmapped word", address);
  return LittleEndian::read32(p);
}

void write8(uint32_t address, uint8_t value) {
  uint8_t* p = locate(address, true);
  if (!p) fault("write of a byte outside RAM", address);
  *p = value;
}

void write32(uint32_t address, uint32_t value) {
  if (address % 4) fault("unaligned word write", address);
  if (address == kNvicIcer0) {
    HostDevice::serviceSound();  // play up to now before the interrupt stops
    g_enabled &= ~value;
    return;
  }
  if (address == kNvicIser0) {
    HostDevice::serviceSound();
    g_enabled |= value;
    return;
  }
  uint8_t* p = locate(address, true);
  if (!p) fault("write of a word outside RAM", address);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace DeviceMemory
