// With the kit's clock and virtual time linked in (stand-ins here), the card stamps files
// with the RTC and charges sector time to the virtual clock without any set-up.
#include <gtest/gtest.h>

#include "CardImage.h"
#include "platform/Clock.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "platform/host/VirtualTime.h"

namespace {
uint64_t virtualUs = 0;
}

namespace Pokitto {
std::time_t time(std::time_t* out) {
  std::time_t t = 1700000000;  // 2023-11-14 22:13:20 UTC
  if (out) *out = t;
  return t;
}
}  // namespace Pokitto

namespace VirtualTime {
uint64_t nowUs() { return virtualUs; }
void advanceUs(uint64_t us) { virtualUs += us; }
}  // namespace VirtualTime

TEST(KitHooks, RtcStampsAndVirtualTime) {
  CardImage img(16, 20, false);
  std::string error;
  ASSERT_TRUE(HostCard::insertImage(img.path(), &error)) << error;
  SDFileSystem fs(P0_9, P0_8, P0_6, P0_7, "sd");
  sdFs = &fs;
  uint64_t before = virtualUs;
  FileHandle* f = sdFs->open("/stamped.txt", 0x602);
  ASSERT_NE(f, nullptr);
  char block[512] = {};
  ASSERT_EQ(f->write(block, 512), 512);
  f->close();
  EXPECT_GT(virtualUs - before, 1500u);
  FILINFO info{};
  ASSERT_EQ(f_stat("/stamped.txt", &info), FR_OK);
  EXPECT_EQ(info.fdate, ((2023 - 1980) << 9) | (11 << 5) | 14);
  EXPECT_EQ(info.ftime, (22 << 11) | (13 << 5) | 10);
  HostCard::remove();
  sdFs = nullptr;
}
