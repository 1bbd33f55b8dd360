// The cookie store byte by byte: where keys, owners and data bytes land, first-fit blocks,
// the tidying of the key table, a game's own cookie class, and random sequences of bindings,
// saves, loads, deletes and restores against a plain model of the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "EepromFixture.h"
#include "eeprom/Cookie.h"
#include "eeprom/CookiesManager.h"

using namespace eepromtest;
using Pokitto::Cookie;

namespace {

// The key table before this holds 48 slots of 8 bytes. From here on there is one owner byte for
// each of 112 blocks: bit 7 marks the block as used, the low seven bits name the key's slot.
constexpr unsigned kTable = 384;
// 384 + 112. Blocks are 32 bytes long, so block n starts at 496 + 32 * n; block 1, for example, at
// 528.
constexpr unsigned kData = 496;

// An empty store over a data area full of a pattern, so that untouched bytes show.
Bytes emptyStore() {
  Bytes e = patternEeprom(7);
  // Zeroing both tables is what makes the store empty: a slot is free when its first byte is 0, a
  // block when bit 7 of its owner byte is clear.
  std::fill(e.begin(), e.begin() + kData, 0);
  return e;
}

// Takes the full 8 bytes, zeros and blanks included, so a comparison also checks the padding.
std::string keyAt(const Bytes& e, unsigned slot) {
  return std::string(e.begin() + 8 * slot, e.begin() + 8 * slot + 8);
}

class CookieStore : public ::testing::Test {
 protected:
  // The harness is a member and so exists before SetUp() runs; each test then starts from the same
  // empty store.
  void SetUp() override { setEeprom(emptyStore()); }
  SimHarness sim;
};

struct KeyCase {
  const char* text;
  const char* stored;
};

TEST_F(CookieStore, KeysAreCutToEightAndPaddedWithBlanks) {
  const KeyCase cases[] = {{"GAME", "GAME    "},
                           {"LONGERNAMES", "LONGERNA"},
                           {"EIGHTCHR", "EIGHTCHR"},
                           {"", "        "}};
  // Ten bytes reserve one block per key. That keeps the earlier keys through the tidying at the
  // next binding, so the cases land in slots 0, 1, 2 and 3. Even the empty text uses up a slot,
  // since its stored key starts with a blank and not with 0.
  unsigned slot = 0;
  for (const auto& c : cases) {
    char data[40] = {};
    Cookie cookie;
    cookie.beginWithData(c.text, 10, data);
    EXPECT_EQ(cookie.keySlot, slot) << c.text;
    EXPECT_EQ(keyAt(eeprom(), slot), c.stored) << c.text;
    EXPECT_EQ(std::string(cookie.key, 8), c.stored);
    ++slot;
  }
}

TEST_F(CookieStore, ThirtyThreeBytesTakeTwoBlocksAndTheLastByteLiesAt528) {
  const Bytes before = eeprom();
  char data[33];
  for (int i = 0; i < 33; ++i) data[i] = static_cast<char>(0xA0 + i);
  Cookie cookie;
  cookie.beginWithData("GAME", 33, data);
  // 0x80 is the used bit with slot 0. 33 bytes need a second block for the one byte left over, and
  // the third stays free.
  EXPECT_EQ(eeprom()[kTable + 0], 0x80);
  EXPECT_EQ(eeprom()[kTable + 1], 0x80);
  EXPECT_EQ(eeprom()[kTable + 2], 0x00);
  // Binding writes no data.
  EXPECT_TRUE(std::equal(before.begin() + kData, before.end(), eeprom().begin() + kData));
  ASSERT_TRUE(cookie.saveCookie());
  const Bytes after = eeprom();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(after[kData + i], 0xA0 + i) << i;
  // Byte 32 is the first of block 1: 496 + 32 = 528. The other 31 bytes of that block, 529 to 559,
  // must keep the old pattern.
  EXPECT_EQ(after[528], 0xA0 + 32);
  EXPECT_TRUE(std::equal(before.begin() + 529, before.begin() + 560, after.begin() + 529));
  // Only the cookie's bytes changed.
  Bytes expected = before;
  std::memcpy(&expected[0], "GAME    ", 8);
  expected[kTable] = expected[kTable + 1] = 0x80;
  for (int i = 0; i < 33; ++i) expected[kData + i] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_EQ(after, expected);
}

TEST_F(CookieStore, BlocksAreGivenFirstFitAndFilledInBlockOrder) {
  Bytes e = emptyStore();
  // Slot 0 holds blocks 0 and 2, so the new key's 64 bytes have to go around block 2: the first
  // half into block 1, the second into block 3. Their owner bytes become 0x81, used by slot 1.
  putKey(e, 0, "OTHER");
  putOwner(e, 0, 0);
  putOwner(e, 2, 0);
  setEeprom(e);
  char data[64];
  for (int i = 0; i < 64; ++i) data[i] = static_cast<char>(i + 1);
  Cookie cookie;
  cookie.beginWithData("NEW", 64, data);
  ASSERT_EQ(cookie.keySlot, 1);
  ASSERT_TRUE(cookie.saveCookie());
  const Bytes after = eeprom();
  EXPECT_EQ(after[kTable + 1], 0x81);
  EXPECT_EQ(after[kTable + 3], 0x81);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(after[kData + 32 * 1 + i], i + 1);
    EXPECT_EQ(after[kData + 32 * 3 + i], i + 33);
    EXPECT_EQ(after[kData + 32 * 2 + i], e[kData + 32 * 2 + i]);  // the other cookie's block
  }
  // The pass ends on the block after the last one it used.
  EXPECT_EQ(cookie.position, 64);
  EXPECT_EQ(cookie.block, Cookie::kNone);
}

