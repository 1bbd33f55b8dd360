// What lands of the write a card is pulled at, on both simulated cards: nothing, its first
// half, or all of it; and the card answers nothing after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/fat/MemoryDevice.h"
#include "platform/host/fat/ImageDevice.h"
#include "tests/support/HostFiles.h"

namespace {

constexpr uint32_t kSector = BlockDevice::kSectorSize;

struct CutCase {
  BlockDevice::Cut cut;
  uint32_t newBytes;  // how many leading bytes of the sector hold the new data afterwards
};

class PulledWrite : public testing::TestWithParam<CutCase> {};

// The card holds 0x11 everywhere; the second write (to sector 2) is the one the card is
// pulled at, and a write to sector 3 after it must not land either.
void pullAtSecondWrite(BlockDevice& dev, BlockDevice::Cut cut) {
  const std::vector<uint8_t> data(kSector, 0xA5);
  dev.failWriteAfter(2, cut);
  ASSERT_TRUE(dev.write(1, data.data()));
  EXPECT_FALSE(dev.write(2, data.data()));
  EXPECT_FALSE(dev.write(3, data.data()));
  std::vector<uint8_t> out(kSector);
  EXPECT_FALSE(dev.read(0, out.data()));  // gone
}

void expectSectors(const std::vector<uint8_t>& card, uint32_t newBytes) {
  for (uint32_t i = 0; i < kSector; ++i) {
    ASSERT_EQ(card[kSector + i], 0xA5) << "sector 1, byte " << i;
    ASSERT_EQ(card[2 * kSector + i], i < newBytes ? 0xA5 : 0x11) << "sector 2, byte " << i;
    ASSERT_EQ(card[3 * kSector + i], 0x11) << "sector 3, byte " << i;
  }
}

TEST_P(PulledWrite, LandsWhatTheCutLetsThrough) {
  const CutCase c = GetParam();
  {
    MemoryDevice dev(std::vector<uint8_t>(4 * kSector, 0x11));
    pullAtSecondWrite(dev, c.cut);
    expectSectors(dev.bytes(), c.newBytes);
  }
  {
    // A file of this test's own: the cases run side by side, and an image has one writer.
    const std::string path = support::tempPath("pulled-write.img");
    std::ofstream(path, std::ios::binary) << std::string(4 * kSector, '\x11');
    ImageDevice dev;
    std::string error;
    ASSERT_TRUE(dev.open(path, false, &error)) << error;
    std::vector<uint8_t> out(kSector);
    ASSERT_TRUE(dev.read(2, out.data()));  // sector 2 held in the read window
    pullAtSecondWrite(dev, c.cut);
    dev.close();
    std::ifstream in(path, std::ios::binary);
    expectSectors(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), c.newBytes);
    std::remove(path.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, PulledWrite,
                         testing::Values(CutCase{BlockDevice::kLost, 0},
                                         CutCase{BlockDevice::kTorn, kSector / 2},
                                         CutCase{BlockDevice::kLanded, kSector}));

}  // namespace
