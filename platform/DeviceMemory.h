// Reads and writes of device memory by address: flash, the boot ROM at 0x1FFF0000, RAM at
// 0x20000000 and the peripheral registers. On the device these are plain volatile accesses
// (platform/device/DeviceMemory.cpp); the simulator maps the same addresses onto its
// simulated regions (platform/host/DeviceMemory.cpp).
#pragma once
#include <cstdint>

namespace DeviceMemory {

uint8_t read8(uint32_t address);
uint32_t read32(uint32_t address);
void write8(uint32_t address, uint8_t value);
void write32(uint32_t address, uint32_t value);

constexpr uint32_t kBootRom = 0x1FFF0000;
constexpr uint32_t kBootRomSize = 0x8000;
constexpr uint32_t kUsbRam = 0x20000000;
constexpr uint32_t kNvicIcer0 = 0xE000E180;

}  // namespace DeviceMemory