TEST_F(CookieStore, TheFortyNinthKeyGetsNoSlot) {
  Bytes e = emptyStore();
  // Each key gets a block of its own, or the tidying would drop it and free a slot. 64 blocks stay
  // free, so it is the slots that run out, which initialize() reports as 1; a lack of blocks gives
  // 2.
  for (unsigned s = 0; s < 48; ++s) {
    putKey(e, s, 'K' + std::to_string(s));
    putOwner(e, s, s);
  }
  setEeprom(e);
  char data[8] = {};
  Cookie cookie;
  cookie.beginWithData("ONEMORE", 8, data);
  EXPECT_EQ(cookie.keySlot, Cookie::kNone);
  EXPECT_EQ(cookie.initialized, 0);
  EXPECT_EQ(eeprom(), e);
  EXPECT_EQ(cookie.initialize(), 1);
  EXPECT_FALSE(cookie.saveCookie());
  EXPECT_EQ(eeprom(), e);
}

TEST_F(CookieStore, TooFewBlocks) {
  Bytes e = emptyStore();
  putKey(e, 0, "BIG");
  // Two blocks, 110 and 111, are left: 64 bytes, one too few for the 65 of the new key.
  for (unsigned b = 0; b < 110; ++b) putOwner(e, b, 0);
  setEeprom(e);
  // A new key that does not fit reserves nothing.
  char data[200] = {};
  Cookie fresh;
  fresh.beginWithData("NEW", 65, data);
  EXPECT_EQ(fresh.initialized, 0);
  EXPECT_EQ(eeprom(), e);
  EXPECT_EQ(fresh.initialize(), 2);
  // An existing key that grows past the free blocks keeps the ones it could reserve.
  Cookie grown;
  // 113 blocks are three more than the key owns. The first two can be reserved and the third
  // can't, so the binding fails with both still owned and with none of the record's bytes stored.
  grown.beginWithData("BIG", 32 * 113, data);
  EXPECT_EQ(grown.initialized, 0);
  Bytes expected = e;
  putOwner(expected, 110, 0);
  putOwner(expected, 111, 0);
  EXPECT_EQ(eeprom(), expected);
}

