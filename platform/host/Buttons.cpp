// The seven buttons, fed one frame at a time from the key source into the held counts
// (HeldCounts.h).
#include "platform/Buttons.h"

#include "platform/host/HeapMeter.h"
#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"
#include "platform/host/VirtualTime.h"
#include "platform/kit/HeldCounts.h"

namespace {

KeySource* g_source = nullptr;
uint8_t g_held = 0;
uint64_t g_frames = 0;
uint64_t g_frameLimit = 0;

}  // namespace

namespace HostDevice {

void resetButtons() {
  HeldCounts::reset();
  g_source = nullptr;
  g_held = 0;
  g_frames = 0;
  g_frameLimit = 0;
}

void setKeySource(KeySource* source) { g_source = source; }
void setHeld(uint8_t mask) { g_held = mask; }
uint64_t framesConsumed() { return g_frames; }
uint8_t heldCount(uint8_t button) { return HeldCounts::of(button); }
void setFrameLimit(uint64_t frames) { g_frameLimit = frames; }

void sampleButtonsForFrame() {
  // The key source is the simulator's (a script with its captures, a front end, a test).
  const HeapMeter::Paused paused;
  if (g_frameLimit && g_frames >= g_frameLimit) {
    throw SimStop{SimStop::FrameLimit, SimExit::kFrameLimit,
                  "frame limit of " + std::to_string(g_frameLimit) + " frames reached"};
  }
  const uint8_t mask = g_source ? g_source->nextFrame() : g_held;
  ++g_frames;
  HeldCounts::advance(mask);
}

}  // namespace HostDevice

namespace Pokitto {
namespace Buttons {

void update() {
  HostDevice::sampleButtonsForFrame();
  VirtualTime::advanceUs(HostDevice::kPollUs);
  HostDevice::serviceSound();
}

}  // namespace Buttons
}  // namespace Pokitto
