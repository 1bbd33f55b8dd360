// The cookie store when the power goes at any one of its EEPROM writes: whatever binding a
// game, a cookie restore, an EEPROM restore or a format was making, no block is left owned by
// a slot without a key (such a block would stay taken for as long as any key exists).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "EepromFixture.h"
#include "eeprom/Cookie.h"
#include "eeprom/EEPROMManager.h"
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

// GAME owns block 0, OTHER blocks 1 and 3; every data byte a pattern.
Bytes twoKeys() {
  Bytes store = patternEeprom(3);
  std::fill(store.begin(), store.begin() + Cookie::kDataArea, 0);
  putKey(store, 0, "GAME    ");
  putKey(store, 1, "OTHER   ");
  putOwner(store, 0, 0);
  putOwner(store, 1, 1);
  putOwner(store, 3, 1);
  return store;
}

// Runs `body` in a child process: what it says ("" when all is well).
std::string inChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string said = body();
    if (!said.empty() && write(fds[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += " (the child died)";
  return said;
}

struct WholeCase {
  const char* name;
  Bytes image;  // the backup restored; empty: a format
};

std::vector<WholeCase> wholeCases() {
  Bytes fewer = patternEeprom(4);
  std::fill(fewer.begin(), fewer.begin() + Cookie::kDataArea, 0);
  putKey(fewer, 0, "GAME    ");
  putOwner(fewer, 0, 0);
  Bytes more = twoKeys();
  putKey(more, 2, "THIRD   ");
  putOwner(more, 2, 2);
  putOwner(more, 64, 2);
  putOwner(more, 111, 2);
  Bytes other = patternEeprom(5);
  std::fill(other.begin(), other.begin() + Cookie::kDataArea, 0);
  putKey(other, 3, "NEWONE  ");
  putKey(other, 47, "LAST    ");
  putOwner(other, 0, 3);
  putOwner(other, 1, 47);
  putOwner(other, 70, 47);
  return {{"format", {}},
          {"a backup with fewer keys", fewer},
          {"a backup with more keys", more},
          {"a backup with other keys", other}};
}

// Each 64-byte chunk outside the block table as it was or as the job leaves it.
std::string chunksOldOrNew(const Bytes& old, const Bytes& now, const Bytes& want) {
  for (uint32_t i = 0; i < EEPROMManager::kChunkCount; ++i) {
    const auto at = [&](const Bytes& b) { return b.begin() + 64 * i; };
    const bool table = 64 * i + 63 >= Cookie::kBlockTable && 64 * i < Cookie::kDataArea;
    if (table || std::equal(at(now), at(now) + 64, at(old)) ||
        std::equal(at(now), at(now) + 64, at(want)))
      continue;
    return "chunk " + std::to_string(i) + " is neither old nor new";
  }
  return "";
}

TEST(EepromPowerCut, FormatAndRestoreLeaveNoBlockWithoutItsKey) {
  const std::string path = "/Quernfold/EEPROM/EEPROM_00.rom";
  for (const WholeCase& c : wholeCases()) {
    const bool format = c.image.empty();
    const Bytes old = twoKeys();
    Bytes want = old;
    std::fill(want.begin(), want.begin() + EEPROMManager::kAreaSize, 0);
    if (!format)
      std::copy(c.image.begin(), c.image.begin() + EEPROMManager::kAreaSize, want.begin());
    ScreenRun device(
        card(format
                 ? std::vector<CardFile>{}
                 : std::vector<CardFile>{{path, Bytes(c.image.begin(), c.image.begin() + 4032)}}),
        old);
    // The format's question answered yes; the restore called as the file menu does.
    const std::string script = format ? "wait 1\npress DOWN\npress DOWN\npress DOWN\npress A\n"
                                        "wait 2\npress A\nwait 2\n"
                                      : "wait 1\n";
    auto job = [&] {
      EEPROMManager manager{};
      if (format) {
        support::screenFrames(manager);
      } else {
        EXPECT_TRUE(manager.restore(path));
      }
    };
    auto runJob = [&](uint64_t cut, std::string* message) {
      setEeprom(old);
      std::string error;
      EXPECT_TRUE(device.sim().script(script, &error)) << error;
      const uint64_t first = HostDevice::persistentWrites();
      if (cut) HostDevice::cutPowerAtWrite(cut);
      *message = device.sim().run(job).message;
      return HostDevice::persistentWrites() - first;
    };
    std::string message;
    const uint64_t writes = runJob(0, &message);
    ASSERT_EQ(eeprom(), want) << c.name;
    ASSERT_GE(writes, EEPROMManager::kChunkCount) << c.name;
    for (uint64_t k = 1; k <= writes; ++k) {
      // In a child of its own: the cut leaves what the job held (its open file) unfreed, as
      // the device would, and only the child has to end with it.
      const std::string why = inChild([&] {
        runJob(k, &message);
        const Bytes now = eeprom();
        if (message != "power cut") return "the run ended by: " + message;
        if (keylessBlock(now) != -1)
          return "block " + std::to_string(keylessBlock(now)) + " owned by a slot without a key";
        if (!std::equal(now.begin() + EEPROMManager::kAreaSize, now.end(),
                        old.begin() + EEPROMManager::kAreaSize))
          return std::string("the last 64 bytes changed");
        return chunksOldOrNew(old, now, want);
      });
      EXPECT_EQ(why, "") << c.name << ", power cut at write " << k << " of " << writes;
    }
  }
}

}  // namespace
