// Puts the simulated device into its power-on state.
#include "platform/host/HostDevice.h"

#include "platform/Clock.h"
#include "platform/fat/FatHooks.h"
#include "platform/host/VirtualTime.h"

namespace {
DeviceConfig g_config;
}

namespace HostDevice {

bool reset(const DeviceConfig& config, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  shutdown();
  g_config = config;
  resetTime();
  resetDisplay();
  resetLcd();
  resetButtons();
  resetCore();
  resetMemory();
  resetPowerCut();
  resetClock(config.epoch.value_or(kScriptedEpoch));
  resetAnalog(config.batteryVolts, config.referenceZero);
  // The card stamps files with the RTC and spends its sector time on the virtual clock.
  FatHooks::setClock([] { return Pokitto::time(nullptr); });
  FatHooks::setCostSink(&VirtualTime::advanceUs);
  if (!resetStorage(config, error)) return false;
  if (!resetSound(config, error)) return false;
  return true;
}

void shutdown() {
  shutdownSound();
  shutdownStorage();
}

const DeviceConfig& config() { return g_config; }

}  // namespace HostDevice
