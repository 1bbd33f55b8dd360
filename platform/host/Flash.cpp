// Program flash: 256-byte pages programmed into the flash state file, with the sector erase
// rules of the kit, and the hand-over to another program image.
#include "platform/Flash.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/HeapMeter.h"
#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "platform/host/SimStop.h"
#include "platform/host/VirtualTime.h"

namespace {

// Device time: erasing takes about 100 ms per 4 KB of flash, programming a page 1 ms.
constexpr uint64_t kEraseUsPer4K = 100000;
constexpr uint64_t kProgramPageUs = 1000;

void erase(uint32_t from, uint32_t to) {
  auto& f = HostDevice::flashState();
  std::memset(f.data() + from, 0xFF, to - from);
  f.sync(from, to - from);
  VirtualTime::advanceUs(kEraseUsPer4K * ((to - from + 4095) / 4096));
}

bool isSectorStart(uint32_t address) {
  if (address < 0x18000) return address % 0x1000 == 0;
  return (address - 0x18000) % 0x8000 == 0;
}

uint32_t sectorEnd(uint32_t address) {
  if (address < 0x18000) return address + 0x1000;
  return address + 0x8000;
}

}  // namespace

int CopyPageToFlash(uint32_t address, const uint8_t* data) {
  // The chip refuses addresses that are not page aligned or lie outside the flash.
  if (!data || address % kFlashPageSize != 0 || address >= kFlashSize) return 1;
  HostDevice::persistentWrite();
  if (address == 0x39000) {
    erase(0x38000, 0x40000);
  } else if (isSectorStart(address)) {
    erase(address, sectorEnd(address));
  }
  // Programming only clears bits: a page that was not erased keeps the AND of both.
  auto& f = HostDevice::flashState();
  uint8_t* page = f.data() + address;
  for (uint32_t i = 0; i < kFlashPageSize; ++i) page[i] &= data[i];
  f.sync(address, kFlashPageSize);
  VirtualTime::advanceUs(kProgramPageUs);
  return 0;
}

void start_application(uint32_t address) {
  const HeapMeter::Paused paused;  // the hand-over's message is the simulator's
  const uint8_t* ram = HostDevice::usbRam();
  std::string name;
  for (uint32_t i = 0; i < HostDevice::kUsbRamSize && ram[i]; ++i)
    name += static_cast<char>(ram[i]);
  char text[64];
  std::snprintf(text, sizeof text, "start_application 0x%08X", address);
  std::string message = std::string(text) + ", file name \"" + name + "\"";
  std::printf("%s\n", message.c_str());
  std::fflush(stdout);
  throw SimStop{SimStop::StartApplication, SimExit::kStartApplication, message};
}