TEST_F(CookieStore, AnExistingKeyLoadsItsBytesOrGrowsAndSavesThem) {
  char first[40];
  for (int i = 0; i < 40; ++i) first[i] = static_cast<char>(i);
  Cookie a;
  a.beginWithData("GAME", 40, first);
  ASSERT_TRUE(a.saveCookie());
  // Room enough: the stored bytes replace the record's.
  char again[40];
  // A filler that differs from the stored bytes 0 to 39, so a binding that loads nothing is
  // noticed.
  std::memset(again, 0x55, sizeof again);
  Cookie b;
  b.beginWithData("GAME", 40, again);
  EXPECT_EQ(std::memcmp(again, first, 40), 0);
  EXPECT_EQ(b.keySlot, 0);
  // Larger: one more block, and the record's bytes written over the stored ones.
  char larger[70];
  for (int i = 0; i < 70; ++i) larger[i] = static_cast<char>(100 + i);
  Cookie c;
  // The key owns two blocks, 64 bytes, from its first binding with 40. 70 bytes need a third, and
  // because the key had to grow, the record is saved instead of loaded.
  c.beginWithData("GAME", 70, larger);
  const Bytes after = eeprom();
  EXPECT_EQ(after[kTable + 2], 0x80);
  EXPECT_EQ(after[kTable + 3], 0x00);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(after[kData + i], 100 + i) << i;
  EXPECT_EQ(keyAt(after, 0), "GAME    ");
}

TEST_F(CookieStore, KeysWithoutBlocksGoAndBlocksAreReleasedOnlyWithNoKeyLeft) {
  Bytes e = emptyStore();
  putKey(e, 0, "NOBLOCKS");
  putKey(e, 1, "KEEPER");
  putOwner(e, 5, 1);
  putOwner(e, 6, 9);  // a slot without a key: stays while any key is there
  setEeprom(e);
  char data[4] = {};
  Cookie cookie;
  // Binding any key tidies the table first, which is what removes NOBLOCKS from slot 0 here.
  // KEEPER stays in slot 1; keys are not moved up into the gap.
  cookie.beginWithData("KEEPER", 4, data);
  Bytes after = eeprom();
  EXPECT_EQ(after[0], 0);
  EXPECT_EQ(keyAt(after, 1), "KEEPER  ");
  EXPECT_EQ(after[kTable + 6], 0x89);
  // With the key table empty, every owned block is released.
  Bytes lone = emptyStore();
  putOwner(lone, 5, 1);
  putOwner(lone, 111, 3);
  lone[kTable + 7] = 0x05;  // bit 7 clear: already free, left alone
  setEeprom(lone);
  Cookie probe;
  probe.cleanKeytable();
  after = eeprom();
  EXPECT_EQ(after[kTable + 5], 0);
  EXPECT_EQ(after[kTable + 111], 0);
  EXPECT_EQ(after[kTable + 7], 0x05);
}

// A game keeps its state in its own class derived from the record and binds the whole object.
struct GameSave : Pokitto::Cookie {
  uint8_t level = 0;
  uint32_t score = 0;
  char name[12] = {};
  uint16_t lives = 0;
};

TEST_F(CookieStore, AGamesOwnCookieClassSavesAndLoadsItsMembers) {
  GameSave save;
  // The size and pointer cover the whole object, but the bytes stored are those after the first
  // kRecordSize, as dataSize shows below. The record's own fields, such as keySlot, therefore stay
  // out of the EEPROM. The members are set after this call, since binding an existing key loads
  // over them.
  save.begin("MOLE", sizeof save, reinterpret_cast<char*>(&save));
  save.level = 7;
  save.score = 123456;
  std::strcpy(save.name, "MINER");
  save.lives = 3;
  ASSERT_TRUE(save.saveCookie());
  GameSave later;
  later.begin("MOLE", sizeof later, reinterpret_cast<char*>(&later));
  EXPECT_EQ(later.level, 7);
  EXPECT_EQ(later.score, 123456u);
  EXPECT_STREQ(later.name, "MINER");
  EXPECT_EQ(later.lives, 3);
  EXPECT_EQ(later.keySlot, 0);
  EXPECT_EQ(later.initialized, 1);
  EXPECT_EQ(later.dataSize, static_cast<int32_t>(sizeof later - Cookie::kRecordSize));
}

