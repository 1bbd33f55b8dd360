// The sample card's EEPROM images and cookie backups through the EEPROM tools: the cookies the
// generator saved (its own writer of the store) load through Pokitto::Cookie as it meant them,
// and every .pck and .rom on the card restores, or is refused, as it should.
#include <gtest/gtest.h>

#include "EepromFixture.h"
#include "EepromImage.h"
#include "SampleCard.h"
#include "eeprom/Cookie.h"
#include "eeprom/CookiesManager.h"
#include "eeprom/EEPROMManager.h"

using namespace eepromtest;
using samplecard::EepromImage;
using samplecard::SampleCard;

namespace {

const std::string kSample = SAMPLECARD_DIR;

// A copy of the sample card for the running test.
std::string sampleCard() {
  const std::string image = support::tempPath("sample.img");
  EXPECT_EQ(support::shell("cp '" + kSample + "/card.img' '" + image + "'"), 0);
  return image;
}

// The cookie's data as the generator's backup holds it.
Bytes payload(const EepromImage& e, const std::string& key) {
  const Bytes b = e.backup(key);
  return Bytes(b.begin() + 12, b.end());
}

TEST(SampleStore, TheGeneratorsCookiesLoadThroughTheStore) {
  const Bytes e = support::readHostFile(kSample + "/eeprom.bin");
  ASSERT_EQ(e.size(), 4096u);
  ScreenRun device(sampleCard(), e);
  const EepromImage written = SampleCard::eeprom();
  for (const char* key : {"HISCORE", "ROCKET", "MOLEMINE", "PUZZLEBOX"}) {
    const Bytes expected = payload(written, key);
    std::vector<char> data(expected.size(), 0);
    Pokitto::Cookie cookie;
    cookie.beginWithData(key, static_cast<int>(data.size()), data.data());
    EXPECT_EQ(cookie.initialized, 1) << key;
    EXPECT_EQ(Bytes(data.begin(), data.end()), expected) << key;
  }
  EXPECT_EQ(eeprom(), e);  // binding keys that have room changes no byte
}

struct PckCase {
  const char* file;
  bool restored;
  const char* key;
  uint32_t blocksAfter;
};

TEST(SampleStore, EveryCookieBackupOnTheCard) {
  const PckCase intoSample[] = {
      {"ROCKET  _00.pck", true, "ROCKET  ", 1},  // over the same cookie
      {"SNAKE   _00.pck", true, "SNAKE   ", 2},  // a game no longer in the store
      {"HISCORE _00.pck", true, "HISCORE ", 4},  // a longer table: one block more
      {"MOLEMINE_00.PCK", true, "MOLEMINE", 3},  // shorter: the third block stays
      {"Cut short.pck", false, "MOLEMINE", 3},   // declares five blocks, holds two
  };
  const std::string image = sampleCard();
  ScreenRun device(image, support::readHostFile(kSample + "/eeprom.bin"));
  for (const auto& c : intoSample) {
    const Bytes before = eeprom();
    CookiesManager m;
    EXPECT_EQ(m.restoreCookie(std::string(CookiesManager::kFolder) + "/" + c.file), c.restored)
        << c.file;
    if (!c.restored) {
      EXPECT_EQ(eeprom(), before) << c.file;
    }
    readEEPROM(0, reinterpret_cast<uint8_t*>(&m.keyTable[0][0]), 384);
    readEEPROM(384, m.blockTable, 112);
    m.updateCookies();
    bool found = false;
    for (uint32_t i = 0; i < m.cookieCount; ++i) {
      const unsigned slot = m.cookieSlots[i];
      if (std::string(m.keyTable[slot], 8) != c.key) continue;
      found = true;
      EXPECT_EQ(m.blockCounts[slot], c.blocksAfter) << c.file;
    }
    EXPECT_TRUE(found) << c.file;
  }
  // The restored data: the file's blocks from the cookie's first block on.
  const Bytes snake = cardFile(image, std::string(CookiesManager::kFolder) + "/SNAKE   _00.pck");
  std::vector<char> data(snake.size() - 12);
  Pokitto::Cookie cookie;
  cookie.beginWithData("SNAKE", static_cast<int>(data.size()), data.data());
  EXPECT_EQ(Bytes(data.begin(), data.end()), Bytes(snake.begin() + 12, snake.end()));
}

TEST(SampleStore, TheFullStoreImage) {
  const std::string image = sampleCard();
  ScreenRun device(image, support::readHostFile(kSample + "/eeprom.bin"));
  EEPROMManager manager{};
  device.call("wait 1\n", [&] {
    EXPECT_TRUE(manager.restore(std::string(EEPROMManager::kFolder) + "/Full store.rom"));
  });
  CookiesManager m;
  device.run(
      m, "wait 1\n" + device.fb("list"), +[](CookiesManager& c) { c.init(); });
  EXPECT_EQ(m.cookieCount, 48u);
  EXPECT_EQ(m.usedBlocks, 112u);
  EXPECT_TRUE(probe::textAt(device.shot("list"), "Cookies 48/48", 15, 18, 3));
  EXPECT_TRUE(probe::textAt(device.shot("list"), "Size 3584 B / 3584 B", 15, 36, 3));
  // The settings bytes came along with the image.
  EXPECT_EQ(eeprom()[4000], 160);
  EXPECT_EQ(eeprom()[4003], 5);
  // A cookie of the same size goes over its own; a new game finds no room.
  const Bytes before = eeprom();
  EXPECT_TRUE(m.restoreCookie(std::string(CookiesManager::kFolder) + "/ROCKET  _00.pck"));
  EXPECT_EQ(eeprom(), before);  // the backup holds what the store holds
  EXPECT_FALSE(m.restoreCookie(std::string(CookiesManager::kFolder) + "/SNAKE   _00.pck"));
  EXPECT_EQ(eeprom(), before);
}

}  // namespace
