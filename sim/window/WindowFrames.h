// The window as the simulated device's source of frames: before each frame of input it shows
// the LCD, handles the keyboard and waits until real time has caught up with the device's
// virtual time (a quarter of it at 4x speed), so the program runs at the device's speed. Keys
// come from the keyboard and, when a script is given, from the script as well (its captures
// run as in a headless run). While paused it shows the same frame and waits for a key: N lets
// one frame run, P resumes. The buttons of every frame go to a KeyRecorder when one is given,
// every change of the LCD to a GIF when one is being made.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "GifRecorder.h"
#include "KeyRecorder.h"
#include "SdlWindow.h"
#include "platform/host/KeySource.h"
#include "sim/core/KeyScript.h"

class WindowFrames : public KeySource {
 public:
  // script and keys may be null. F12 pictures and G's GIFs go to
  // screenshotDir/quernfold-NNN.png and .gif (the folder made when missing), numbered on from
  // the last one already there.
  WindowFrames(SdlWindow& window, KeyScript* script, KeyRecorder* keys, std::string screenshotDir);

  uint8_t nextFrame() override;
  // For HostDevice::setLcdHook, with the WindowFrames as user pointer: shows a push of the
  // buffer at once (a progress bar during a long job) and keeps the window responsive.
  static void lcdPushed(void* self);

  // Records the run as a GIF from now on (--gif); false with a message.
  bool startGif(const std::string& path, int scale, std::string* error);
  // Ends the GIF being made, if any (at the end of the run); false with a message.
  bool endGif(std::string* error);

  // The path of the file numbered n (from 1) with the extension (".png").
  std::string screenshotPath(int n, const char* extension = ".png") const;

 private:
  void pace();
  void show();
  void handleRequests();
  void updateState();
  std::string nextFree(const char* extension);

  SdlWindow& window_;
  KeyScript* script_;
  KeyRecorder* keys_;
  std::string screenshotDir_;
  int screenshots_ = 0;
  bool started_ = false;
  std::chrono::steady_clock::time_point realStart_;
  uint64_t virtualStartUs_ = 0;
  bool paused_ = false;
  bool step_ = false;  // one frame to run while paused
  bool fast_ = false;
  int gifScale_ = 1;
  GifRecorder gif_;
};