TEST_F(CookieStore, ADamagedBlockTableNeverSendsAPassOutOfTheDataArea) {
  char data[96];
  std::memset(data, 0x3C, sizeof data);
  Cookie cookie;
  cookie.beginWithData("GAME", 96, data);
  // Block 1 changes hands behind the record's back, to a slot no key can have.
  Bytes e = eeprom();
  // Slots end at 47, so 100 names none. The cookie had blocks 0, 1 and 2 for its 96 bytes; the
  // save now passes over block 1, fills the other two and still reports success.
  e[kTable + 1] = 0x80 | 100;
  setEeprom(e);
  ASSERT_TRUE(cookie.saveCookie());
  Bytes after = eeprom();
  Bytes expected = e;
  for (int i = 0; i < 32; ++i) expected[kData + i] = 0x3C;
  for (int i = 0; i < 32; ++i) expected[kData + 64 + i] = 0x3C;
  EXPECT_EQ(after, expected);
  EXPECT_FALSE(cookie.isFreeBlock(1));
  // The owner byte does say 100, yet the answer must be no, because a slot past the key table
  // can't own a block. Block 112 below is likewise past the owner table and must not count as
  // free.
  EXPECT_FALSE(cookie.blockIsOwnedBy(1, 100));
  EXPECT_FALSE(cookie.isFreeBlock(112));
}

// ---- random sequences against a plain model ----

// The store as the games see it, written plainly over an array of bytes.
class Model {
 public:
  explicit Model(Bytes bytes) : m(std::move(bytes)) {}
  Bytes m;

  bool used(unsigned b) const { return m[kTable + b] & 0x80; }
  // The block numbers come out in ascending order, and save() and load() rely on that: the k-th
  // entry holds the k-th 32 bytes of the cookie.
  std::vector<unsigned> blocksOf(int slot) const {
    std::vector<unsigned> out;
    for (unsigned b = 0; b < 112; ++b)
      if (used(b) && (m[kTable + b] & 0x7F) == slot) out.push_back(b);
    return out;
  }
  // Keys without blocks go first, and the check for an empty table comes after. Dropping the last
  // key thus also releases blocks whose owner has no key, in the same call.
  void tidy() {
    for (int s = 0; s < 48; ++s)
      if (m[8 * s] != 0 && blocksOf(s).empty()) std::fill_n(m.begin() + 8 * s, 8, 0);
    bool anyKey = false;
    for (int s = 0; s < 48; ++s) anyKey = anyKey || m[8 * s] != 0;
    if (!anyKey)
      for (unsigned b = 0; b < 112; ++b)
        if (used(b)) m[kTable + b] = 0;
  }
  int find(const std::string& key) const {
    // Compares eight bytes, so key must already be cut or padded to that length. The lowest
    // matching slot wins, and a zeroed slot can't match a padded key.
    for (int s = 0; s < 48; ++s)
      if (std::equal(key.begin(), key.end(), m.begin() + 8 * s)) return s;
    return -1;
  }
  unsigned freeBlocks() const {
    unsigned n = 0;
    for (unsigned b = 0; b < 112; ++b) n += !used(b);
    return n;
  }
  bool reserve(int slot) {
    for (unsigned b = 0; b < 112; ++b)
      if (!used(b)) {
        m[kTable + b] = static_cast<uint8_t>(0x80 | slot);
        return true;
      }
    return false;
  }
  void writeKey(int slot, const std::string& key) {
    std::copy(key.begin(), key.end(), m.begin() + 8 * slot);
  }
  // Over the slot's blocks as they are now, as far as they reach.
  void save(int slot, const Bytes& data) {
    // Byte k goes to the slot's block number k / 32 at offset k % 32: byte 33 is the second byte
    // of the second block. Bytes beyond the last owned block are dropped without an error.
    const auto blocks = blocksOf(slot);
    for (size_t k = 0; k < data.size() && k / 32 < blocks.size(); ++k)
      m[kData + 32 * blocks[k / 32] + k % 32] = data[k];
  }
  void load(int slot, Bytes& data) const {
    const auto blocks = blocksOf(slot);
    for (size_t k = 0; k < data.size() && k / 32 < blocks.size(); ++k)
      data[k] = m[kData + 32 * blocks[k / 32] + k % 32];
  }
  // The slot the record is bound to, or -1; data loaded when the key had room.
  int begin(const std::string& key, Bytes& data) {
    // Has to come before the search: a key bound with 0 bytes owns no block, so it is removed here
    // and then treated as new.
    tidy();
    const size_t size = data.size();
    int slot = find(key);
    if (slot >= 0) {
      const size_t have = 32 * blocksOf(slot).size();
      if (have >= size) {
        load(slot, data);
      } else {
        // Steps on from the room already there: with 64 bytes owned and 70 wanted it runs once. If
        // the blocks run out midway, those reserved so far stay with the slot, as the real store
        // leaves them.
        for (size_t n = have; n < size; n += 32)
          if (!reserve(slot)) return -1;
        writeKey(slot, key);
        save(slot, data);
      }
      writeKey(slot, key);
      return slot;
    }
    for (int s = 0; s < 48 && slot < 0; ++s)
      if (m[8 * s] == 0) slot = s;
    // Unlike the growth above, a new key is checked against the free room before anything changes,
    // so a refusal leaves the store as the tidying left it.
    if (slot < 0 || 32 * freeBlocks() < size) return -1;
    for (size_t n = 0; n < size; n += 32) reserve(slot);
    writeKey(slot, key);
    return slot;
  }
  // The cookies manager's delete.
  void erase(int slot) {
    // Tests for a byte other than 0 instead of the used bit. Free blocks marked 0 would otherwise
    // match slot 0, while a byte such as 0x05 counts as slot 5's here and its data is wiped too.
    for (unsigned b = 0; b < 112; ++b)
      if (m[kTable + b] != 0 && (m[kTable + b] & 0x7F) == slot) {
        m[kTable + b] = 0;
        std::fill_n(m.begin() + kData + 32 * b, 32, 0);
      }
    std::fill_n(m.begin() + 8 * slot, 8, 0);
  }
  // The cookies manager's restore: all of it, or nothing beyond the tidying.
  bool restore(const std::string& key, const Bytes& data) {
    tidy();
    const int slot = find(key);
    const size_t blocks = data.size() / 32;
    bool fits = false;
    if (slot >= 0) {
      const size_t have = blocksOf(slot).size();
      // The first comparison also guards the subtraction, which is unsigned and would wrap to a
      // huge number when the key already has more blocks than the backup.
      fits = blocks <= have || blocks - have <= freeBlocks();
    } else {
      bool freeSlot = false;
      for (int s = 0; s < 48; ++s) freeSlot = freeSlot || m[8 * s] == 0;
      fits = freeSlot && blocks <= freeBlocks();
    }
    if (!fits) return false;
    // begin() may load the stored bytes into the buffer it is given, so it gets a copy and the
    // backup's own bytes are saved afterwards. The check above ensures that begin() finds room and
    // bound is a real slot.
    Bytes copy = data;
    const int bound = begin(key, copy);
    save(bound, data);
    return true;
  }
};

