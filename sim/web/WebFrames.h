// The browser page as the simulated device's source of frames. Before each frame of input it
// hands the LCD and the sound played since the last frame to the page, and yields to the
// browser until real time has caught up with the device's virtual time, so the program runs
// at the device's speed and the page stays responsive: the application's loop (and every
// dialog's own loop) never returns, so each yield suspends the whole call stack (emscripten's
// ASYNCIFY) and resumes it in a later animation frame. The buttons are those the page reports
// held, and those pressed and released again since the last frame, so a quick tap is never
// lost. A long job that pushes the LCD without frames (a progress bar) yields too, once real
// time has passed a frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/KeySource.h"

class WebFrames : public KeySource {
 public:
  uint8_t nextFrame() override;

  // For HostDevice::setLcdHook, with the WebFrames as user pointer.
  static void lcdPushed(void* self);
  // For HostDevice::setSoundTap, with the WebFrames as user pointer.
  static void soundPlayed(const uint8_t* samples, size_t count, void* self);

 private:
  void yieldToPage();

  std::vector<uint8_t> sound_;
  bool started_ = false;
  double realStartMs_ = 0;
  uint64_t virtualStartUs_ = 0;
  double lastYieldMs_ = 0;
};
