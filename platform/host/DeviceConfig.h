// What a simulated device starts with: its state files and the values of its inputs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct DeviceConfig {
  // State files, created when missing (EEPROM all zero, flash erased to 0xFF) and written
  // through on every change. Empty: the state lives in memory for this run only.
  std::string eepromPath;
  std::string flashPath;
  // The 32 KB boot ROM, read-only. Empty: the synthetic pattern of HostDevice::bootRomByte.
  std::string bootRomPath;
  // The real-time clock at start, seconds since 1970. Unset: HostDevice::kScriptedEpoch.
  std::optional<int64_t> epoch;
  // The battery voltage the ADC reports, and whether the reference input reads 0.
  double batteryVolts = 3.7;
  bool referenceZero = false;
  // Records what the speaker plays (8-bit mono, 11025 Hz) into this WAV file.
  std::string audioOutPath;
};
