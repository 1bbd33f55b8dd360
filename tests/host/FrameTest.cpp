// The frame update's alternation and the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "TestDevice.h"
#include "platform/host/SimStop.h"
#include "platform/host/VirtualTime.h"

using namespace Pokitto;

namespace {

TEST(FrameTest, UpdateAlternatesBetweenANewFrameAndThePush) {
  SimHarness sim;
  Core::begin();
  Display::persistence = true;
  Display::fillScreen(4);
  EXPECT_TRUE(Core::update());  // a frame is due: buttons sampled, nothing pushed yet
  EXPECT_EQ(sim.frames(), 1u);
  EXPECT_EQ(sim.lcdPixel(0, 0), 0);
  EXPECT_FALSE(Core::update());  // the push
  EXPECT_EQ(sim.lcdPixel(0, 0), HostDevice::palette()[4]);
  EXPECT_EQ(sim.frames(), 1u);
  EXPECT_TRUE(Core::update());
  EXPECT_EQ(sim.frames(), 2u);
  // Direct mode leaves the LCD alone.
  Display::fillScreen(5);
  EXPECT_FALSE(Core::update(true));
  EXPECT_EQ(sim.lcdPixel(0, 0), HostDevice::palette()[4]);
}

// Start times of the first frames at a frame rate, in milliseconds.
std::vector<uint32_t> frameStarts(uint8_t fps, int frames) {
  SimHarness sim;
  Core::begin();
  Core::setFrameRate(fps);
  std::vector<uint32_t> starts;
  while (static_cast<int>(starts.size()) < frames) {
    if (Core::update()) starts.push_back(Core::getTime());
  }
  return starts;
}

TEST(FrameTest, AFrameLastsThePeriodOrThePushWhicheverIsLonger) {
  // 255 fps: 3 ms period, but the push takes 20 ms.
  EXPECT_EQ(frameStarts(255, 4), (std::vector<uint32_t>{0, 20, 40, 60}));
  // 10 fps: 100 ms period.
  EXPECT_EQ(frameStarts(10, 4), (std::vector<uint32_t>{0, 100, 200, 300}));
  // 30 fps: 1000 / 30 = 33 ms.
  EXPECT_EQ(frameStarts(30, 3), (std::vector<uint32_t>{0, 33, 66}));
}

TEST(FrameTest, WorkInsideAFrameLengthensItOnlyPastThePeriod) {
  SimHarness sim;
  Core::begin();
  Core::setFrameRate(10);
  ASSERT_TRUE(Core::update());
  VirtualTime::advanceUs(30000);  // card work inside the frame
  EXPECT_FALSE(Core::update());
  ASSERT_TRUE(Core::update());
  EXPECT_EQ(Core::getTime(), 100u);
  VirtualTime::advanceUs(150000);
  EXPECT_FALSE(Core::update());
  ASSERT_TRUE(Core::update());
  EXPECT_EQ(Core::getTime(), 270u);  // 100 + 150 + the 20 ms push
}

TEST(FrameTest, ScriptFramesAreConsumedByFrameStartsAndDirectPolls) {
  SimHarness sim;
  ASSERT_TRUE(sim.script("press A\nwait 3\nhold B 2\n"));
  std::vector<int> aCounts, bCounts;
  auto r = sim.run([&] {
    Core::begin();
    for (;;) {
      if (!Core::update()) continue;
      aCounts.push_back(Buttons::timeHeld(BTN_A));
      Buttons::update();  // a direct poll takes the next frame of the script
      bCounts.push_back(Buttons::timeHeld(BTN_B));
    }
  });
  EXPECT_EQ(r.outcome, SimHarness::ScriptEnd);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.frames, 7u);  // press = 2, wait 3, hold 2
  // Frames: A, -, -, -, -, B, B. Frame starts take 1, 3, 5, 7; polls 2, 4, 6.
  EXPECT_EQ(aCounts, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(bCounts, (std::vector<int>{0, 0, 1}));
}

TEST(FrameTest, ADirectPollLetsTwentyMillisecondsPass) {
  SimHarness sim;
  const uint32_t t0 = Core::getTime();
  for (int i = 0; i < 10; ++i) Buttons::update();
  EXPECT_EQ(Core::getTime() - t0, 200u);
}

TEST(FrameTest, ALoopWaitingOnTheClockAloneEnds) {
  SimHarness sim;
  const uint32_t t0 = Core::getTime();
  while (Core::getTime() - t0 < 5) {
  }
  EXPECT_EQ(Core::getTime() - t0, 5u);
}

TEST(FrameTest, TheFrameLimitEndsARunThatNeverReturns) {
  SimHarness sim;
  sim.setFrameLimit(50);
  auto r = sim.run([] {
    for (;;) Core::update();
  });
  EXPECT_EQ(r.outcome, SimHarness::FrameLimit);
  EXPECT_EQ(r.exitCode, SimExit::kFrameLimit);
  EXPECT_EQ(r.frames, 50u);
}

}  // namespace