struct Backup {
  std::string key;
  Bytes data;
  // The blanks that pad a short key are part of the file name.
  std::string path() const { return std::string(CookiesManager::kFolder) + "/" + key + ".pck"; }
};

TEST(CookieStoreModel, RandomSequencesAgreeOnEveryByte) {
  const std::vector<std::string> keys = {"HISCORE ", "ROCKET  ", "MOLEMINE", "PUZZLEBO",
                                         "SNAKE   ", "TETRA   ", "A       "};
  // Two backups share their key with a game and two don't. GIANT takes 90 of the 112 blocks, and
  // as deletes pick from keys alone, it stays once restored and leaves the rest just 22. That
  // makes failed bindings and restores likely.
  std::vector<Backup> backups = {{"ROCKET  ", filled(32, 1)},
                                 {"NEWGAME ", filled(96, 50, 3)},
                                 {"HISCORE ", filled(32 * 20, 9, 7)},
                                 {"GIANT   ", filled(32 * 90, 2, 5)}};
  std::vector<CardFile> files;
  for (const auto& b : backups)
    files.push_back({b.path(), pck(b.key, uint32_t(b.data.size() / 32), b.data)});
  const std::string image = card(files);

  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Bytes start(4096, 0);
    if (seed % 3 == 0) start = emptyStore();
    ScreenRun device(image, start);
    // Copied from the EEPROM once the device is running, so both sides start from the same bytes,
    // whatever its start has written.
    Model model(eeprom());
    // The seed fixes the whole sequence, so a failure named by seed and step can be run again.
    std::mt19937 rng(seed);
    struct Game {
      std::unique_ptr<Cookie> cookie;
      std::vector<char> data;  // the real record's bytes
      Bytes modelData;
      int modelSlot = -1;
    };
    std::map<std::string, Game> games;
    for (int step = 0; step < 80; ++step) {
      const std::string& key = keys[rng() % keys.size()];
      Game& g = games[key];
      const unsigned op = rng() % 10;
      std::string what;
      // A key that has no record yet is bound whatever was drawn. Otherwise 0 to 2 bind, 3 to 5
      // save, 6 and 7 load, 8 deletes and 9 restores.
      if (op < 3 || !g.cookie) {
        // About one size in four goes up to 1499 bytes, which is 47 blocks; the others stop at
        // 199, or 7. A size of 0 can come up too.
        const size_t size = rng() % 4 == 0 ? rng() % 1500 : rng() % 200;
        what = "begin " + key + " " + std::to_string(size);
        // The old record goes before its bytes do: it works on the buffer in g.data, which
        // assign() may move.
        g.cookie = std::make_unique<Cookie>();
        g.data.assign(size, 0);
        for (auto& c : g.data) c = static_cast<char>(rng());
        g.modelData.assign(g.data.begin(), g.data.end());
        g.cookie->beginWithData(key.c_str(), static_cast<int>(size), g.data.data());
        g.modelSlot = model.begin(key, g.modelData);
        // Both sides must agree on success, but a failed growth can still have reserved blocks;
        // the comparison of the whole store at the end of the step covers those.
        EXPECT_EQ(g.cookie->initialized == 1, g.modelSlot >= 0) << what;
        if (g.modelSlot >= 0) {
          EXPECT_EQ(g.cookie->keySlot, g.modelSlot) << what;
        }
      } else if (op < 6) {
        what = "save " + key;
        for (size_t i = 0; i < g.data.size(); ++i)
          g.modelData[i] = static_cast<uint8_t>(g.data[i] = static_cast<char>(rng()));
        EXPECT_EQ(g.cookie->saveCookie(), g.modelSlot >= 0) << what;
        if (g.modelSlot >= 0) model.save(g.modelSlot, g.modelData);
      } else if (op < 8) {
        what = "load " + key;
        EXPECT_EQ(g.cookie->loadCookie(), g.modelSlot >= 0) << what;
        if (g.modelSlot >= 0) model.load(g.modelSlot, g.modelData);
      } else if (op == 8) {
        const int slot = model.find(key);
        what = "delete " + key;
        if (slot >= 0) {
          CookiesManager manager;
          // The manager's two tables are read afresh from the EEPROM for each delete, as earlier
          // steps have changed them.
          readEEPROM(0, reinterpret_cast<uint8_t*>(&manager.keyTable[0][0]), 384);
          readEEPROM(384, manager.blockTable, 112);
          manager.updateCookies();
          manager.deleteCookie(static_cast<unsigned>(slot));
          // The game's modelSlot stays as it is, because its record isn't told of the delete.
          // Later saves and loads must still report success, over the blocks that slot has by
          // then: none, or those of another key that took it.
          model.erase(slot);
        }
      } else {
        const Backup& b = backups[rng() % backups.size()];
        what = "restore " + b.key;
        CookiesManager manager;
        const bool restored = manager.restoreCookie(b.path());
        EXPECT_EQ(restored, model.restore(b.key, b.data)) << what;
      }
      if (g.cookie) {
        // Checked after deletes and restores too, which must leave the bytes a game holds in
        // memory alone.
        EXPECT_EQ(Bytes(g.data.begin(), g.data.end()), g.modelData) << what;
      }
      const Bytes real = eeprom();
      // Stops the whole test at the first difference, since the two stores would disagree at later
      // steps as well and hide the one that caused it.
      ASSERT_EQ(real, model.m) << "after step " << step << ": " << what;
    }
  }
}

}  // namespace
