// A busy headless frame: full fill, five 48 x 48 bitmaps, ten text lines, push to the LCD
// through the frame update. Reports frames per second of host time.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Pokitto.h"
#include "platform/host/SimHarness.h"

using namespace Pokitto;

namespace {

std::vector<uint8_t> makeIcon() {
  std::vector<uint8_t> icon(2 + 48 * 48 / 2);
  icon[0] = 48;
  icon[1] = 48;
  for (size_t i = 2; i < icon.size(); ++i) icon[i] = static_cast<uint8_t>((i * 7) ^ 0x93);  // some 9s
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
    for (int i = 0; i < 5; ++i) Display::drawBitmap(static_cast<int16_t>(10 + 42 * i), 20, icon.data());
    for (int line = 0; line < 10; ++line) {
      Display::setCursor(0, static_cast<int16_t>(80 + 9 * line));
      Display::print("The quick brown fox jumps over 123");
    }
    Core::update();  // the push
    benchmark::DoNotOptimize(sim.lcdPixel(0, 0));
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BusyFrame);

}  // namespace

BENCHMARK_MAIN();
