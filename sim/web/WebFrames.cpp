#include "WebFrames.h"

#include <emscripten.h>

#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"

// The page's side (page/quernfold.js sets these on the module): shows the LCD, plays the
// samples, and resolves once real time has reached dueMs (performance.now()).
EM_ASYNC_JS(void, quernfold_page_frame,
            (const uint16_t* lcd, const uint8_t* sound, int soundCount, double dueMs), {
              await Module.pageFrame(HEAPU16.subarray(lcd >> 1, (lcd >> 1) + 220 * 176),
                                     HEAPU8.subarray(sound, sound + soundCount), dueMs);
            });
EM_JS(int, quernfold_page_buttons, (), { return Module.pageButtons(); });

namespace {
// A frame of real time at the browser's usual 60 Hz: a job without frames yields this often.
constexpr double kYieldEveryMs = 1000.0 / 60;
// Further behind than this (a hidden tab, a busy host): count again from now instead of racing.
constexpr double kMaxLagMs = 250;
}  // namespace

void WebFrames::yieldToPage() {
  const double now = emscripten_get_now();
  const uint64_t virtualUs = VirtualTime::nowUs();
  if (!started_ || now - (realStartMs_ + (virtualUs - virtualStartUs_) / 1000.0) > kMaxLagMs) {
    started_ = true;
    realStartMs_ = now;
    virtualStartUs_ = virtualUs;
  }
  const double due = realStartMs_ + (virtualUs - virtualStartUs_) / 1000.0;
  quernfold_page_frame(HostDevice::lcd(), sound_.data(), static_cast<int>(sound_.size()), due);
  sound_.clear();
  lastYieldMs_ = emscripten_get_now();
}

uint8_t WebFrames::nextFrame() {
  yieldToPage();
  return static_cast<uint8_t>(quernfold_page_buttons());
}

void WebFrames::lcdPushed(void* self) {
  auto* frames = static_cast<WebFrames*>(self);
  if (emscripten_get_now() - frames->lastYieldMs_ >= kYieldEveryMs) frames->yieldToPage();
}

void WebFrames::soundPlayed(const uint8_t* samples, size_t count, void* self) {
  auto& sound = static_cast<WebFrames*>(self)->sound_;
  // A long job without frames keeps at most a second of sound for the page.
  if (sound.size() + count <= 11025) sound.insert(sound.end(), samples, samples + count);
}
