// The front ends' look at a card image before the device gets it.
#include "sim/core/CardCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestDevice.h"
#include "platform/host/VirtualTime.h"
#include "platform/host/fat/CardImport.h"

namespace {

// The look is the host's: a run after it starts at the device time it would without it, so
// that quernfold-sim gives what the harness gives on the same card (the benchmark's figures).
TEST(CardCheck, LooksAtACardInNoneOfTheDevicesTime) {
  TempDir dir;
  const std::string formatted = dir.file("card.img");
  std::string error;
  ASSERT_TRUE(CardImport::create(formatted, 8, 16, &error)) << error;
  const std::string blank = dir.file("blank.img");
  std::ofstream(blank, std::ios::binary) << std::string(1 << 20, '\0');

  SimHarness sim;
  const uint64_t before = VirtualTime::nowUs();
  EXPECT_EQ(CardCheck::noVolumeNote(formatted), "");
  EXPECT_NE(CardCheck::noVolumeNote(blank).find("holds no FAT volume"), std::string::npos);
  EXPECT_EQ(VirtualTime::nowUs(), before);
}

}  // namespace
