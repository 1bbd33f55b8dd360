// What the EEPROM tools cost in modelled device time: the pushes of the screen to the LCD
// (20 ms each), the card's sectors (0.3 ms a read, 1.5 ms a write) and the kit's EEPROM
// (1 ms per call that writes, per 64-byte page it touches; 2 us per byte read). Each job is
// timed on its own, without the dialogs that open and close it, and printed.
#include <gtest/gtest.h>

#include <cstdio>

#include "EepromFixture.h"
#include "eeprom/CookiesManager.h"
#include "eeprom/EEPROMManager.h"
#include "platform/fat/BlockDevice.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "platform/host/fat/CardSlot.h"

using namespace eepromtest;

namespace {

struct Cost {
  uint64_t us = 0, pushes = 0, reads = 0, writes = 0;
  uint64_t otherUs() const {
    return us - pushes * HostDevice::kPushUs - reads * BlockDevice::kReadUs -
           writes * BlockDevice::kWriteUs;
  }
};

void countPush(void* n) { ++*static_cast<uint64_t*>(n); }

Cost measure(ScreenRun& device, const std::function<void()>& job) {
  Cost c;
  device.call("wait 1\n", [&] {
    BlockDevice& card = CardSlot::instance().device();
    card.resetCounters();
    HostDevice::setLcdHook(&countPush, &c.pushes);
    const uint64_t start = VirtualTime::nowUs();
    job();
    c.us = VirtualTime::nowUs() - start;
    HostDevice::setLcdHook(nullptr, nullptr);
    c.reads = card.readsDone();
    c.writes = card.writesDone();
  });
  std::printf(
      "[ cost     ] %.1f ms: %llu pushes, %llu sector reads, %llu sector writes, %.1f ms EEPROM "
      "and the rest\n",
      c.us / 1000.0, static_cast<unsigned long long>(c.pushes),
      static_cast<unsigned long long>(c.reads), static_cast<unsigned long long>(c.writes),
      c.otherUs() / 1000.0);
  return c;
}

TEST(EEPROMCost, BackupAndRestore) {
  const std::string image = card({{"/Quernfold/EEPROM/EEPROM_00.rom", filled(4032, 3)}});
  ScreenRun device(image, patternEeprom(1));
  EEPROMManager manager{};
  std::printf("[ cost     ] EEPROM backup:\n");
  const Cost backup = measure(device, [&] { EXPECT_TRUE(manager.backup()); });
  std::printf("[ cost     ] EEPROM restore:\n");
  const Cost restore =
      measure(device, [&] { EXPECT_TRUE(manager.restore("/Quernfold/EEPROM/EEPROM_00.rom")); });
  // One progress push a chunk; the EEPROM's share: reads of 64 bytes, or one write call a chunk.
  EXPECT_EQ(backup.pushes, 63u);
  EXPECT_EQ(restore.pushes, 63u);
  EXPECT_LT(backup.otherUs(), 63u * 200);
  EXPECT_LT(restore.otherUs(), 63u * 1100);
  EXPECT_LT(backup.us, 1500000u);
  EXPECT_LT(restore.us, 1500000u);
}

TEST(EEPROMCost, CookieBackupAndRestore) {
  Bytes e(4096, 0);
  putKey(e, 0, "GAME");
  for (unsigned b = 0; b < 3; ++b) putOwner(e, b, 0);
  const std::string image =
      card({{"/Quernfold/Cookies/ALL     _00.pck", pck("ALL", 112, filled(3584, 9))}});
  ScreenRun device(image, e);
  CookiesManager manager;
  device.call("wait 1\n", [&] { manager.init(); });
  std::printf("[ cost     ] cookie backup, 3 blocks:\n");
  const Cost backup = measure(device, [&] { EXPECT_TRUE(manager.backupCookie(0)); });
  EXPECT_EQ(backup.pushes, 0u);
  EXPECT_LT(backup.us, 100000u);
  // The largest cookie the store can hold, after the store is emptied.
  device.call("wait 1\n", [&] { setEeprom(Bytes(4096, 0)); });
  std::printf("[ cost     ] cookie restore, 112 blocks into an empty store:\n");
  const Cost restore = measure(
      device, [&] { EXPECT_TRUE(manager.restoreCookie("/Quernfold/Cookies/ALL     _00.pck")); });
  // Byte by byte, as the store works: a write call per data byte, per table byte, per key byte.
  EXPECT_GE(restore.otherUs(), 3584u * 1000);
  EXPECT_LT(restore.us, 4000000u);
}

}  // namespace
