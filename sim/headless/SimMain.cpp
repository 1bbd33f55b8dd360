// quernfold-sim: runs the program on the simulated device. See SimOptions.h for the command
// line and KeyScript.h for the scripts. Exit codes: 0 the script ended (or `quit`), 2 a bad
// option, script line or state file, or a card image another program writes, 3 the program started
// another image (start_application), 4 a device fault, 5 a power cut (--cut-power-at-write),
// 6 the frame limit (--max-frames).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "WindowRun.h"
#include "app/Quernfold.h"
#include "sim/core/CostReport.h"
#include "sim/core/SimHarness.h"
#include "sim/core/SimOptions.h"

namespace {

int usageError(const std::string& message) {
  std::fprintf(stderr, "quernfold-sim: %s\n%s", message.c_str(), SimOptions::usage());
  return SimExit::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!options.parse(argc, argv, &error)) return usageError(error);
  if (options.help) {
    std::printf("%s%s%s", SimOptions::usage(), SimOptions::optionHelp(), quernfold_capture_help());
    return 0;
  }

  // An interactive run (no script, not --headless) opens the window front end where there is
  // a display; without one it runs headless as below.
  if (!options.headless && options.script.empty() &&
      (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))) {
    const int code = quernfold_window_run(argc, argv);
    if (code != kNoDisplay) return code;
  }

  if (!options.chooseFiles(QUERNFOLD_SAMPLE_DIR, &error)) {
    std::fprintf(stderr, "quernfold-sim: %s\n", error.c_str());
    return SimExit::kUsage;
  }
  SimHarness sim(options.deviceConfig());
  if (!sim.ok()) {
    std::fprintf(stderr, "quernfold-sim: %s\n", sim.error().c_str());
    return SimExit::kUsage;
  }
  if (!options.script.empty()) {
    if (!sim.scriptFile(options.script, &error)) return usageError(error);
  } else {
    // No script: a short idle tour, so that a plain start shows the program is alive.
    sim.script("wait 100\n");
    std::fprintf(stderr, "quernfold-sim: no --script given; ran 100 idle frames\n");
  }
  std::vector<std::string> notes;
  const bool inserted = options.insertCard(&error, &notes);
  for (const std::string& n : notes) std::fprintf(stderr, "quernfold-sim: %s\n", n.c_str());
  if (!inserted) {
    std::fprintf(stderr, "quernfold-sim: %s\n", error.c_str());
    return SimExit::kUsage;
  }
  options.armFaults();
  sim.setFrameLimit(options.maxFrames);
  if (!options.costReport.empty()) CostReport::start();

  const SimHarness::Result r = sim.run(quernfold_entry);
  if (const std::string note = options.cardEndNote(); !note.empty())
    std::fprintf(stderr, "quernfold-sim: %s\n", note.c_str());
  if (!options.costReport.empty() && !CostReport::write(options.costReport, &error)) {
    std::fprintf(stderr, "quernfold-sim: %s\n", error.c_str());
  }
  switch (r.outcome) {
    case SimHarness::Fault:
    case SimHarness::FrameLimit:
      std::fprintf(stderr, "quernfold-sim: %s\n", r.message.c_str());
      break;
    case SimHarness::Returned:
    case SimHarness::ScriptEnd:
    case SimHarness::Quit:
    case SimHarness::StartApplication:
      break;
  }
  return r.exitCode;
}
