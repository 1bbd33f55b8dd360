// The cookie store when the power goes at any one of its EEPROM writes: whatever binding a
// game or a restore was making, no block is left owned by a slot without a key (such a block
// would stay taken for as long as any key exists).
#include <gtest/gtest.h>

#include <string>

#include "EepromFixture.h"
#include "eeprom/Cookie.h"
#include "platform/host/HostDevice.h"

using namespace eepromtest;
using Pokitto::Cookie;

namespace {

// The first block owned by a slot whose key entry is free, or -1.
int keylessBlock(const Bytes& e) {
  for (unsigned b = 0; b < Cookie::kBlocks; ++b) {
    const uint8_t owner = e[Cookie::kBlockTable + b];
    if ((owner & Cookie::kOwned) && e[Cookie::kKeyLength * (owner & 0x7F)] == 0) return int(b);
  }
  return -1;
}

struct BindCase {
  const char* name;
  const char* key;
  int size;  // bytes bound
};

TEST(CookiePowerCut, NoWriteLeavesABlockWithoutItsKey) {
  // GAME owns block 0 (32 bytes), OTHER blocks 1 and 3.
  Bytes store(4096, 0);
  putKey(store, 0, "GAME    ");
  putKey(store, 1, "OTHER   ");
  putOwner(store, 0, 0);
  putOwner(store, 1, 1);
  putOwner(store, 3, 1);
  const BindCase cases[] = {
      {"a new key", "NEWGAME", 70},
      {"an existing key with room", "GAME", 20},
      {"an existing key that grows", "GAME", 100},
  };
  for (const BindCase& c : cases) {
    SimHarness sim;
    auto bind = [&] {
      char data[128] = {};
      Cookie cookie;
      cookie.beginWithData(c.key, c.size, data);
      cookie.saveCookie();
    };
    setEeprom(store);
    const uint64_t first = HostDevice::persistentWrites();
    sim.run(bind);
    const uint64_t writes = HostDevice::persistentWrites() - first;
    ASSERT_GT(writes, 8u) << c.name;
    for (uint64_t k = 1; k <= writes; ++k) {
      setEeprom(store);
      HostDevice::cutPowerAtWrite(k);
      const SimHarness::Result r = sim.run(bind);
      EXPECT_EQ(r.message, "power cut") << c.name << ", write " << k;
      EXPECT_EQ(keylessBlock(eeprom()), -1)
          << c.name << ", power cut at write " << k << " of " << writes;
    }
  }
}

}  // namespace
