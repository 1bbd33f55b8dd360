// The buttons' held counts, pressed, repeat and timeHeld.
#include <gtest/gtest.h>

#include <vector>

#include "TestDevice.h"

using namespace Pokitto;

namespace {

// The raw counts of button A over a run of frames: held for `held` frames, then released.
std::vector<int> countsOf(int held, int released) {
  SimHarness sim;
  std::vector<int> counts;
  for (int i = 0; i < held + released; ++i) {
    sim.setHeld(i < held ? 1 << BTN_A : 0);
    Buttons::update();
    counts.push_back(HostDevice::heldCount(BTN_A));
  }
  return counts;
}

TEST(ButtonsTest, HeldCountRunsToTwoHundredFiftyFourThenOnFromTwo) {
  const std::vector<int> c = countsOf(300, 3);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[1], 2);
  EXPECT_EQ(c[253], 254);
  EXPECT_EQ(c[254], 2);
  EXPECT_EQ(c[255], 3);
  EXPECT_EQ(c[299], 47);
  EXPECT_EQ(c[300], 255);  // the frame after the release
  EXPECT_EQ(c[301], 0);
  EXPECT_EQ(c[302], 0);
}

TEST(ButtonsTest, PressedOnlyInTheFirstFrameAndTimeHeldZeroAfterRelease) {
  SimHarness sim;
  sim.setHeld(1 << BTN_B);
  Buttons::update();
  EXPECT_TRUE(Buttons::pressed(BTN_B));
  EXPECT_FALSE(Buttons::pressed(BTN_A));
  Buttons::update();
  EXPECT_FALSE(Buttons::pressed(BTN_B));
  EXPECT_EQ(Buttons::timeHeld(BTN_B), 2);
  sim.setHeld(0);
  Buttons::update();  // count 255
  EXPECT_EQ(Buttons::timeHeld(BTN_B), 0);
  EXPECT_FALSE(Buttons::repeat(BTN_B, 1));
  EXPECT_FALSE(Buttons::repeat(BTN_B, 2));  // 255 % 2 == 1, but a release never repeats
  sim.setHeld(1 << BTN_B);
  Buttons::update();  // pressed again right after the release frame
  EXPECT_TRUE(Buttons::pressed(BTN_B));
  EXPECT_FALSE(Buttons::pressed(200));
  EXPECT_EQ(Buttons::timeHeld(200), 0);
}

TEST(ButtonsTest, RepeatFiresOnTheFirstFrameAndEveryPeriodAfter) {
  struct Case {
    uint16_t period;
    std::vector<int> frames;  // 1-based frames of a 12-frame hold in which repeat is true
  };
  const Case cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {2, {1, 3, 5, 7, 9, 11}},
      {5, {1, 6, 11}},
  };
  for (const Case& c : cases) {
    SimHarness sim;
    sim.setHeld(1 << BTN_UP);
    std::vector<int> fired;
    for (int f = 1; f <= 12; ++f) {
      Buttons::update();
      if (Buttons::repeat(BTN_UP, c.period)) fired.push_back(f);
    }
    EXPECT_EQ(fired, c.frames) << "period " << c.period;
  }
}

}  // namespace
