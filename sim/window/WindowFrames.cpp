#include "WindowFrames.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"
#include "platform/host/VirtualTime.h"
#include "sim/core/Capture.h"

WindowFrames::WindowFrames(SdlWindow& window, KeyScript* script, std::string screenshotDir)
    : window_(window), script_(script), screenshotDir_(std::move(screenshotDir)) {}

std::string WindowFrames::screenshotPath(int n) const {
  char name[32];
  std::snprintf(name, sizeof name, "quernfold-%03d.png", n);
  return screenshotDir_ + "/" + name;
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
  const auto due = realStart_ + microseconds(virtualUs - virtualStartUs_);
  if (due > now) {
    std::this_thread::sleep_until(due);
  } else if (now - due > milliseconds(250)) {
    // Far behind (the window was held, the host was busy): start counting again from here
    // instead of racing to catch up.
    realStart_ = now;
    virtualStartUs_ = virtualUs;
  }
}

void WindowFrames::show() {
  window_.present(HostDevice::lcd());
  window_.poll();
  if (window_.closed()) throw SimStop{SimStop::Quit, SimExit::kNormal, "the window was closed"};
  while (window_.takeScreenshotRequest()) {
    // The folder gathers the pictures of every run: a new one never replaces an older one.
    std::error_code ec;
    std::filesystem::create_directories(screenshotDir_, ec);
    std::string path = screenshotPath(++screenshots_), error;
    while (std::filesystem::exists(path, ec)) path = screenshotPath(++screenshots_);
    if (Capture::writePng(path, &error))
      std::printf("quernfold-window: screen saved to %s\n", path.c_str());
    else
      std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    std::fflush(stdout);
  }
  pace();
}

void WindowFrames::lcdPushed(void* self) { static_cast<WindowFrames*>(self)->show(); }

uint8_t WindowFrames::nextFrame() {
  show();
  uint8_t keys = window_.takeButtons();
  if (script_) keys |= script_->nextFrame();
  return keys;
}
