/*
 * Runs the program in a window from the command line to the exit code. Its own options are taken
 * out first and the rest goes to SimOptions; help and options that do not parse end the run before
 * SDL starts. Then come the display, which is required, the sound, which is not, and the harness,
 * script, card and frame source, joined to the device by hooks for the length of the run.
 * Afterwards the reports, the GIF and the key recording are written. Declaration order matters,
 * since the hooks and WindowFrames hold pointers to locals.
 */
#include "WindowRun.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KeyRecorder.h"
#include "SdlAudio.h"
#include "SdlWindow.h"
#include "WindowFrames.h"
#include "app/Quernfold.h"
#include "platform/host/HostDevice.h"
#include "sim/core/CostReport.h"
#include "sim/core/SimHarness.h"
#include "sim/core/SimOptions.h"

namespace {

// Text without its first occurrence of what.
std::string without(std::string text, const std::string& what) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.erase(at, what.size());
  return text;
}

// The simulator's usage, named for this front end, with its own options and without
// --headless, which the window refuses.
std::string usage() {
  std::string text = without(SimOptions::usage(), " [--headless]");
  const std::string sim = "quernfold-sim", self = "quernfold-window";
  const std::string indent(self.size() - sim.size(), ' ');
  // 7 is the length of "usage: ". A text that starts otherwise keeps its name.
  if (text.compare(0, 7 + sim.size(), "usage: " + sim) == 0) text.replace(7, sim.size(), self);
  // The new name is 3 letters longer, so continuation lines, those starting with a space, move
  // right by 3 to stay aligned. The size check stops at a final newline, which has no character
  // after it.
  for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();
       at = text.find('\n', at + 1))
    if (text[at + 1] == ' ') text.insert(at + 1, indent);
  return text + "                        [--record FILE] [--gif FILE] [--gif-scale N]\n";
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "quernfold-window: %s\n%s", message.c_str(), usage().c_str());
  return SimExit::kUsage;
}

// The window's own options, taken out of the command line before the simulator's are read.
struct WindowOptions {
  std::string record;  // --record FILE
  std::string gif;     // --gif FILE
  int gifScale = 1;    // --gif-scale N
};

bool takeWindowOptions(int* argc, char** argv, WindowOptions* out, std::string* error) {
  // Kept arguments move down in place, which cannot overwrite an unread one, as kept never passes
  // i. With "prog --gif a.gif --time 5", argv becomes "prog --time 5" and argc goes from 5 to 3.
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string opt = argv[i];
    if (opt != "--record" && opt != "--gif" && opt != "--gif-scale") {
      argv[kept++] = argv[i];
      continue;
    }
    // Only a missing or empty value is refused; one that starts with dashes is taken as it is.
    if (i + 1 >= *argc || !*argv[i + 1]) {
      *error = "option " + opt + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    if (opt == "--record") {
      out->record = value;
    } else if (opt == "--gif") {
      out->gif = value;
    } else {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      // *end catches trailing text, as in 4x, and text with no number; a number too large for long
      // comes back as its limit and fails the range.
      if (*end || n < 1 || n > 8) {
        *error = "option --gif-scale takes a whole number from 1 to 8, not '" + value + "'";
        return false;
      }
      out->gifScale = static_cast<int>(n);
    }
  }
  *argc = kept;
  // Keeps argv ended by null, as main() got it; kept is at most the old count, so the slot exists.
  argv[kept] = nullptr;
  return true;
}

}  // namespace

const char* quernfold_capture_help() {
  return "\nCaptures (key script lines png FILE, lcd FILE, fb FILE):\n"
         "  png FILE  the LCD as a PNG, 220 x 176, 8 bits a channel\n"
         "  lcd FILE  the LCD raw: 220 x 176 RGB565 words, little-endian, row by row from the\n"
         "            top left (77440 bytes)\n"
         "  fb FILE   the screen buffer raw: 220 x 176 palette indices, a byte each, row by row\n"
         "            (38720 bytes); the picture before the palette turns it into colours\n";
}

