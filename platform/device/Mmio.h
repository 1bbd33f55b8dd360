// The register layer of the device's drivers: 32-bit reads and writes of peripheral registers
// by address, and a busy wait. The drivers are templates over this layer, so that the host's
// tests run the same driver code against models of the hardware.
#pragma once
#include <cstdint>

struct Mmio {
  static uint32_t read(uint32_t address) { return *reinterpret_cast<volatile uint32_t*>(address); }
  static void write(uint32_t address, uint32_t value) {
    *reinterpret_cast<volatile uint32_t*>(address) = value;
  }
  static void delayMs(uint32_t ms);  // Timebase.cpp
};
