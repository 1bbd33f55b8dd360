// Power cuts at a chosen write to the EEPROM or the flash, for the tests that check what such
// a cut leaves behind.
#include "platform/host/HeapMeter.h"
#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"

namespace {
uint64_t g_writes = 0;
uint64_t g_cutAt = 0;  // the write that does not land; 0 = none
}  // namespace

namespace HostDevice {

void resetPowerCut() {
  g_writes = 0;
  g_cutAt = 0;
}

void cutPowerAtWrite(uint64_t k) { g_cutAt = k ? g_writes + k : 0; }

uint64_t persistentWrites() { return g_writes; }

void persistentWrite() {
  ++g_writes;
  if (g_cutAt != 0 && g_writes >= g_cutAt) {
    g_cutAt = 0;
    const HeapMeter::Paused paused;  // the message is the simulator's
    throw SimStop{SimStop::Fault, SimExit::kPowerCut, "power cut"};
  }
}

}  // namespace HostDevice
