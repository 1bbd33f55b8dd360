// The device kit's screen buffer (4-bit, two pixels a byte) draws as the simulated kit does:
// every scene of DrawingScenes, pixel for pixel.
#include <gtest/gtest.h>

#include <string>

#include "DrawingScenes.h"
#include "platform/host/SimHarness.h"
#include "tests/support/HostFiles.h"

TEST(DisplayParity, TheDeviceBufferDrawsAsTheSimulatorDoes) {
  for (int scene = 0; scene < scenes::kCount; ++scene) {
    SimHarness sim;
    scenes::draw(scene);
    int status = -1;
    const std::string device =
        support::shellOutput(std::string("'") + QUERNFOLD_DISPLAY_PROBE + "' " + std::to_string(scene), &status);
    ASSERT_EQ(status, 0) << scene;
    ASSERT_EQ(device.size(), 220u * 176) << scene;
    const uint8_t* fb = sim.screenBuffer();
    int differences = 0;
    std::string first;
    for (int i = 0; i < 220 * 176; ++i) {
      if (static_cast<uint8_t>(device[i]) != fb[i]) {
        if (!differences++) {
          first = "(" + std::to_string(i % 220) + ", " + std::to_string(i / 220) + "): device " +
                  std::to_string(int(uint8_t(device[i]))) + ", simulator " + std::to_string(fb[i]);
        }
      }
    }
    EXPECT_EQ(differences, 0) << "scene " << scene << ", first at " << first;
  }
}
