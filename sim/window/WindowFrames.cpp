/*
 * Paces the simulated program by the real clock and stands between the device and the user. Both
 * ways in, a frame of input and a push of the LCD, go through show(), which draws, handles events,
 * feeds the GIF and waits in pace(). Only nextFrame() holds the program while paused and collects
 * its buttons. Clearing started_ makes the next pace() count from that moment, which the speed
 * change and the pause rely on.
 */
#include "WindowFrames.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"
#include "platform/host/VirtualTime.h"
#include "sim/core/Capture.h"

namespace {
constexpr int kFastFactor = 4;
}  // namespace

WindowFrames::WindowFrames(SdlWindow& window, KeyScript* script, KeyRecorder* keys,
                           std::string screenshotDir)
    : window_(window), script_(script), keys_(keys), screenshotDir_(std::move(screenshotDir)) {}

std::string WindowFrames::screenshotPath(int n, const char* extension) const {
  char name[32];
  std::snprintf(name, sizeof name, "quernfold-%03d%s", n, extension);
  return screenshotDir_ + "/" + name;
}

std::string WindowFrames::nextFree(const char* extension) {
  // The folder gathers the files of every run: a new one never replaces an older one.
  std::error_code ec;
  std::filesystem::create_directories(screenshotDir_, ec);
  // Pictures and GIFs share one counter, so after quernfold-001.png the next GIF of the run is
  // numbered 002 or higher. An error in exists() counts as a free name.
  std::string path = screenshotPath(++screenshots_, extension);
  while (std::filesystem::exists(path, ec)) path = screenshotPath(++screenshots_, extension);
  return path;
}

void WindowFrames::pace() {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  const uint64_t virtualUs = VirtualTime::nowUs();
  if (!started_) {
    started_ = true;
    realStart_ = now;
    virtualStartUs_ = virtualUs;
    return;
  }
  // A point 400000 us of device time after the start is due 400 ms later, or 100 ms at 4x.
  const auto due =
      realStart_ + microseconds((virtualUs - virtualStartUs_) / (fast_ ? kFastFactor : 1));
  if (due > now) {
    std::this_thread::sleep_until(due);
  } else if (now - due > milliseconds(250)) {
    // Far behind (the window was held, the host was busy): start counting again from here
    // instead of racing to catch up.
    realStart_ = now;
    virtualStartUs_ = virtualUs;
  }
}

void WindowFrames::updateState() {
  std::string state;
  if (paused_) state = "paused: N = one frame, P = go on";
  if (fast_) state += std::string(state.empty() ? "" : ", ") + "4x";
  if (gif_.isOpen()) state += std::string(state.empty() ? "" : ", ") + "recording a GIF";
  window_.setState(state);
}

bool WindowFrames::startGif(const std::string& path, int scale, std::string* error) {
  // Kept so that a GIF started later with G has the same scale.
  gifScale_ = scale;
  if (!gif_.open(path, scale, error)) return false;
  gif_.frame(HostDevice::lcd(), VirtualTime::nowUs());
  updateState();
  return true;
}

bool WindowFrames::endGif(std::string* error) {
  if (!gif_.isOpen()) return true;
  const std::string path = gif_.path();
  if (!gif_.close(VirtualTime::nowUs(), error)) return false;
  std::printf("quernfold-window: GIF saved to %s\n", path.c_str());
  std::fflush(stdout);
  return true;
}

void WindowFrames::handleRequests() {
  bool changed = false;
  while (window_.takeRequest(SdlWindow::kPause)) {
    paused_ = !paused_;
    changed = true;
  }
  while (window_.takeRequest(SdlWindow::kStep)) {
    // N in a running program only pauses it; the next N lets a frame through.
    if (paused_) step_ = true;
    paused_ = true;
    changed = true;
  }
  while (window_.takeRequest(SdlWindow::kFast)) {
    fast_ = !fast_;
    started_ = false;  // the pace counts afresh from here
    changed = true;
  }
  while (window_.takeRequest(SdlWindow::kGif)) {
    std::string error;
    if (gif_.isOpen()) {
      if (!endGif(&error)) std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    } else if (!startGif(nextFree(".gif"), gifScale_, &error)) {
      std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    }
    changed = true;
  }
  if (changed) updateState();
}

void WindowFrames::show() {
  window_.present(HostDevice::lcd());
  window_.poll();
  // Unwinds out of the running program, which is inside a frame or LCD call at this point.
  if (window_.closed()) throw SimStop{SimStop::Quit, SimExit::kNormal, "the window was closed"};
  while (window_.takeScreenshotRequest()) {
    const std::string path = nextFree(".png");
    std::string error;
    if (Capture::writePng(path, &error))
      std::printf("quernfold-window: screen saved to %s\n", path.c_str());
    else
      std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    std::fflush(stdout);
  }
  handleRequests();
  gif_.frame(HostDevice::lcd(), VirtualTime::nowUs());
  pace();
}

// Does not hold the program when paused: a pause asked for here takes effect at the next
// nextFrame().
void WindowFrames::lcdPushed(void* self) { static_cast<WindowFrames*>(self)->show(); }

uint8_t WindowFrames::nextFrame() {
  show();
  // Paused: the same frame stays on screen, the window answers, the device waits.
  while (paused_ && !step_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    show();
    // The pace starts afresh after each pass, so the time spent paused is not made up for
    // afterwards.
    started_ = false;
  }
  step_ = false;
  uint8_t keys = window_.takeButtons();
  if (script_) keys |= script_->nextFrame();
  // Comes after the script's keys are merged in, so the recording holds what the program was
  // given, whichever source it came from.
  if (keys_) keys_->frame(keys);
  return keys;
}
