#include "WindowRun.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SdlAudio.h"
#include "SdlWindow.h"
#include "WindowFrames.h"
#include "app/Quernfold.h"
#include "platform/host/HostDevice.h"
#include "sim/core/CostReport.h"
#include "sim/core/SimHarness.h"
#include "sim/core/SimOptions.h"

namespace {

int usageError(const std::string& message) {
  std::fprintf(stderr, "quernfold-window: %s\n%s", message.c_str(), SimOptions::usage());
  return SimExit::kUsage;
}

}  // namespace

int quernfold_window_run(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!options.parse(argc, argv, &error)) return usageError(error);
  if (options.help) {
    std::printf("%s%s", SimOptions::usage(), SimOptions::optionHelp());
    std::printf(
        "\nIn the window: arrows; Z or Enter = A; X or Backspace = B; C = C; F12 saves a PNG of\n"
        "the screen in %s; Escape or closing the window ends the run.\n",
        QUERNFOLD_SCREENSHOT_DIR);
    return 0;
  }
  if (options.headless)
    return usageError("--headless: the window always opens one; quernfold-sim runs headless");
  if (!options.chooseFiles(QUERNFOLD_SAMPLE_DIR, &error)) {
    std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    return SimExit::kUsage;
  }

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "quernfold-window: no display: %s\n", SDL_GetError());
    return kNoDisplay;
  }
  // SDL ends last, after the window and the sound below are gone, on every way out.
  struct SdlEnd {
    ~SdlEnd() { SDL_Quit(); }
  } sdlEnd;
  // Without a display SDL falls back to drawing nowhere; that is no window for a user (unless
  // it was asked for by name).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
      !std::getenv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "quernfold-window: no display (SDL found only its '%s' video driver)\n",
                 driver.c_str());
    return kNoDisplay;
  }
  SdlWindow window;
  if (!window.open(&error)) {
    std::fprintf(stderr, "quernfold-window: no window: %s\n", error.c_str());
    return kNoDisplay;
  }
  SdlAudio audio;
  {
    // The sound libraries SDL tries in turn report each failure on stderr themselves; one
    // line of ours says it better when no sound device is there.
    std::fflush(stderr);
    const int savedErr = dup(2);
    const int devNull = open("/dev/null", O_WRONLY);
    if (savedErr >= 0 && devNull >= 0) dup2(devNull, 2);
    const bool sound = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && audio.open(&error);
    if (savedErr >= 0) {
      dup2(savedErr, 2);
      close(savedErr);
    }
    if (devNull >= 0) close(devNull);
    if (!sound) std::fprintf(stderr, "quernfold-window: no sound: %s\n", SDL_GetError());
  }

  int code;
  {
    SimHarness sim(options.deviceConfig());
    if (!sim.ok()) {
      std::fprintf(stderr, "quernfold-window: %s\n", sim.error().c_str());
      return SimExit::kUsage;
    }
    KeyScript script;
    if (!options.script.empty() && !script.load(options.script, &error)) {
      return usageError(error);
    }
    std::vector<std::string> notes;
    const bool inserted = options.insertCard(&error, &notes);
    for (const std::string& n : notes) std::fprintf(stderr, "quernfold-window: %s\n", n.c_str());
    if (!inserted) {
      std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
      return SimExit::kUsage;
    }
    // F12 pictures: the build's screenshots folder, or the one QUERNFOLD_SCREENSHOTS names.
    const char* shots = std::getenv("QUERNFOLD_SCREENSHOTS");
    WindowFrames frames(window, options.script.empty() ? nullptr : &script,
                        shots && *shots ? shots : QUERNFOLD_SCREENSHOT_DIR);
    if (audio.isOpen()) HostDevice::setSoundTap(&SdlAudio::tap, &audio);
    HostDevice::setLcdHook(&WindowFrames::lcdPushed, &frames);
    options.armFaults();
    sim.setFrameLimit(options.maxFrames);
    if (!options.costReport.empty()) CostReport::start();
    const SimHarness::Result r = sim.run([&] {
      HostDevice::setKeySource(&frames);
      quernfold_entry();
    });
    if (!options.costReport.empty() && !CostReport::write(options.costReport, &error))
      std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    if (const std::string note = options.cardEndNote(); !note.empty())
      std::fprintf(stderr, "quernfold-window: %s\n", note.c_str());
    if (r.outcome == SimHarness::Fault || r.outcome == SimHarness::FrameLimit)
      std::fprintf(stderr, "quernfold-window: %s\n", r.message.c_str());
    code = r.exitCode;
    HostDevice::setSoundTap(nullptr, nullptr);
    HostDevice::setLcdHook(nullptr, nullptr);
  }
  return code;
}
