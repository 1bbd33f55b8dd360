// quernfold-board: runs the console's linked image on the emulated board (BoardRunner.h)
// with the simulator's key scripts and captures. See BoardOptions.h for the command line.
// Exit codes as quernfold-sim's: 0 the script ended (or `quit`), 2 a bad option, script line
// or file, 3 the program started another image, 4 the run stopped on a fault or the frame
// limit.
#include <cstdio>
#include <string>

#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"
#include "platform/host/WavWriter.h"
#include "sim/board/BoardCostReport.h"
#include "sim/board/BoardOptions.h"
#include "sim/board/BoardRunner.h"
#include "sim/core/Capture.h"
#include "sim/core/KeyScript.h"

namespace {

// The screen callbacks in main() capture nothing, so they reach the board through this pointer.
BoardRunner* g_board = nullptr;
// Owns the pixels handed to Capture; a returned pointer holds only until the next capture refills
// the vector.
std::vector<uint8_t> g_buffer;

// For a bad command line or script: the usage text follows the message. failure() is for files
// that can't be used, where the usage would not help; both give the same exit code.
int usageError(const std::string& message) {
  std::fprintf(stderr, "quernfold-board: %s\n%s", message.c_str(), BoardOptions::usage());
  return SimExit::kUsage;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "quernfold-board: %s\n", message.c_str());
  return SimExit::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  BoardOptions options;
  std::string error;
  if (!options.parse(argc, argv, QUERNFOLD_FIRMWARE_IMAGE, &error)) return usageError(error);
  // Answered before any file is chosen or opened, so help works without a card or an image.
  if (options.sim.help) {
    std::printf("%s%s", BoardOptions::usage(), BoardOptions::optionHelp());
    return 0;
  }
  SimOptions& sim = options.sim;
  if (!sim.chooseFiles(QUERNFOLD_SAMPLE_DIR, &error)) return failure(error);

  KeyScript script;
  if (!sim.script.empty()) {
    if (!script.load(sim.script, &error)) return usageError(error);
  } else {
    // Stands in for a script so that the run has an end; the count has to agree with the message
    // below.
    script.parse("wait 100\n", "<idle>", &error);
    std::fprintf(stderr, "quernfold-board: no --script given; ran 100 idle frames\n");
  }

  BoardRunner::Setup setup;
  setup.image = options.image;
  setup.elf = options.elf;
  // --no-card wins over whatever card path the options hold.
  setup.card = sim.noCard ? "" : sim.card;
  setup.eeprom = sim.eeprom;
  setup.flash = sim.flash;
  setup.bootrom = sim.bootrom;
  // value_or() tells a missing --time from a given one, so --time 0 is passed on as 0.
  setup.epoch = sim.time.value_or(HostDevice::kScriptedEpoch);
  setup.battery = sim.battery;
  setup.writeProtected = sim.readOnly;
  setup.waitStates = options.waitStates;
  setup.maxFrames = sim.maxFrames;
  BoardRunner board;
  if (!board.open(setup, &error)) return failure(error);

  // Set before the callbacks are installed and the run starts, because a capture dereferences it.
  g_board = &board;
  Capture::setScreen({[] { return g_board->lcd(); },
                      [] {
                        g_buffer = g_board->screenBuffer();
                        // Fixes the size at 220 * 176 = 38720 bytes, so the pointer covers a full
                        // screen whatever length the board returned.
                        g_buffer.resize(220 * 176);
                        return static_cast<const uint8_t*>(g_buffer.data());
                      }});
  WavWriter wav;
  if (!sim.audioOut.empty()) {
    if (!wav.open(sim.audioOut, 11025, &error)) return failure(error);
    // The sink refers to wav, which therefore has to stay alive for as long as the board runs.
    board.setSampleSink([&wav](uint8_t sample) { wav.write(&sample, 1); });
  }
  BoardCostReport report(board);
  // The hook gets the report as a void pointer and casts it back to BoardCostReport, so exactly
  // that type has to be passed. It must be set before run(), or the first screens go unrecorded.
  if (!sim.costReport.empty()) script.setCaptureHook(&BoardCostReport::captured, &report);

  const BoardRunner::Result r = board.run(&script);
  wav.close();
  // A failed save or report is only printed: the exit code still tells how the run itself ended.
  if (!board.save(&error)) std::fprintf(stderr, "quernfold-board: %s\n", error.c_str());
  if (!sim.costReport.empty() && !report.write(sim.costReport, &error))
    std::fprintf(stderr, "quernfold-board: %s\n", error.c_str());
  // For these two outcomes the message says why the run stopped; other outcomes are told by the
  // exit code alone.
  if (r.outcome == BoardRunner::Fault || r.outcome == BoardRunner::FrameLimit)
    std::fprintf(stderr, "quernfold-board: %s\n", r.message.c_str());
  return r.exitCode;
}
