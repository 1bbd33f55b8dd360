// The window as the simulated device's source of frames: before each frame of input it shows
// the LCD, handles the keyboard and waits until real time has caught up with the device's
// virtual time, so the program runs at the device's speed. Keys come from the keyboard and,
// when a script is given, from the script as well (its captures run as in a headless run).
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "SdlWindow.h"
#include "platform/host/KeySource.h"
#include "sim/core/KeyScript.h"

class WindowFrames : public KeySource {
 public:
  // script may be null. F12 pictures go to screenshotDir/quernfold-NNN.png (the folder made when
  // missing), numbered on from the last picture already there.
  WindowFrames(SdlWindow& window, KeyScript* script, std::string screenshotDir);

  uint8_t nextFrame() override;
  // For HostDevice::setLcdHook, with the WindowFrames as user pointer: shows a push of the
  // buffer at once (a progress bar during a long job) and keeps the window responsive.
  static void lcdPushed(void* self);

  // The path of the picture numbered n (from 1).
  std::string screenshotPath(int n) const;

 private:
  void pace();
  void show();

  SdlWindow& window_;
  KeyScript* script_;
  std::string screenshotDir_;
  int screenshots_ = 0;
  bool started_ = false;
  std::chrono::steady_clock::time_point realStart_;
  uint64_t virtualStartUs_ = 0;
};
