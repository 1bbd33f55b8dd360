// The simulated kit wires the card to itself when the device is reset: files are stamped
// with the RTC and sector transfers take virtual time, without any set-up of the card layer.
#include <gtest/gtest.h>

#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "tests/support/CardImage.h"

using support::CardImage;

TEST(KitHooks, RtcStampsAndVirtualTime) {
  DeviceConfig config;
  config.epoch = 1700000000;  // 2023-11-14 22:13:20 UTC
  std::string error;
  ASSERT_TRUE(HostDevice::reset(config, &error)) << error;
  CardImage img(16, 20, false);
  ASSERT_TRUE(HostCard::insertImage(img.path(), &error)) << error;
  SDFileSystem fs(P0_9, P0_8, P0_6, P0_7, "sd");
  sdFs = &fs;
  uint64_t before = VirtualTime::nowUs();
  FileHandle* f = sdFs->open("/stamped.txt", 0x602);
  ASSERT_NE(f, nullptr);
  char block[512] = {};
  ASSERT_EQ(f->write(block, 512), 512);
  f->close();
  EXPECT_GT(VirtualTime::nowUs() - before, 1500u);
  FILINFO info{};
  ASSERT_EQ(f_stat("/stamped.txt", &info), FR_OK);
  EXPECT_EQ(info.fdate, ((2023 - 1980) << 9) | (11 << 5) | 14);
  EXPECT_EQ(info.ftime, (22 << 11) | (13 << 5) | 10);
  HostCard::remove();
  sdFs = nullptr;
  HostDevice::shutdown();
}
