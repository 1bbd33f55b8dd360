// The hex editor as a user meets it: nibble edits with A held, the marks, saving only what
// changed, the questions before leaving or changing chunk, the chunks and the drawing.
#include <gtest/gtest.h>

#include "EepromFixture.h"
#include "eeprom/HexEditor.h"

using namespace eepromtest;

namespace {

void loadFirst(HexEditor& h) { h.loadEEPROM(0); }
void loadLast(HexEditor& h) { h.loadEEPROM(HexEditor::kLastChunk); }

int rowY(int row) { return 10 * row + 13; }
int hexX(int byte) { return 40 + 14 * byte; }

struct NibbleCase {
  const char* what;
  uint8_t start;
  bool lowNibble;
  const char* key;
  uint8_t result;
};

TEST(HexEditor, NibbleStepsWorkOnTheWholeByte) {
  const NibbleCase cases[] = {
      {"low 0x0F + 1 carries", 0x0F, true, "UP", 0x10},
      {"high 0xF3 + 16 wraps", 0xF3, false, "UP", 0x03},
      {"low 0x2F + 1", 0x2F, true, "UP", 0x30},
      {"low 0x00 - 1 borrows", 0x00, true, "DOWN", 0xFF},
      {"high 0xF0 + 16", 0xF0, false, "UP", 0x00},
      {"high 0x05 - 16", 0x05, false, "DOWN", 0xF5},
  };
  const std::string image = card({});
  for (const auto& c : cases) {
    Bytes e = patternEeprom(2);
    e[9] = c.start;  // row 1, byte 1
    ScreenRun device(image, e);
    HexEditor h{};
    std::string keys = "wait 1\npress DOWN\npress RIGHT\npress RIGHT\n";
    if (c.lowNibble) keys += "press RIGHT\n";
    keys += std::string("down A\nwait 1\npress ") + c.key + "\nup A\nwait 2\n";
    EXPECT_FALSE(device.run(h, keys, loadFirst)) << c.what;
    EXPECT_EQ(h.buffer[9], c.result) << c.what;
    EXPECT_EQ(h.modified[9], 1) << c.what;
    EXPECT_EQ(eeprom(), e) << c.what << ": nothing is written before a save";
  }
}

TEST(HexEditor, AHeldKeyRepeatsEverySecondFrameAndAAloneDoesNothing) {
  Bytes e(4096, 0);
  ScreenRun device(card({}), e);
  HexEditor h{};
  device.run(h, "wait 1\npress A\nwait 1\ndown A\nwait 1\nhold UP 5\nup A\nwait 2\n", loadFirst);
  EXPECT_EQ(h.buffer[0], 0x30);  // held for 5 frames: counts 1, 3, 5
  EXPECT_EQ(h.row, 0u);
  EXPECT_EQ(h.modified[1], 0);
}

TEST(HexEditor, SavingWritesOnlyTheMarkedBytes) {
  Bytes e = patternEeprom(3);
  ScreenRun device(card({}), e);
  HexEditor h{};
  // Byte 0 goes up and back down: still marked. Byte 1 goes up once.
  device.run(h,
             "wait 1\ndown A\nwait 1\npress UP\npress DOWN\nup A\nwait 1\npress RIGHT\npress "
             "RIGHT\ndown A\nwait 1\n"
             "press UP\nup A\nwait 2\n",
             loadFirst);
  EXPECT_EQ(h.modified[0], 1);
  EXPECT_EQ(h.modified[1], 1);
  // Meanwhile something else changes bytes 0 and 2 of the chunk in the EEPROM.
  eeprom_write_byte(0, 0xAA);
  eeprom_write_byte(2, 0xBB);
  device.run(h, "press C\nwait 2\npress DOWN\nwait 3\npress A\nwait 2\n");  // "Save"
  Bytes expected = e;
  expected[0] = e[0];  // marked: written back as edited
  expected[1] = static_cast<uint8_t>(e[1] + 16);
  expected[2] = 0xBB;  // not marked: not written
  EXPECT_EQ(eeprom(), expected);
  for (uint8_t mark : h.modified) ASSERT_EQ(mark, 0);
}

TEST(HexEditor, TheLastChunkShowsZerosPastTheAreaAndNeverWritesThere) {
  Bytes e = patternEeprom(4);
  ScreenRun device(card({}), e);
  HexEditor h{};
  device.run(h, "wait 1\n", loadLast);
  EXPECT_EQ(h.chunkLength, 64u);
  // Edit a byte in row 7 and one in row 12, then save.
  std::string keys;
  for (int i = 0; i < 7; ++i) keys += "press DOWN\n";
  keys += "down A\nwait 1\npress UP\nup A\nwait 1\n";
  for (int i = 0; i < 5; ++i) keys += "press DOWN\n";
  keys += "down A\nwait 1\npress UP\nup A\nwait 1\n";
  device.run(h, keys + "wait 1\n" + device.fb("edited") +
                    "press C\nwait 2\npress DOWN\nwait 3\npress A\nwait 2\n");
  const Shot s = device.shot("edited");
  EXPECT_TRUE(probe::textAt(s, "000f80", 1, rowY(0), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "000fb8", 1, rowY(7), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "000ff8", 1, rowY(15), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "00", hexX(3), rowY(9), 0, font5x7, 1, 0));
  // Marked; the cursor's high nibble is white.
  EXPECT_TRUE(probe::textAt(s, "0", hexX(0) + 6, rowY(12), 11, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "1", hexX(0), rowY(12), 3, font5x7, 1, 0));
  EXPECT_EQ(h.modified[96], 0);  // cleared by the save
  Bytes expected = e;
  expected[3968 + 56] = static_cast<uint8_t>(e[3968 + 56] + 16);
  EXPECT_EQ(eeprom(), expected);
  // DOWN on row 15 of the last chunk stays.
  device.run(h, "press DOWN\npress DOWN\npress DOWN\npress DOWN\nwait 2\n");
  EXPECT_EQ(h.chunkAddress, HexEditor::kLastChunk);
  EXPECT_EQ(h.row, 15u);
}

TEST(HexEditor, MovingBetweenChunksAsksAboutChangesFirst) {
  Bytes e = patternEeprom(5);
  ScreenRun device(card({}), e);
  HexEditor h{};
  // UP at row 0 of chunk 0 stays; DOWN past row 15 goes on without a question when nothing
  // changed.
  std::string toBottom;
  for (int i = 0; i < 15; ++i) toBottom += "press DOWN\n";
  device.run(h, "wait 1\npress UP\nwait 1\n", loadFirst);
  EXPECT_EQ(h.chunkAddress, 0u);
  EXPECT_EQ(h.row, 0u);
  device.run(h, toBottom + "press DOWN\nwait 2\n");
  EXPECT_EQ(h.chunkAddress, 128u);
  EXPECT_EQ(h.row, 0u);
  // UP at row 0 goes back to row 15; with a change made, the question comes first.
  device.run(h, "press UP\nwait 1\n");
  EXPECT_EQ(h.chunkAddress, 0u);
  EXPECT_EQ(h.row, 15u);
  device.run(h, "down A\nwait 1\npress UP\nup A\nwait 1\npress DOWN\nwait 2\n" +
                    device.fb("question") + "press B\nwait 2\n");
  EXPECT_TRUE(
      dialog(device.shot("question"), "EEPROM Modified", "Do you want to save the changes", 0));
  EXPECT_EQ(h.chunkAddress, 128u);
  EXPECT_EQ(eeprom(), e);  // answered no
  // Yes saves before moving on.
  device.run(h, "down A\nwait 1\npress DOWN\nup A\nwait 1\npress UP\nwait 2\npress A\nwait 2\n");
  EXPECT_EQ(h.chunkAddress, 0u);
  Bytes expected = e;
  expected[128] = static_cast<uint8_t>(e[128] - 16);
  EXPECT_EQ(eeprom(), expected);
}

TEST(HexEditor, TheActionsMenuChangesChunkAndTheCursorKeepsToTheRow) {
  ScreenRun device(card({}), patternEeprom(7));
  HexEditor h{};
  const std::string next =
      "press C\nwait 2\npress DOWN\npress DOWN\npress DOWN\nwait 3\npress A\nwait 2\n";
  const std::string prev =
      "press C\nwait 2\npress DOWN\npress DOWN\npress DOWN\npress DOWN\nwait 3\npress A\nwait 2\n";
  device.run(h, "wait 1\npress DOWN\npress DOWN\n" + next, loadFirst);
  EXPECT_EQ(h.chunkAddress, 128u);
  EXPECT_EQ(h.row, 0u);
  device.run(h, prev + prev);  // the second one on chunk 0 does nothing
  EXPECT_EQ(h.chunkAddress, 0u);
  EXPECT_EQ(h.row, 15u);
  // The column stops at both ends of the row.
  device.run(h, "hold RIGHT 40\nwait 1\n");
  EXPECT_EQ(h.column, 15u);
  device.run(h, "hold LEFT 40\nwait 1\n");
  EXPECT_EQ(h.column, 0u);
}

TEST(HexEditor, LeavingWithChanges) {
  const Bytes e = patternEeprom(6);
  const std::string image = card({});
  const std::string edit = "wait 1\ndown A\nwait 1\npress UP\nup A\nwait 1\n";
  {
    ScreenRun device(image, e);
    HexEditor h{};
    EXPECT_TRUE(device.run(h, edit + "press B\nwait 2\n" + device.fb("q") + "press B\nwait 2\n",
                           loadFirst));
    EXPECT_TRUE(dialog(device.shot("q"), "EEPROM Modified", "Do you want to save the changes", 0));
    EXPECT_EQ(eeprom(), e);
  }
  {
    ScreenRun device(image, e);
    HexEditor h{};
    EXPECT_TRUE(device.run(h, edit + "press B\nwait 2\npress A\nwait 2\n", loadFirst));
    EXPECT_EQ(eeprom()[0], static_cast<uint8_t>(e[0] + 16));
  }
  {
    // "Save & Exit" saves without asking.
    ScreenRun device(image, e);
    HexEditor h{};
    EXPECT_TRUE(device.run(h, edit + "press C\nwait 2\npress A\nwait 2\n", loadFirst));
    EXPECT_EQ(eeprom()[0], static_cast<uint8_t>(e[0] + 16));
  }
  {
    // "Reload" drops the changes without asking; B then leaves at once.
    ScreenRun device(image, e);
    HexEditor h{};
    EXPECT_TRUE(device.run(
        h,
        edit +
            "press C\nwait 2\npress DOWN\npress DOWN\nwait 3\npress A\nwait 2\npress B\nwait 2\n",
        loadFirst));
    EXPECT_EQ(h.buffer[0], e[0]);
    EXPECT_EQ(eeprom(), e);
  }
}

TEST(HexEditor, Drawing) {
  Bytes e(4096, 0x41);
  e[8] = 0x7F;
  e[9] = 0x80;
  e[10] = 0x1F;
  e[12] = 0x1F;
  ScreenRun device(card({}), e);
  HexEditor h{};
  // Cursor on the low nibble of byte 2 of row 1, after an edit there.
  device.run(h,
             "wait 1\npress DOWN\npress RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\npress "
             "RIGHT\ndown A\nwait 1\n"
             "press UP\nup A\nwait 2\n" +
                 device.fb("shown"),
             loadFirst);
  const Shot s = device.shot("shown");
  EXPECT_TRUE(probe::filled(s, 0, 10, 38, 3, 2));
  EXPECT_TRUE(probe::filled(s, 38, 10, 182, 1, 3));
  EXPECT_TRUE(probe::textAt(s, "000000", 1, rowY(0), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "000078", 1, rowY(15), 3, font5x7, 1, 0));
  // The marks: the hex digit at (7 * 5 + 39 - 1, 21), the character at (7 * 2 + 162, 23).
  EXPECT_TRUE(probe::pixelIs(s, 73, 21, 7));
  EXPECT_TRUE(probe::pixelIs(s, 79, 30, 7));
  EXPECT_TRUE(probe::pixelIs(s, 72, 21, 3));
  EXPECT_TRUE(probe::pixelIs(s, 176, 23, 7));
  EXPECT_TRUE(probe::pixelIs(s, 182, 32, 7));
  // Byte 2 of row 1 is now 0x20, marked; its low nibble stands out in white.
  EXPECT_TRUE(probe::textAt(s, "2", hexX(2), rowY(1), 11, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "0", hexX(2) + 6, rowY(1), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "7f", hexX(0), rowY(1), 0, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "80", hexX(1), rowY(1), 0, font5x7, 1, 0));
  // Characters: 0x7F is shown as itself, 0x80 and 0x1F as ".".
  EXPECT_TRUE(probe::textAt(s, std::string(1, '\x7F'), 163, rowY(1), 0, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, ".", 163 + 7, rowY(1), 0, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, ".", 163 + 28, rowY(1), 0, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(s, "A", 163, rowY(0), 0, font5x7, 1, 0));
  // It draws every frame: what is painted over comes back in the next one.
  Pokitto::Display::setColor(13);
  Pokitto::Display::fillRect(0, 10, 220, 166);
  device.run(h, "wait 1\n");
  EXPECT_TRUE(probe::textAt(device.now(), "000000", 1, rowY(0), 3, font5x7, 1, 0));
}

}  // namespace
