// The frame loop: one call starts a frame (buttons sampled), the next pushes the buffer.
#include "platform/Core.h"

#include "platform/Display.h"
#include "platform/Eeprom.h"
#include "platform/Sound.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "platform/kit/FrameLoop.h"

namespace {

bool g_frameOpen = false;  // a frame was started and its push is still due
bool g_anyFrame = false;   // at least one frame was started
uint64_t g_frameStartUs = 0;
uint32_t g_periodMs = 1000 / FrameLoop::kDefaultFps;

}  // namespace

namespace HostDevice {
void resetCore() {
  g_frameOpen = false;
  g_anyFrame = false;
  g_frameStartUs = 0;
  g_periodMs = 1000 / FrameLoop::kDefaultFps;
}
}  // namespace HostDevice

namespace Pokitto {
namespace Core {

// Starts the frame loop; the speaker volume comes from the device settings byte in the EEPROM.
void begin() {
  HostDevice::resetCore();
  Sound::setVolume(eeprom_read_byte(FrameLoop::kVolumeAddress));
}

bool update(bool useDirectMode, uint8_t updRectX, uint8_t updRectY, uint8_t updRectW,
            uint8_t updRectH) {
  // The music stream is refilled here, one buffer a call at most, so that a slow card costs
  // the sound a gap and not the screen its frames.
  HostDevice::serviceSound();
  HostDevice::feedStream();
  if (g_frameOpen) {
    g_frameOpen = false;
    if (!useDirectMode) Display::update(false, updRectX, updRectY, updRectW, updRectH);
    HostDevice::serviceSound();
    return false;
  }
  // Wait (in device time) until the frame period since the last frame start has passed.
  const uint64_t now = VirtualTime::nowUs();
  if (g_anyFrame) {
    const uint64_t due = g_frameStartUs + static_cast<uint64_t>(g_periodMs) * 1000;
    if (now < due) VirtualTime::advanceUs(due - now);
  }
  HostDevice::sampleButtonsForFrame();
  g_frameStartUs = VirtualTime::nowUs();
  g_anyFrame = true;
  g_frameOpen = true;
  HostDevice::serviceSound();
  return true;
}

void setFrameRate(uint8_t fps) { g_periodMs = fps ? 1000u / fps : 0; }

// Each reading takes a microsecond of device time, so that a loop waiting on the clock
// alone still gets to its end.
uint32_t getTime() {
  VirtualTime::advanceUs(HostDevice::kClockReadUs);
  return static_cast<uint32_t>(VirtualTime::nowUs() / 1000);
}

}  // namespace Core
}  // namespace Pokitto
