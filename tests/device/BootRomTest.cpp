// The command blocks the device hands to the boot ROM for the EEPROM and the flash, and the
// flash erase rules of CopyPageToFlash, recorded by a stand-in for the ROM's entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/device/BootRom.h"

namespace {

using Block = std::vector<uint32_t>;
std::vector<Block> g_calls;
uint32_t g_failCommand = 0;  // the ROM fails this command with status 9
uint32_t g_status = 9;

// Records the five command words before answering. With g_failCommand at 0 no command used here
// matches, so every call reports status 0.
void rom(uint32_t* command, uint32_t* result) {
  g_calls.push_back(Block(command, command + 5));
  result[0] = command[0] == g_failCommand ? g_status : 0;
}

// Keeps the low 32 bits of a pointer, which is all a command word can hold; on a 64-bit host the
// expected blocks are cut the same way.
uint32_t low(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

class BootRomCalls : public ::testing::Test {
 protected:
  // The recorder is global, so without this a failure set by one test would carry over into the
  // next.
  void SetUp() override {
    g_calls.clear();
    g_failCommand = 0;
  }
};

TEST_F(BootRomCalls, EepromBlocksCarryAddressBufferCountAndClock) {
  uint8_t buffer[64];
  BootRom::readEeprom(rom, 10, buffer, 20);
  BootRom::writeEeprom(rom, 4000, buffer, 1);
  // 4096 - 4090 leaves 6 bytes of the 20.
  BootRom::writeEeprom(rom, 4090, buffer, 20);  // cut at the end of the EEPROM
  BootRom::readEeprom(rom, 4096, buffer, 4);    // nothing there: no call
  BootRom::writeEeprom(rom, 0, buffer, 0);
  const std::vector<Block> want = {
      {62, 10, low(buffer), 20, 48000},
      {61, 4000, low(buffer), 1, 48000},
      {61, 4090, low(buffer), 6, 48000},
  };
  EXPECT_EQ(g_calls, want);
}

TEST_F(BootRomCalls, AFlashPageErasesItsSectorWhenItBeginsOne) {
  uint8_t page[256] = {};
  struct Case {
    uint32_t address;
    std::vector<Block> calls;
  };
  // Below 0x18000 a sector is 0x1000 bytes: 0x17000 / 0x1000 = 23. From there on it is 0x8000
  // bytes: 24 + (0x38000 - 0x18000) / 0x8000 = 28. So 0x19000 lies inside sector 24 and is copied
  // without an erase. Command 50 goes out before the erase and again before the copy.
  const Case cases[] = {
      {0x1100, {{50, 1, 1, 0, 0}, {51, 0x1100, low(page), 256, 48000}}},
      {0x1000,
       {{50, 1, 1, 0, 0},
        {52, 1, 1, 48000, 0},
        {50, 1, 1, 0, 0},
        {51, 0x1000, low(page), 256, 48000}}},
      {0x17000,
       {{50, 23, 23, 0, 0},
        {52, 23, 23, 48000, 0},
        {50, 23, 23, 0, 0},
        {51, 0x17000, low(page), 256, 48000}}},
      {0x18000,
       {{50, 24, 24, 0, 0},
        {52, 24, 24, 48000, 0},
        {50, 24, 24, 0, 0},
        {51, 0x18000, low(page), 256, 48000}}},
      {0x19000, {{50, 24, 24, 0, 0}, {51, 0x19000, low(page), 256, 48000}}},
      {0x38000,
       {{50, 28, 28, 0, 0},
        {52, 28, 28, 48000, 0},
        {50, 28, 28, 0, 0},
        {51, 0x38000, low(page), 256, 48000}}},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    EXPECT_EQ(BootRom::copyPage(rom, c.address, page), 0) << std::hex << c.address;
    EXPECT_EQ(g_calls, c.calls) << std::hex << c.address;
  }
}

TEST_F(BootRomCalls, ThePageAt0x39000ClearsTheLoaderSectorPageByPageFirst) {
  uint8_t page[256] = {};
  EXPECT_EQ(BootRom::copyPage(rom, 0x39000, page), 0);
  // Two calls for each of the 128 pages, then two for the copy itself.
  ASSERT_EQ(g_calls.size(), 128u * 2 + 2);
  for (uint32_t i = 0; i < 128; ++i) {
    EXPECT_EQ(g_calls[2 * i], (Block{50, 28, 28, 0, 0}));
    // Page numbers are address / 256: 0x38000 / 256 = 0x380, and 128 pages reach the end of sector
    // 28.
    EXPECT_EQ(g_calls[2 * i + 1], (Block{59, 0x380 + i, 0x380 + i, 48000, 0}));
  }
  EXPECT_EQ(g_calls[256], (Block{50, 28, 28, 0, 0}));
  EXPECT_EQ(g_calls[257], (Block{51, 0x39000, low(page), 256, 48000}));
}

TEST_F(BootRomCalls, RefusedAddressesAndRomFailuresComeBack) {
  uint8_t page[256] = {};
  // Off a 256-byte boundary, just past the last page, and aligned but far out of range.
  for (uint32_t bad : {0x1001u, 0x40000u, 0xFFFFFF00u})
    EXPECT_EQ(BootRom::copyPage(rom, bad, page), 1);
  EXPECT_EQ(BootRom::copyPage(rom, 0x1000, nullptr), 1);
  EXPECT_TRUE(g_calls.empty());
  // A failed erase stops before anything is copied; its status is the result.
  g_failCommand = 52;
  EXPECT_EQ(BootRom::copyPage(rom, 0x2000, page), 9);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls.back()[0], 52u);
  g_calls.clear();
  g_failCommand = 51;
  // 0x2100 begins no sector, so here the status comes from the copy.
  EXPECT_EQ(BootRom::copyPage(rom, 0x2100, page), 9);
}

}  // namespace
