// The ADC (12 bits): the reference input on P0_22 reads full scale (or 0 on request), the
// battery pin P0_23 reads the configured voltage through the kit's divider: volts =
// battery * 2.67 * 2 / reference. Readings round up, so the voltage computed from them is
// never below the configured one (by less than 1.4 mV).
#include "platform/AnalogIn.h"

#include <algorithm>
#include <cmath>

#include "platform/host/HostDevice.h"

namespace {
uint16_t g_battery12 = 0;
bool g_referenceZero = false;

uint16_t raw12(const analogin_t* obj) {
  if (!obj) return 0;
  if (obj->pin == P0_22) return g_referenceZero ? 0 : 4095;
  if (obj->pin == P0_23) return g_battery12;
  return 0;
}
}  // namespace

namespace HostDevice {
void resetAnalog(double batteryVolts, bool referenceZero) {
  const double scaled = std::ceil(batteryVolts / (2.67 * 2) * 4095 - 1e-9);
  g_battery12 = static_cast<uint16_t>(std::clamp(scaled, 0.0, 4095.0));
  g_referenceZero = referenceZero;
}
}  // namespace HostDevice

void analogin_init(analogin_t* obj, PinName pin) {
  if (obj) obj->pin = pin;
}

uint16_t analogin_read_u16(analogin_t* obj) {
  const uint16_t v = raw12(obj);
  return static_cast<uint16_t>(v << 4 | v >> 8);
}

float analogin_read(analogin_t* obj) { return static_cast<float>(raw12(obj)) / 4095.0f; }
