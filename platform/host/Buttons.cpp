// The seven buttons and their held counts, fed one frame at a time from the key source.
#include "platform/Buttons.h"

#include <cstring>

#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"
#include "platform/host/VirtualTime.h"

namespace {

// Held count per button: 0 is idle and 255 marks the one frame after a release, so counting must
// never reach 255.
uint8_t g_count[Pokitto::NUM_BUTTONS];
KeySource* g_source = nullptr;
uint8_t g_held = 0;
uint64_t g_frames = 0;
uint64_t g_frameLimit = 0;

// Bit b of mask stands for button b. The count wraps from 254 to 2, not to 1, so pressed() does
// not fire again during a long hold.
void advanceCounts(uint8_t mask) {
  for (int b = 0; b < Pokitto::NUM_BUTTONS; ++b) {
    uint8_t& n = g_count[b];
    if (mask & (1u << b)) {
      if (n == 0 || n == 255) {
        n = 1;
      } else if (n == 254) {
        n = 2;
      } else {
        ++n;
      }
    } else {
      // A button held for three frames gives 1, 2, 3, 255, 0; a new press during the 255 frame
      // starts at 1 again.
      n = (n == 0 || n == 255) ? 0 : 255;
    }
  }
}

}  // namespace

namespace HostDevice {

void resetButtons() {
  std::memset(g_count, 0, sizeof g_count);
  g_source = nullptr;
  g_held = 0;
  g_frames = 0;
  g_frameLimit = 0;
}

void setKeySource(KeySource* source) { g_source = source; }
void setHeld(uint8_t mask) { g_held = mask; }
uint64_t framesConsumed() { return g_frames; }
uint8_t heldCount(uint8_t button) { return button < Pokitto::NUM_BUTTONS ? g_count[button] : 0; }
void setFrameLimit(uint64_t frames) { g_frameLimit = frames; }

// A limit of 0 means no limit. The test comes before the key source is asked, so a limit of 10
// lets ten frames through and throws on the eleventh call.
void sampleButtonsForFrame() {
  if (g_frameLimit && g_frames >= g_frameLimit) {
    throw SimStop{SimStop::FrameLimit, SimExit::Fault,
                  "frame limit of " + std::to_string(g_frameLimit) + " frames reached"};
  }
  const uint8_t mask = g_source ? g_source->nextFrame() : g_held;
  ++g_frames;
  advanceCounts(mask);
}

}  // namespace HostDevice

namespace Pokitto {
namespace Buttons {

void update() {
  HostDevice::sampleButtonsForFrame();
  VirtualTime::advanceUs(HostDevice::kPollUs);
  HostDevice::serviceSound();
}

bool pressed(uint8_t button) { return button < NUM_BUTTONS && g_count[button] == 1; }

bool repeat(uint8_t button, uint16_t period) {
  if (button >= NUM_BUTTONS) return false;
  const uint8_t n = g_count[button];
  if (period < 2) return n >= 1 && n <= 254;
  // 255 has to be excluded because 255 % 2 is 1, which would report a release as a repeat.
  return n != 255 && n % period == 1;
}

uint8_t timeHeld(uint8_t button) {
  if (button >= NUM_BUTTONS) return 0;
  return g_count[button] == 255 ? 0 : g_count[button];
}

}  // namespace Buttons
}  // namespace Pokitto