int quernfold_window_run(int argc, char** argv) {
  SimOptions options;
  WindowOptions own;
  std::string error;
  if (!takeWindowOptions(&argc, argv, &own, &error)) return usageError(error);
  if (!options.parse(argc, argv, &error)) return usageError(error);
  // Answered before files are chosen or SDL is started, so help needs neither.
  if (options.help) {
    std::printf("%s%s", usage().c_str(),
                without(SimOptions::optionHelp(), "  --headless          no window\n").c_str());
    std::printf(
        "  --record FILE       write the buttons the program was given in the window as a key\n"
        "                      script when the run ends; quernfold-sim --script FILE replays it\n"
        "                      (with the --time the file names, on the files the run started "
        "with)\n"
        "  --gif FILE          record the run as an animated GIF, a picture for each change of\n"
        "                      the LCD shown as long as the device showed it\n"
        "  --gif-scale N       the GIF at N times the LCD's size (1 to 8; 1)\n");
    std::printf("%s", quernfold_capture_help());
    std::printf(
        "\nIn the window: arrows; Z or Enter = A; X or Backspace = B; C = C. F12 saves a PNG of\n"
        "the screen and G starts or ends a GIF (numbered on from run to run, in\n"
        "%s); P pauses and resumes, N runs one frame (and pauses), F\n"
        "runs at 4x speed or back at 1x. Escape or closing the window ends the run.\n",
        QUERNFOLD_SCREENSHOT_DIR);
    return 0;
  }
  if (options.headless)
    return usageError("--headless: the window always opens one; quernfold-sim runs headless");
  if (!options.chooseFiles(QUERNFOLD_SAMPLE_DIR, &error)) {
    std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    return SimExit::kUsage;
  }

  // Video alone: sound starts separately below, so that its failure does not end the run.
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
  // SDL_Init succeeds with these drivers too, so its result alone does not tell.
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
    // Redirects only when stderr was saved, or there would be no way to restore it.
    if (savedErr >= 0 && devNull >= 0) dup2(devNull, 2);
    const bool sound = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && audio.open(&error);
    // stderr comes back before the message below, which would otherwise be lost too.
    if (savedErr >= 0) {
      dup2(savedErr, 2);
      close(savedErr);
    }
    if (devNull >= 0) close(devNull);
    if (!sound) std::fprintf(stderr, "quernfold-window: no sound: %s\n", SDL_GetError());
  }

  // Declared outside the block so that the harness and frames are gone before the function
  // returns, while window and audio, which they use, still exist.
  int code;
  {
    // The clock's start, once: a recording names it for its replay.
    const DeviceConfig config = options.deviceConfig();
    SimHarness sim(config);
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
    // Printed before the check, so that the notes appear even when the insertion fails.
    for (const std::string& n : notes) std::fprintf(stderr, "quernfold-window: %s\n", n.c_str());
    if (!inserted) {
      std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
      return SimExit::kUsage;
    }
    // F12 pictures: the build's screenshots folder, or the one QUERNFOLD_SCREENSHOTS names.
    const char* shots = std::getenv("QUERNFOLD_SCREENSHOTS");
    // Declared before frames, which keeps pointers to keys and script and so must go first.
    KeyRecorder keys;
    WindowFrames frames(window, options.script.empty() ? nullptr : &script,
                        own.record.empty() ? nullptr : &keys,
                        shots && *shots ? shots : QUERNFOLD_SCREENSHOT_DIR);
    // Started before the program, so the first picture is the LCD as it stands then, shown until
    // the first change.
    if (!own.gif.empty() && !frames.startGif(own.gif, own.gifScale, &error)) {
      std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
      return SimExit::kUsage;
    }
    if (audio.isOpen()) HostDevice::setSoundTap(&SdlAudio::tap, &audio);
    HostDevice::setLcdHook(&WindowFrames::lcdPushed, &frames);
    options.armFaults();
    sim.setFrameLimit(options.maxFrames);
    if (!options.costReport.empty()) CostReport::start();
    const SimHarness::Result r = sim.run([&] {
      HostDevice::setKeySource(&frames);
      quernfold_entry();
    });
    // A report that cannot be written is only mentioned; the exit code stays that of the run. The
    // same holds for the GIF and the key recording below.
    if (!options.costReport.empty() && !CostReport::write(options.costReport, &error))
      std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    if (const std::string note = options.cardEndNote(); !note.empty())
      std::fprintf(stderr, "quernfold-window: %s\n", note.c_str());
    // The last picture lasts until the device time at which the run stopped. If G ended the GIF
    // already, nothing is left to do.
    if (!frames.endGif(&error)) std::fprintf(stderr, "quernfold-window: %s\n", error.c_str());
    if (!own.record.empty()) {
      // A replay must start at the same clock, so the header names a time even when the
      // configuration holds none, falling back on kScriptedEpoch.
      const int64_t epoch = config.epoch.value_or(HostDevice::kScriptedEpoch);
      const std::string header =
          "# The buttons pressed in quernfold-window, " + std::to_string(keys.frames()) +
          " frames. Replay on the files the run started with:\n#   quernfold-sim --time " +
          std::to_string(epoch) + " --script FILE\n";
      std::ofstream out(own.record, std::ios::binary);
      out << keys.script(header);
      // Closing first flushes the file, so the test below also catches a late write error such as
      // a full disk.
      out.close();
      if (out)
        std::printf("quernfold-window: keys recorded in %s\n", own.record.c_str());
      else
        std::fprintf(stderr, "quernfold-window: cannot write '%s'\n", own.record.c_str());
    }
    if (r.outcome == SimHarness::Fault || r.outcome == SimHarness::FrameLimit)
      std::fprintf(stderr, "quernfold-window: %s\n", r.message.c_str());
    code = r.exitCode;
    // The hooks hold plain pointers to audio and frames, so they are cleared before the block ends
    // and frames is destroyed.
    HostDevice::setSoundTap(nullptr, nullptr);
    HostDevice::setLcdHook(nullptr, nullptr);
  }
  return code;
}
