// The 4 KB EEPROM: bytes kept in the EEPROM state file, written through.
#include "platform/Eeprom.h"

#include <cstring>

#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "platform/host/VirtualTime.h"

namespace {
// Device time of the in-application-programming calls: a read costs little, a write about
// 1 ms per 64-byte page touched, as on the chip.
constexpr uint64_t kReadUs = 2;
constexpr uint64_t kWritePageUs = 1000;

void charge(uint32_t first, uint32_t count, bool write) {
  if (!write) {
    VirtualTime::advanceUs(kReadUs * (count ? count : 1));
    return;
  }
  if (!count) return;
  const uint32_t pages = (first + count - 1) / 64 - first / 64 + 1;
  VirtualTime::advanceUs(kWritePageUs * pages);
}
}  // namespace

uint8_t eeprom_read_byte(uint16_t address) {
  charge(address, 1, false);
  if (address >= kEepromSize) return 0xFF;
  return HostDevice::eepromState().data()[address];
}

void eeprom_write_byte(uint16_t address, uint8_t value) {
  if (address >= kEepromSize) return;
  HostDevice::persistentWrite();
  charge(address, 1, true);
  auto& e = HostDevice::eepromState();
  e.data()[address] = value;
  e.sync(address, 1);
}

void readEEPROM(uint16_t address, uint8_t* buffer, uint32_t count) {
  if (!buffer) return;
  charge(address, count, false);
  const uint8_t* src = HostDevice::eepromState().data();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t a = address + i;
    buffer[i] = a < kEepromSize ? src[a] : 0xFF;
  }
}

void writeEEPROM(uint16_t address, const uint8_t* buffer, uint32_t count) {
  if (!buffer || address >= kEepromSize) return;
  // Bytes beyond the end of the EEPROM are not written.
  if (count > static_cast<uint32_t>(kEepromSize - address)) count = kEepromSize - address;
  HostDevice::persistentWrite();
  charge(address, count, true);
  auto& e = HostDevice::eepromState();
  std::memcpy(e.data() + address, buffer, count);
  e.sync(address, count);
}
