// The status bar: date, time and battery texts from the simulated clock and ADC.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>

#include "app/StatusBar.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "tests/app/AppRun.h"

using namespace Pokitto;

namespace {

DeviceConfig device(double volts, int64_t epoch = HostDevice::kScriptedEpoch,
                    bool referenceZero = false) {
  DeviceConfig c;
  c.batteryVolts = volts;
  c.epoch = epoch;
  c.referenceZero = referenceZero;
  return c;
}

// Runs `steps` against a bar on a dark grey screen and returns what the screen shows.
probe::Shot withBar(const DeviceConfig& config, const std::function<void(StatusBar&)>& steps) {
  SimHarness sim(config);
  const auto r = sim.run([&] {
    probe::setUpDisplay();
    Display::fillScreen(1);
    // Lives as long as the program, like the application's own bar.
    static StatusBar* bar;
    bar = new StatusBar();
    steps(*bar);
  });
  EXPECT_TRUE(r.returned) << r.message;
  return probe::take(sim);
}

void expectBar(const probe::Shot& s, const std::string& date, const std::string& battery) {
  EXPECT_TRUE(probe::textAt(s, date, 5, 2, 3, font3x5)) << date;
  // "100%" ends two pixels before the battery mark: one column beyond the text is free.
  EXPECT_TRUE(probe::textAt(s, battery, 165, 2, 3, font3x5, 1, 1)) << battery;
  EXPECT_TRUE(probe::sameInBox(s, probe::mask([] {
                                 Display::setFont(font5x7);
                                 Display::setCursor(207, 1);
                                 Display::print(static_cast<char>(9));
                               }),
                               3, 206, 0, 8, 9));
  EXPECT_TRUE(probe::pixelIs(s, 0, 0, 0));
  EXPECT_TRUE(probe::pixelIs(s, 219, 8, 0));
  EXPECT_TRUE(probe::pixelIs(s, 110, 9, 1));  // row 9 belongs to the screens
}

struct VoltCase {
  double volts;
  bool referenceZero;
  const char* text;
};
void PrintTo(const VoltCase& c, std::ostream* os) { *os << c.text; }
class BatteryText : public ::testing::TestWithParam<VoltCase> {};

TEST_P(BatteryText, ShowsVoltsAndCharge) {
  const VoltCase c = GetParam();
  const probe::Shot s =
      withBar(device(c.volts, HostDevice::kScriptedEpoch, c.referenceZero), [](StatusBar& bar) {
        bar.update();
        bar.draw();
      });
  expectBar(s, "01-01-2026 00:00", c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Volts, BatteryText,
    ::testing::Values(VoltCase{3.7, false, "3.70v 37%"}, VoltCase{3.05, false, "3.05v 0%"},
                      VoltCase{4.2, false, "4.20v 100%"}, VoltCase{5.0, false, "5.00v 100%"},
                      VoltCase{3.4, false, "3.40v 0%"}, VoltCase{4.2, true, "3.70v 37%"}),
    [](const ::testing::TestParamInfo<VoltCase>& info) {
      return "case" + std::to_string(info.index);
    });

TEST(StatusBar, DateAndTimeDayFirst) {
  const probe::Shot s = withBar(device(3.7, 1551949500), [](StatusBar& bar) {
    bar.update();
    bar.draw();
  });
  expectBar(s, "07-03-2019 09:05", "3.70v 37%");
}

// The bar keeps its own copy of the time it read: a later gmtime call elsewhere in the
// program (which overwrites the C library's shared result) does not change what it shows.
TEST(StatusBar, OtherGmtimeCallsLeaveTheShownTimeAlone) {
  const probe::Shot s = withBar(device(3.7, 1551949500), [](StatusBar& bar) {
    bar.update();
    const std::time_t other = 946684800;  // 2000-01-01 00:00:00
    ASSERT_NE(std::gmtime(&other), nullptr);
    bar.draw();
  });
  expectBar(s, "07-03-2019 09:05", "3.70v 37%");
}

TEST(StatusBar, BatteryMeasuredEveryFourthNewSecond) {
  std::vector<probe::Shot> seconds;
  withBar(device(3.7), [&](StatusBar& bar) {
    bar.update();  // the first new second measures 3.7 V
    bar.draw();
    seconds.push_back(probe::Shot{
        std::vector<uint8_t>(HostDevice::screenBuffer(), HostDevice::screenBuffer() + 220 * 176),
        {}});
    HostDevice::resetAnalog(4.2, false);
    for (int second = 1; second <= 5; ++second) {
      VirtualTime::advanceUs(1000000);
      bar.update();
      bar.update();  // the same second again changes nothing
      bar.draw();
      seconds.push_back(probe::Shot{
          std::vector<uint8_t>(HostDevice::screenBuffer(), HostDevice::screenBuffer() + 220 * 176),
          {}});
    }
  });
  ASSERT_EQ(seconds.size(), 6u);
  for (int second = 0; second < 6; ++second) {
    const char* text = second < 4 ? "3.70v 37%" : "4.20v 100%";
    EXPECT_TRUE(probe::textAt(seconds[second], text, 165, 2, 3, font3x5, 1, 1))
        << "second " << second;
  }
  EXPECT_TRUE(probe::textAt(seconds[5], "01-01-2026 00:00", 5, 2, 3, font3x5));
}

// The battery text is worked out in single precision, with the single-precision span
// 4.2 - 3.4 = 0.7999997 as divisor. The ADC readings above land between these values; exact
// voltages show where double precision would give another text (49% at 3.8 V, 3.04v), and
// that the hundredths are truncated (4.2 V is 4.1999998 as a float).
TEST(StatusBar, BatteryTextInSinglePrecision) {
  const std::pair<float, const char*> cases[] = {
      {3.8f, "3.80v 50%"}, {3.05f, "3.05v 0%"},  {3.7f, "3.70v 37%"},
      {3.4f, "3.40v 0%"},  {4.2f, "4.19v 100%"}, {3.39f, "3.39v 0%"},
  };
  for (const auto& [volts, text] : cases) {
    char out[24];
    StatusBar::formatBattery(volts, out, sizeof out);
    EXPECT_STREQ(out, text) << volts;
  }
}

TEST(StatusBar, ClockAtZeroKeepsTheBarBlankUntilItMoves) {
  const app::Run r =
      app::run(app::readyCard(), "wait 12\nfb @early\nwait 60\nfb @later\n", device(3.7, 0));
  EXPECT_TRUE(probe::filled(r.shots.at("early"), 0, 0, 220, 10, 1));
  EXPECT_EQ(app::highlighted(r.shots.at("early")), 0);
  expectBar(r.shots.at("later"), "01-01-1970 00:00", "3.70v 37%");
}

}  // namespace
