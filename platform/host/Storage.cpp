// The device's persistent memories: EEPROM and flash (state files) and the boot ROM.
#include "platform/Eeprom.h"
#include "platform/Flash.h"
#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "platform/host/StateFile.h"

#include <cstring>

namespace {
StateFile g_eeprom;
StateFile g_flash;
StateFile g_bootRom;
const char kBootRomTag[] = "QUERNFOLD SIMULATED BOOT ROM";
}  // namespace

namespace HostDevice {

// The tag comes first, without its terminating zero. The bytes after it depend on the offset
// alone, so each run sees the same ROM: offset 300 gives 300 * 37 + 1 = 11101, whose low byte is
// 93.
uint8_t syntheticBootRomByte(uint32_t offset) {
  if (offset < sizeof kBootRomTag - 1) return static_cast<uint8_t>(kBootRomTag[offset]);
  return static_cast<uint8_t>((offset * 37 + (offset >> 8)) & 0xFF);
}

bool resetStorage(const DeviceConfig& config, std::string* error) {
  if (!g_eeprom.open("EEPROM", config.eepromPath, kEepromSize, 0x00, error)) return false;
  if (!g_flash.open("flash", config.flashPath, kFlashSize, 0xFF, error)) return false;
  if (config.bootRomPath.empty()) {
    // With an empty path open() only allocates the image and returns true, so its result needs no
    // check.
    g_bootRom.open("boot ROM", "", DeviceMemory::kBootRomSize, 0, error);
    for (uint32_t i = 0; i < DeviceMemory::kBootRomSize; ++i) {
      g_bootRom.data()[i] = syntheticBootRomByte(i);
    }
  } else if (!g_bootRom.load("boot ROM", config.bootRomPath, DeviceMemory::kBootRomSize, error)) {
    return false;
  }
  return true;
}

void shutdownStorage() {
  g_eeprom.close();
  g_flash.close();
  g_bootRom.close();
}

// A device used before any reset starts in its default power-on state.
static void ensureStarted() {
  // An empty image marks a state that was never set up. Closing keeps the bytes, so an access
  // after shutdownStorage() does not start a reset here.
  if (!g_eeprom.size() || !g_flash.size() || !g_bootRom.size()) reset(DeviceConfig{}, nullptr);
}
StateFile& eepromState() {
  ensureStarted();
  return g_eeprom;
}
StateFile& flashState() {
  ensureStarted();
  return g_flash;
}
StateFile& bootRomState() {
  ensureStarted();
  return g_bootRom;
}

}  // namespace HostDevice
