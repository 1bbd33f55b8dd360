// The cookies manager as a user meets it: the list with its gauges and pages, the cookie menu,
// backups to .pck files, restores (good, damaged and too large for the store) and deletes.
#include <gtest/gtest.h>

#include "EepromFixture.h"
#include "eeprom/CookiesManager.h"
#include "ui/Icons.h"

using namespace eepromtest;

namespace {

// The folder, key and "_NN.pck" number together form each path the backup tests read back and the
// restore tests place on the card.
const std::string kFolder = "/Quernfold/Cookies";

// Handed to the first run of a test only. Later runs leave it out, so they continue with the page,
// cursor and cookie counts the manager already holds.
void start(CookiesManager& m) { m.init(); }

// Rows are 20 pixels apart below the gauges: row 0 starts at y = 53 and row 5, the last of a page,
// at y = 153.
int rowTop(int row) { return 20 * row + 53; }

// A store image over a data area full of a pattern; each cookie gets the blocks listed, its
// data block b filled with b + 1.
struct StoreCookie {
  // Index into the key table, 0 to 47. Each entry takes 8 bytes, so slot 5 starts at byte 40.
  unsigned slot;
  std::string key;
  // The order given here is not stored: the block table records just an owner per block, so {7, 3}
  // gives the same image as {3, 7}. An empty list makes a key that owns no block.
  std::vector<unsigned> blocks;
};
// Builds the starting image and, in many tests, the expected one too. A test copies the result,
// changes the bytes an operation should touch and compares the whole EEPROM, so a stray write
// anywhere fails it.
Bytes store(const std::vector<StoreCookie>& cookies) {
  Bytes e = patternEeprom(11);
  // 496 = 48 keys of 8 bytes (0 to 383) plus 112 block table bytes (384 to 495). Zeroing them
  // makes every slot and block free, while the pattern stays in the data area behind them.
  std::fill(e.begin(), e.begin() + 496, 0);
  for (const auto& c : cookies) {
    putKey(e, c.slot, c.key);
    for (unsigned b : c.blocks) {
      putOwner(e, b, c.slot);
      // The value b + 1 differs from block to block, so data copied from or to the wrong block
      // shows up in a comparison.
      putBlock(e, b, Bytes(32, static_cast<uint8_t>(b + 1)));
    }
  }
  return e;
}

// The highlighted row, or -1.
int highlighted(const Shot& s) {
  // Column 6 lies inside the bar at the left of a row (x = 5 to 8), which is drawn in colour 7
  // when highlighted and in 3 otherwise. Text and icon do not reach it.
  for (int r = 0; r < 6; ++r)
    if (s.at(6, rowTop(r)) == 7) return r;
  return -1;
}

// DOWN is pressed with nothing to move to, and the cursor has to stay at 0. With no cookie under
// the highlight the menu offers Restore and nothing that needs a cookie.
TEST(CookiesManager, AnEmptyStore) {
  ScreenRun device(card({}), store({}));
  CookiesManager m;
  device.run(
      m,
      "wait 1\n" + device.fb("list") + "press DOWN\nwait 1\npress A\nwait 2\n" + device.fb("menu"),
      start);
  const Shot s = device.shot("list");
  EXPECT_TRUE(probe::textAt(s, "Cookies 00/48", 15, 18, 3));
  EXPECT_TRUE(probe::textAt(s, "Size 0 B / 3584 B", 15, 36, 3));
  EXPECT_TRUE(probe::pixelIs(s, 6, 14, 2));  // the gauges are empty
  EXPECT_TRUE(probe::pixelIs(s, 6, 32, 2));
  EXPECT_TRUE(probe::filled(s, 0, 50, 217, 126, 6));  // no rows
  EXPECT_TRUE(probe::filled(s, 217, 53, 2, 118, 1));  // the track without a thumb
  EXPECT_EQ(m.cursor, 0u);
  const Shot menu = device.shot("menu");
  EXPECT_TRUE(probe::textAt(menu, "Cookie menu", 20, 76, 0));
  EXPECT_TRUE(probe::textAt(menu, "Restore Cookie", 35, 90, 3));
  EXPECT_TRUE(probe::bitmapAt(menu, Icons::Actions::Restore, 20, 90, 7));
  EXPECT_TRUE(probe::pixelIs(menu, 110, 102, 0));  // a frame one entry high
}

TEST(CookiesManager, TheListTheGaugesAndTheRows) {
  // The slots have gaps (0, 2, 5), yet the rows must follow each other without any. The block
  // counts 3, 1 and 5 add up to the 9 blocks, 9 * 32 = 288 bytes, of the size line.
  const Bytes e =
      store({{0, "HISCORE", {0, 1, 6}}, {2, "ROCKET", {2}}, {5, "PUZZLEBO", {7, 8, 9, 10, 11}}});
  ScreenRun device(card({}), e);
  CookiesManager m;
  device.run(m, "wait 1\npress DOWN\nwait 1\n" + device.fb("list"), start);
  const Shot s = device.shot("list");
  EXPECT_TRUE(probe::textAt(s, "Cookies 03/48", 15, 18, 3));
  EXPECT_TRUE(probe::textAt(s, "Size 288 B / 3584 B", 15, 36, 3));
  // Filled parts: 3 * 210 / 48 = 13 and 9 * 210 / 112 = 16 pixels.
  EXPECT_TRUE(probe::pixelIs(s, 5 + 6, 21, 15));
  // The gauge starts at x = 5, so 13 filled pixels end at 5 + 12 and 5 + 13 is the first empty
  // one. The divisions round down: 16.875 gives 16 in the lower gauge.
  EXPECT_TRUE(probe::pixelIs(s, 5 + 12, 14, 15));
  EXPECT_TRUE(probe::pixelIs(s, 5 + 13, 14, 2));
  EXPECT_TRUE(probe::pixelIs(s, 5 + 15, 32, 15));
  EXPECT_TRUE(probe::pixelIs(s, 5 + 16, 32, 2));
  EXPECT_EQ(highlighted(s), 1);
  // Keys are drawn at their full width of eight characters, padded with blanks.
  const char* keys[] = {"HISCORE ", "ROCKET  ", "PUZZLEBO"};
  const char* sizes[] = {"96 B", "32 B", "160 B"};
  for (int r = 0; r < 3; ++r) {
    const bool hl = r == 1;
    EXPECT_TRUE(probe::filled(s, 5, rowTop(r), 4, 18, hl ? 7 : 3)) << r;
    EXPECT_TRUE(probe::textAt(s, keys[r], 35, rowTop(r) + 6, hl ? 3 : 0)) << r;
    EXPECT_TRUE(probe::textAt(s, sizes[r], 180, rowTop(r) + 6, hl ? 1 : 2)) << r;
    EXPECT_TRUE(probe::bitmapAt(s, Icons::EEPROM::Cookie, 10, rowTop(r) + 1, hl ? 7 : 3)) << r;
  }
  EXPECT_TRUE(probe::filled(s, 0, rowTop(3), 217, 20, 6));
  // It draws only when something changed.
  device.run(m, "press UP\nwait 1\n");
  // Paints over the list behind the manager's back. As long as colour 13 survives, no redraw has
  // happened; a redraw would bring the rows back.
  Pokitto::Display::setColor(13);
  Pokitto::Display::fillRect(0, 10, 220, 166);
  device.run(m, "wait 5\npress UP\nwait 3\n");
  EXPECT_TRUE(probe::filled(device.now(), 0, 60, 220, 116, 13));  // UP on row 0: nothing moved
  // A real move has to redraw the list, which also shows that the check before did not pass
  // because drawing had stopped altogether.
  device.run(m, "press DOWN\nwait 1\n");
  EXPECT_EQ(highlighted(device.now()), 1);
}

TEST(CookiesManager, SevenCookiesMakeTwoPages) {
  std::vector<StoreCookie> cookies;
  // Seven is the smallest count that needs a second page, as a page has six rows.
  for (unsigned i = 0; i < 7; ++i) cookies.push_back({i, "GAME" + std::to_string(i), {i}});
  ScreenRun device(card({}), store(cookies));
  CookiesManager m;
  device.run(m, "wait 1\npress RIGHT\nwait 1\n" + device.fb("page2"), start);
  Shot s = device.shot("page2");
  // `first` is the list index of the page's top row and `cursor` the row within the page, so the
  // highlighted cookie is first + cursor.
  EXPECT_EQ(m.first, 6u);
  EXPECT_TRUE(probe::textAt(s, "GAME6   ", 35, rowTop(0) + 6, 3));
  EXPECT_TRUE(probe::filled(s, 0, rowTop(1), 217, 20, 6));
  // Two pages: a thumb of 59 pixels, here on the second half of the track.
  EXPECT_TRUE(probe::filled(s, 217, 112, 2, 59, 3));
  // The track is 118 pixels high from y = 53. Two pages give 118 / 2 = 59 per thumb, so the second
  // position starts at 53 + 59 = 112.
  EXPECT_TRUE(probe::filled(s, 217, 53, 2, 59, 1));
  // RIGHT on the last page stays; LEFT goes back.
  device.run(m, "press RIGHT\nwait 1\npress LEFT\nwait 1\n");
  EXPECT_EQ(m.first, 0u);
  // DOWN from row 5 of page 1 goes to row 0 of page 2, UP comes back to row 5.
  device.run(m, "press DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\nwait 1\n");
  EXPECT_EQ(m.cursor, 5u);
  device.run(m, "press DOWN\nwait 1\n");
  EXPECT_EQ(m.first, 6u);
  EXPECT_EQ(m.cursor, 0u);
  device.run(m, "press DOWN\nwait 1\n");  // the last cookie: DOWN stays
  EXPECT_EQ(m.cursor, 0u);
  device.run(m, "press UP\nwait 1\n" + device.fb("back"));
  EXPECT_EQ(m.first, 0u);
  EXPECT_EQ(m.cursor, 5u);
  // UP and DOWN move every frame while held.
  device.run(m, "hold UP 3\nwait 1\n");
  // Three held frames move three rows, 5 to 2; the two DOWN frames that follow lead to 4.
  EXPECT_EQ(m.cursor, 2u);
  device.run(m, "hold DOWN 2\nwait 1\n");
  EXPECT_EQ(m.cursor, 4u);
  device.run(m, "press DOWN\nwait 1\n");
  // This looks at the shot taken when UP came back from page 2, not at the current screen. It ties
  // the cursor value 5 to what was drawn then.
  EXPECT_EQ(highlighted(device.shot("back")), 5);
  EXPECT_TRUE(probe::filled(device.shot("back"), 217, 53, 2, 59, 3));
}

TEST(CookiesManager, AHeldPageKeyTurnsEveryFifthFrame) {
  std::vector<StoreCookie> cookies;
  for (unsigned i = 0; i < 40; ++i) cookies.push_back({i, 'K' + std::to_string(i), {i}});
  ScreenRun device(card({}), store(cookies));
  CookiesManager m;
  // Three turns of six cookies each give first = 18. Forty cookies make seven pages, so the end of
  // the list does not interfere.
  device.run(m, "wait 1\nhold RIGHT 11\nwait 1\n", start);  // counts 1, 6 and 11
  EXPECT_EQ(m.first, 18u);
  // Ten frames stop just short of the third turn at count 11: 18 - 2 * 6 = 6. One more frame would
  // reach 0.
  device.run(m, "hold LEFT 10\nwait 1\n");  // counts 1 and 6
  EXPECT_EQ(m.first, 6u);
}

// ---- backup ----

const std::string kBackup = "wait 1\npress A\nwait 2\npress DOWN\nwait 3\npress A\nwait 2\n";

// The EEPROM must come out of a backup unchanged, and the file must match byte for byte: 8 key
// bytes, a 4-byte block count, then 32 bytes per block.
TEST(CookieBackup, HoldsTheKeyTheCountAndTheBlocksInOrder) {
  // The blocks are named as 7, 3 on purpose: the file has to hold block 3 before block 7, by
  // ascending block number. OTHER comes first in the list, so the script needs a DOWN to reach
  // GAME.
  const Bytes e = store({{0, "OTHER", {0, 1, 2}}, {4, "GAME", {7, 3}}});
  const std::string image = card({});
  ScreenRun device(image, e);
  CookiesManager m;
  device.run(m, "wait 1\npress DOWN\n" + kBackup + device.fb("done"), start);
  EXPECT_TRUE(dialog(device.shot("done"), "Backup Cookie", "Cookie backed up Successfully", 14));
  Bytes expected = pck("GAME    ", 2, {});
  expected.insert(expected.end(), e.begin() + 496 + 32 * 3, e.begin() + 496 + 32 * 4);
  expected.insert(expected.end(), e.begin() + 496 + 32 * 7, e.begin() + 496 + 32 * 8);
  const Bytes file = cardFile(image, kFolder + "/GAME    _00.pck");
  // 12 header bytes plus 2 * 32 data bytes.
  EXPECT_EQ(file.size(), 76u);
  EXPECT_EQ(file, expected);
  // A second backup takes the next number.
  // (The script that ended left the info box behind: the next run starts in the list.)
  device.run(m, kBackup);
  EXPECT_EQ(cardFile(image, kFolder + "/GAME    _01.pck"), expected);
  EXPECT_EQ(eeprom(), e);
  EXPECT_TRUE(CardImage::consistent(image));
}

struct OddKeyCase {
  const char* what;
  std::string key;
  // The expected file name without its "_00.pck": eight characters, with the padding blanks kept.
  std::string name;
};

TEST(CookieBackup, AKeyThatNoFileNameCanHold) {
  // The key goes into the file as it is; in the name what a card cannot hold becomes '_'.
  const OddKeyCase cases[] = {
      {"characters a name refuses", "A/B:C*", "A_B_C_  "},
      {"a control character and DEL", "A\tB\x7F", "A_B_    "},
      {"bytes of a code page, not of the card's names", "CAF\xC9 \xE9\xE8", "CAF_ __ "},
      {"blanks only", "", "        "},
  };
  // Each case starts from a fresh card, so the number in the name is 00 every time. Bytes above
  // 0x7F become one '_' each, while a blank inside the key stays a blank.
  for (const auto& c : cases) {
    const Bytes e = store({{0, c.key, {0}}});
    const std::string image = card({});
    ScreenRun device(image, e);
    CookiesManager m;
    device.run(m, kBackup + device.fb("done"), start);
    EXPECT_TRUE(dialog(device.shot("done"), "Backup Cookie", "Cookie backed up Successfully", 14))
        << c.what;
    const Bytes file = cardFile(image, kFolder + "/" + c.name + "_00.pck");
    EXPECT_EQ(file.size(), 44u) << c.what;
    // EXPECT does not stop the test, so the length is capped at the file's size: a missing or
    // short file then fails the comparison instead of being read past its end.
    EXPECT_EQ(std::string(file.begin(), file.begin() + std::min<size_t>(8, file.size())),
              (c.key + "        ").substr(0, 8))
        << c.what;
  }
}

TEST(CookieBackup, AFailedBackupLeavesNoFile) {
  const Bytes e = store({{0, "GAME", {0}}});
  // No cookies folder: the file cannot be made.
  const std::string image = CardImage(testDir()).folder("/Quernfold").build();
  ScreenRun device(image, e);
  CookiesManager m;
  device.run(m, kBackup + device.fb("error"), start);
  EXPECT_TRUE(dialog(device.shot("error"), "Error 0", "Backing up Cookie", 11));
}

TEST(CookieBackup, ACardTooFullLeavesNoPartialFile) {
  std::vector<unsigned> blocks;
  for (unsigned b = 0; b < 100; ++b) blocks.push_back(b);
  // The backup would need 12 + 100 * 32 = 3212 bytes, more than the 2048 given for this card. The
  // file can therefore be created but not finished, and has to be removed again.
  const Bytes e = store({{0, "BIG", blocks}});
  const std::string image = nearlyFullCard(2048);
  ScreenRun device(image, e);
  CookiesManager m;
  device.run(m, kBackup + device.fb("error"), start);
  EXPECT_TRUE(dialog(device.shot("error"), "Error 0", "Backing up Cookie", 11));
  EXPECT_TRUE(cardNames(image, kFolder).empty());
  EXPECT_TRUE(CardImage::consistent(image));
}

// ---- restore ----

const std::string kRestore = "wait 1\npress A\nwait 2\npress A\nwait 3\npress A\nwait 3\n";

TEST(CookieRestore, IntoAnEmptyStore) {
  const Bytes data = filled(96, 0x30);
  const Bytes before = store({});
  ScreenRun device(card({{kFolder + "/SNAKE   _00.pck", pck("SNAKE", 3, data)}}), before);
  CookiesManager m;
  device.run(m, kRestore + device.fb("done") + "press A\nwait 3\n" + device.fb("list"), start);
  EXPECT_TRUE(dialog(device.shot("done"), "Restoring", "Restore Complete.", 14));
  // In an empty store the cookie takes key slot 0 and blocks 0 to 2. Everything else, including
  // the pattern in the unused data blocks, has to stay as it was.
  Bytes expected = before;
  putKey(expected, 0, "SNAKE");
  for (unsigned b = 0; b < 3; ++b) {
    putOwner(expected, b, 0);
    putBlock(expected, b, Bytes(data.begin() + 32 * b, data.begin() + 32 * b + 32));
  }
  EXPECT_EQ(eeprom(), expected);
  EXPECT_TRUE(probe::textAt(device.shot("list"), "SNAKE   ", 35, rowTop(0) + 6, 3));
  EXPECT_TRUE(probe::textAt(device.shot("list"), "96 B", 180, rowTop(0) + 6, 1));
}

struct OverCase {
  const char* what;
  // These belong to slot 3. Blocks 1 and 3 belong to OTHER in slot 1 and are never available.
  std::vector<unsigned> blocksBefore;  // of the key already in the store
  uint32_t fileBlocks;
  // In ascending order, which is also the order the file's data fills them.
  std::vector<unsigned> blocksAfter;
};

TEST(CookieRestore, OverAnExistingKey) {
  // In the larger case GAME owns block 4 and needs two more. Blocks 1 and 3 are taken, so 0 and 2
  // are added. The file's first 32 bytes then go to block 0 and its last 32 to block 4, the block
  // that was there first.
  const OverCase cases[] = {
      {"same size", {4, 6}, 2, {4, 6}},
      {"smaller: the third block keeps its bytes", {4, 6, 9}, 2, {4, 6, 9}},
      {"larger: the lowest free blocks are added", {4}, 3, {0, 2, 4}},
  };
  for (const auto& c : cases) {
    const Bytes before = store({{1, "OTHER", {1, 3}}, {3, "GAME", c.blocksBefore}});
    const Bytes data = filled(32 * c.fileBlocks, 0xC0, 3);
    ScreenRun device(card({{kFolder + "/GAME    _00.pck", pck("GAME", c.fileBlocks, data)}}),
                     before);
    CookiesManager m;
    device.run(m, kRestore + device.fb("done"), start);
    EXPECT_TRUE(dialog(device.shot("done"), "Restoring", "Restore Complete.", 14)) << c.what;
    Bytes expected = before;
    for (size_t i = 0; i < c.blocksAfter.size(); ++i) {
      const unsigned b = c.blocksAfter[i];
      putOwner(expected, b, 3);
      // Blocks beyond the file's count stay owned but get no new data, as block 9 does in the
      // smaller case.
      if (i < c.fileBlocks)
        putBlock(expected, b, Bytes(data.begin() + 32 * i, data.begin() + 32 * i + 32));
    }
    EXPECT_EQ(eeprom(), expected) << c.what;
  }
}

struct DamagedCase {
  const char* what;
  Bytes file;
};

TEST(CookieRestore, DamagedFilesAreRefusedBeforeAnythingIsWritten) {
  // The count 0x80000001 times 32 wraps to 32 in 32-bit arithmetic, exactly the data this file
  // has, so a length check done that way would accept it. CUT declares 160 data bytes and has 106.
  // The file without a count ends after two of its four count bytes.
  const DamagedCase cases[] = {
      {"more blocks than the store has", pck("HUGE", 113, filled(32 * 113, 1))},
      {"a count with its top bit set", pck("HUGE", 0x80000001u, filled(32, 1))},
      {"shorter than it declares", pck("CUT", 5, filled(32 * 3 + 10, 1))},
      {"no block count", Bytes{'S', 'H', 'O', 'R', 'T', ' ', ' ', ' ', 1, 0}},
      {"empty", Bytes{}},
  };
  for (const auto& c : cases) {
    const Bytes before = store({{0, "GAME", {0, 5}}});
    ScreenRun device(card({{kFolder + "/damaged.pck", c.file}}), before);
    CookiesManager m;
    device.run(m, kRestore + device.fb("error"), start);
    EXPECT_TRUE(dialog(device.shot("error"), "Error 0", "File Read failed", 11)) << c.what;
    // A refused file must leave the cookie with the same name table, block table and data, so the
    // checks have to come before the first write.
    EXPECT_EQ(eeprom(), before) << c.what;
  }
}

TEST(CookieRestore, TheLargestCookieTheStoreHolds) {
  // 112 blocks of 32 bytes fill the whole data area, bytes 496 to 4079.
  const Bytes data = filled(3584, 0x01, 13);
  ScreenRun device(card({{kFolder + "/ALL     _00.pck", pck("ALL", 112, data)}}), store({}));
  CookiesManager m;
  device.run(m, kRestore + device.fb("done"), start);
  EXPECT_TRUE(dialog(device.shot("done"), "Restoring", "Restore Complete.", 14));
  const Bytes after = eeprom();
  EXPECT_TRUE(std::equal(data.begin(), data.end(), after.begin() + 496));
  // 0x80 is the used bit with slot 0 in the low bits, so every block belongs to the one restored
  // key.
  for (unsigned b = 0; b < 112; ++b) ASSERT_EQ(after[384 + b], 0x80) << b;
}

struct NoRoomCase {
  const char* what;
  // The image before the restore and, as nothing may be written, also the expected image after it.
  Bytes store;
  Bytes file;
};

TEST(CookieRestore, WhatTheStoreCannotTakeIsNotReportedAsRestored) {
  std::vector<StoreCookie> fullKeys;
  // Uses all 48 slots but just 48 of the 112 blocks, so the missing key entry is the sole reason
  // for the refusal.
  for (unsigned s = 0; s < 48; ++s) fullKeys.push_back({s, 'K' + std::to_string(s), {s}});
  std::vector<unsigned> most;
  // Leaves 2 of 112 blocks free. A new key with 3 blocks does not fit, and neither does BIG
  // growing from 2 to 5, which needs 3 more. BIG's own blocks count towards its new size.
  for (unsigned b = 0; b < 110; ++b) most.push_back(b);
  const NoRoomCase cases[] = {
      {"no free key entry", store(fullKeys), pck("NEWONE", 1, filled(32, 7))},
      {"too few free blocks for a new key", store({{0, "BIG", most}}),
       pck("NEWONE", 3, filled(96, 7))},
      {"an existing key growing past the free blocks",
       store(
           {{0, "BIG", {0, 1}}, {1, "REST", std::vector<unsigned>(most.begin() + 2, most.end())}}),
       pck("BIG", 5, filled(160, 7))},
  };
  for (const auto& c : cases) {
    ScreenRun device(card({{kFolder + "/x.pck", c.file}}), c.store);
    CookiesManager m;
    device.run(m, kRestore + device.fb("error"), start);
    EXPECT_TRUE(dialog(device.shot("error"), "Error 0", "Not enough room for this cookie", 11))
        << c.what;
    // Neither a new key nor some of the blocks may stay behind when the room runs out.
    EXPECT_EQ(eeprom(), c.store) << c.what;
  }
}

// A restore tidies the key table: a key that owns no block (a damaged image, or a .pck of 0
// blocks restored earlier) goes. The list is then shorter, and a highlighted row past its end
// goes to the top row of its page, or of the last page, as after a delete.
struct TidiedCase {
  const char* what;
  unsigned cookies;        // GAME0, GAME1, ...; the last one owns no block
  const char* moves;       // the keys that bring the cursor onto the last cookie
  // Given as page start and row. With 4 cookies the highlight is on row 3; three remain, and it
  // goes to row 0, not to the nearest row 2.
  uint32_t first, cursor;  // afterwards
};

TEST(CookieRestore, AListTheRestoreLeftShorterKeepsTheHighlightOnACookie) {
  const TidiedCase cases[] = {
      {"the only cookie of the last page", 7, "press RIGHT\nwait 1\n", 0, 0},
      {"the last row of a page", 4, "press DOWN\npress DOWN\npress DOWN\nwait 1\n", 0, 0},
      {"the last row of the second page", 10,
       "press RIGHT\nwait 1\npress DOWN\npress DOWN\npress DOWN\nwait 1\n", 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<StoreCookie> cookies;
    for (unsigned i = 0; i < c.cookies; ++i) cookies.push_back({i, "GAME" + std::to_string(i), {}});
    // Gives block i to every cookie but the last, whose empty list makes it the key the restore
    // removes.
    for (unsigned i = 0; i + 1 < c.cookies; ++i) cookies[i].blocks = {i};
    // The restore writes GAME0's one block again.
    ScreenRun device(card({{kFolder + "/GAME0   _00.pck", pck("GAME0", 1, filled(32, 0x50))}}),
                     store(cookies));
    CookiesManager m;
    device.run(m,
               std::string("wait 1\n") + c.moves + device.fb("before") + kRestore +
                   device.fb("done") + "press A\nwait 3\n" + device.fb("list"),
               start);
    // Confirms that the moves really reached the blockless cookie; otherwise the checks after the
    // restore would prove nothing.
    EXPECT_TRUE(probe::textAt(device.shot("before"), "GAME" + std::to_string(c.cookies - 1), 35,
                              rowTop(highlighted(device.shot("before"))) + 6, 3));
    EXPECT_TRUE(dialog(device.shot("done"), "Restoring", "Restore Complete.", 14));
    EXPECT_EQ(m.cookieCount, c.cookies - 1);
    EXPECT_EQ(m.first, c.first);
    EXPECT_EQ(m.cursor, c.cursor);
    const Shot list = device.shot("list");
    EXPECT_EQ(highlighted(list), int(c.cursor));
    EXPECT_TRUE(probe::textAt(list, "GAME" + std::to_string(c.first + c.cursor), 35,
                              rowTop(c.cursor) + 6, 3));
    // The fixed "0" works because 3, 6 or 9 cookies remain, each a single digit.
    EXPECT_TRUE(
        probe::textAt(list, "Cookies 0" + std::to_string(c.cookies - 1) + "/48", 15, 18, 3));
  }
}

TEST(CookieRestore, TheChoiceOfFiles) {
  {
    // x.Pck is 44 bytes long, the size of a one-block backup, and is still not counted: the
    // mixed-case ending does not match.
    ScreenRun device(
        card({{kFolder + "/notes.txt", filled(3, 0)}, {kFolder + "/x.Pck", filled(44, 0)}}),
        store({}));
    CookiesManager m;
    device.run(m, "wait 1\npress A\nwait 2\npress A\nwait 3\n" + device.fb("none"), start);
    EXPECT_TRUE(dialog(device.shot("none"), "Restoring", "0 Cookies File found! put your ", 14));
    // The message is too long for one line and continues on a second, which the dialog check above
    // does not cover.
    EXPECT_TRUE(probe::textAt(device.shot("none"), "file in /Quernfold/Cookies", 16, 78, 14));
  }
  {
    // The folder is gone: said like the EEPROM backups' folder.
    ScreenRun device(CardImage(testDir()).folder("/Quernfold").build(), store({}));
    CookiesManager m;
    device.run(m, "wait 1\npress A\nwait 2\npress A\nwait 3\n" + device.fb("gone"), start);
    EXPECT_TRUE(dialog(device.shot("gone"), "Error 0", "Folder open failed", 11));
  }
}

// ---- delete and damaged tables ----

TEST(CookieDelete, RemovesTheCookieAndLeavesEverythingElse) {
  const Bytes before = store({{0, "FIRST", {1, 4}}, {1, "SECOND", {2}}});
  ScreenRun device(card({}), before);
  CookiesManager m;
  device.run(m,
             "wait 1\npress A\nwait 2\npress DOWN\npress DOWN\nwait 3\npress A\nwait 3\n" +
                 device.fb("done") + "press A\nwait 3\n" + device.fb("list"),
             start);
  EXPECT_TRUE(dialog(device.shot("done"), "Delete Cookie", "Cookie deleted Successfully", 14));
  Bytes expected = before;
  // Deleting clears the 8 key bytes, the table bytes of both blocks and their 32 data bytes each.
  // SECOND keeps slot 1 and block 2.
  std::fill_n(expected.begin(), 8, 0);
  for (unsigned b : {1u, 4u}) {
    expected[384 + b] = 0;
    std::fill_n(expected.begin() + 496 + 32 * b, 32, 0);
  }
  EXPECT_EQ(eeprom(), expected);
  // Slot 0 is now empty, but the list closes the gap: the cookie in slot 1 moves up to row 0 and
  // takes the highlight.
  EXPECT_TRUE(probe::textAt(device.shot("list"), "SECOND  ", 35, rowTop(0) + 6, 3));
  EXPECT_TRUE(probe::textAt(device.shot("list"), "Cookies 01/48", 15, 18, 3));
}

TEST(CookieDelete, TheOnlyCookieOfTheLastPage) {
  std::vector<StoreCookie> cookies;
  for (unsigned i = 0; i < 7; ++i) cookies.push_back({i, "GAME" + std::to_string(i), {i}});
  ScreenRun device(card({}), store(cookies));
  CookiesManager m;
  // The first two DOWNs in the menu reach its third entry, Delete. The last A closes the result
  // box, and C then opens the menu again from the list.
  device.run(m,
             "wait 1\npress RIGHT\nwait 1\npress A\nwait 2\npress DOWN\npress DOWN\nwait 3\npress "
             "A\nwait 3\n"
             "press A\nwait 3\n" +
                 device.fb("list") + "press C\nwait 2\n" + device.fb("menu"),
             start);
  // With GAME6 gone, page 2 has no rows left. If `first` stayed at 6, the highlight would point
  // past the six remaining cookies.
  EXPECT_EQ(m.cookieCount, 6u);
  EXPECT_EQ(m.first, 0u);
  EXPECT_EQ(m.cursor, 0u);
  EXPECT_TRUE(probe::textAt(device.shot("list"), "GAME0   ", 35, rowTop(0) + 6, 3));
  EXPECT_TRUE(probe::textAt(device.shot("list"), "GAME5   ", 35, rowTop(5) + 6, 0));
  // The menu is the full one: the highlighted row is a cookie.
  EXPECT_TRUE(probe::textAt(device.shot("menu"), "Delete Cookie", 35, 88 - 15 + 27, 0));
}

TEST(CookiesManager, ABlockTableByteThatNamesNoSlot) {
  Bytes e = store({{0, "GAME", {0}}});
  // The low seven bits give slots 100, 127 and 48, all past the last slot 47. Used as an index
  // into the per-slot counts, they would reach beyond the table.
  e[384 + 10] = 0x80 | 100;  // owned by a slot that cannot exist
  e[384 + 11] = 0xFF;
  e[384 + 12] = 0x30;  // bit 7 clear but not 0, slot 48
  ScreenRun device(card({}), e);
  CookiesManager m;
  device.run(m, "wait 1\n" + device.fb("list"), start);
  // Counted as used, owned by no listed cookie.
  EXPECT_EQ(m.usedBlocks, 4u);
  EXPECT_EQ(m.blockCounts[0], 1u);
  // The sum over all slots shows that the three odd blocks were not credited to some other slot
  // either.
  uint32_t total = 0;
  for (uint32_t c : m.blockCounts) total += c;
  EXPECT_EQ(total, 1u);
  EXPECT_TRUE(probe::textAt(device.shot("list"), "Size 128 B / 3584 B", 15, 36, 3));
  EXPECT_TRUE(probe::textAt(device.shot("list"), "32 B", 180, rowTop(0) + 6, 1));
  // Deleting the cookie leaves them.
  device.run(m,
             "press A\nwait 2\npress DOWN\npress DOWN\nwait 3\npress A\nwait 3\npress A\nwait 2\n");
  EXPECT_EQ(eeprom()[384 + 10], 0x80 | 100);
  EXPECT_EQ(eeprom()[384 + 11], 0xFF);
  EXPECT_EQ(eeprom()[384 + 12], 0x30);
  // GAME's block is released and the three odd ones still count as used: 4 - 1 = 3.
  EXPECT_EQ(m.usedBlocks, 3u);
}

}  // namespace
