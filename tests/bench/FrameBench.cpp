// A busy headless frame: full fill, five 48 x 48 bitmaps, ten text lines, push to the LCD
// through the frame update. Reports frames per second of host time, and fails when they are
// fewer than kFloorFps: the device shows at most 50 frames a second (a push takes 20 ms), and
// the simulator has to keep far ahead of it for the window and the tests; a busy machine
// still makes thousands.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/Pokitto.h"
#include "sim/core/SimHarness.h"

using namespace Pokitto;

namespace {

constexpr double kFloorFps = 500;

std::vector<uint8_t> makeIcon() {
  std::vector<uint8_t> icon(2 + 48 * 48 / 2);
  icon[0] = 48;
  icon[1] = 48;
  for (size_t i = 2; i < icon.size(); ++i)
    icon[i] = static_cast<uint8_t>((i * 7) ^ 0x93);  // some 9s
  return icon;
}

void BusyFrame(benchmark::State& state) {
  SimHarness sim;
  Core::begin();
  Core::setFrameRate(255);
  Display::persistence = true;
  Display::setInvisibleColor(9);
  Display::setColor(3, 9);
  const std::vector<uint8_t> icon = makeIcon();
  for (auto _ : state) {
    while (!Core::update()) {
    }
    Display::fillScreen(1);
    for (int i = 0; i < 5; ++i)
      Display::drawBitmap(static_cast<int16_t>(10 + 42 * i), 20, icon.data());
    for (int line = 0; line < 10; ++line) {
      Display::setCursor(0, static_cast<int16_t>(80 + 9 * line));
      Display::print("The quick brown fox jumps over 123");
    }
    Core::update();  // the push
    benchmark::DoNotOptimize(sim.lcdPixel(0, 0));
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BusyFrame);

// The console report, keeping the lowest frame rate of the runs.
class FpsReporter : public benchmark::ConsoleReporter {
 public:
  FpsReporter() : ConsoleReporter(OO_None) {}
  double lowest = -1;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto fps = run.counters.find("fps");
      if (fps != run.counters.end() && (lowest < 0 || fps->second.value < lowest))
        lowest = fps->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  FpsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.lowest < kFloorFps) {
    std::fprintf(stderr, "device_bench: %.0f frames per second, below the floor of %.0f\n",
                 reporter.lowest, kFloorFps);
    return 1;
  }
  return 0;
}
