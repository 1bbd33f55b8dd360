// The EEPROM screen as a user meets it: its menu, backup to numbered .rom files, the choice
// of a file to restore, restore, format, and the way back from its sub-screens.
#include <gtest/gtest.h>

#include "EepromFixture.h"
#include "eeprom/EEPROMManager.h"
#include "platform/ff.h"
#include "platform/host/fat/CardSlot.h"
#include "platform/kit/HeapBudget.h"
#include "ui/Icons.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

using namespace eepromtest;

namespace {

const std::string kRomFolder = "/Quernfold/EEPROM";

std::string down(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "press DOWN\n";
  return s;
}

// The highlighted row of the menu, or -1.
int highlighted(const Shot& s) {
  // All five rows must show a menu colour, 7 for the highlighted row and 3 for the others. Another
  // colour means the menu is not on the screen, and the search ends with -1.
  int found = -1;
  for (int i = 0; i < 5; ++i) {
    // The sample lies in the coloured strip at the left of row i, which starts at x 5 and y 20 * i
    // + 15: row 2 is read at (6, 56).
    const uint8_t c = s.at(6, 20 * i + 16);
    // A second row in colour 7 turns the result into 99, which matches no row, so a menu with two
    // highlights fails instead of passing as the first of them.
    if (c == 7)
      found = found < 0 ? i : 99;
    else if (c != 3)
      return -1;
  }
  return found;
}

// The part that a backup copies and that restore and format overwrite. The last 64 bytes, 4032 to
// 4095, stay out of it.
Bytes rom(const Bytes& e) { return Bytes(e.begin(), e.begin() + 4032); }

TEST(EEPROMManagerMenu, Drawing) {
  ScreenRun device(card({}));
  EEPROMManager manager{};
  // One DOWN moves the highlight to row 1, so colour 7 is expected on that strip and 3 on the
  // others, with text and icon colours changed to match.
  device.run(manager, "wait 1\npress DOWN\nwait 1\n" + device.fb("menu"));
  const Shot s = device.shot("menu");
  EXPECT_TRUE(probe::filled(s, 0, 10, 220, 5, 6));
  // Rows are 18 high and 20 apart: the last covers y 95 to 112, and this background block runs
  // from 115 to 175.
  EXPECT_TRUE(probe::filled(s, 0, 115, 220, 61, 6));
  EXPECT_TRUE(probe::filled(s, 5, 15, 4, 18, 3));
  EXPECT_TRUE(probe::filled(s, 5, 35, 4, 18, 7));
  EXPECT_TRUE(probe::filled(s, 211, 95, 4, 18, 3));
  // A row spans x 5 to 214, so columns 4 and 215 are the first background pixels on either side.
  // Row 0 ends at y 32 and row 1 starts at 35.
  EXPECT_TRUE(probe::pixelIs(s, 4, 35, 6));
  EXPECT_TRUE(probe::pixelIs(s, 215, 35, 6));
  EXPECT_TRUE(probe::pixelIs(s, 100, 33, 6));  // the gap between rows
  const char* labels[] = {"Cookies Manager", "Backup EEPROM", "Restore EEPROM", "Format EEPROM",
                          "EEPROM Hex Editor"};
  const unsigned char* icons[] = {Icons::EEPROM::CookiesManager, Icons::EEPROM::Backup,
                                  Icons::EEPROM::Restore, Icons::EEPROM::Format,
                                  Icons::EEPROM::HexEdit};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(probe::textAt(s, labels[i], 35, 20 * i + 21, i == 1 ? 3 : 0)) << labels[i];
    EXPECT_TRUE(probe::bitmapAt(s, icons[i], 10, 20 * i + 17, i == 1 ? 7 : 3)) << labels[i];
  }
}

// The keys are whole script lines, each with its newline, because they are joined between two
// waits. The row is the one expected after them, counted from 0.
struct MoveCase {
  const char* what;
  const char* keys;
  int row;
};

TEST(EEPROMManagerMenu, Moves) {
  // A held key acts on its frames 1, 3 and 5, so five frames of DOWN move three rows, from 0 to 3.
  const MoveCase cases[] = {
      {"UP on the first item", "press UP\n", 0},
      {"DOWN to the last", "press DOWN\npress DOWN\npress DOWN\npress DOWN\n", 4},
      {"DOWN on the last item", "press DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\n", 4},
      {"held DOWN repeats every second frame", "hold DOWN 5\n", 3},
      {"C does nothing", "press DOWN\npress C\n", 1},
  };
  const std::string image = card({});
  for (const auto& c : cases) {
    // Each case gets a new device and manager, so it starts from row 0 and not from where the case
    // before it stopped.
    ScreenRun device(image);
    EEPROMManager manager{};
    // run() is true only when the screen returned, so false here means that none of these keys
    // left the menu.
    EXPECT_FALSE(device.run(manager, std::string("wait 1\n") + c.keys + "wait 1\n"));
    // The row is read from the pixels as well as from the field: a selection that moved without
    // being redrawn would fail here.
    EXPECT_EQ(highlighted(device.now()), c.row) << c.what;
    EXPECT_EQ(manager.selected, static_cast<uint32_t>(c.row)) << c.what;
  }
  ScreenRun device(image);
  EEPROMManager manager{};
  EXPECT_TRUE(device.run(manager, "wait 1\npress B\nwait 2\n"));
}

TEST(EEPROMManagerMenu, SubScreensComeBackToTheSameItem) {
  ScreenRun device(card({}));
  EEPROMManager manager{};
  // The second part starts from row 4, where the hex editor was opened. Its four UPs reach row 0
  // only if the return kept the selection.
  device.run(manager, "wait 1\n" + down(4) + "press A\nwait 2\n" + device.fb("hex") +
                          "press B\nwait 2\n" + device.fb("back") +
                          "press UP\npress UP\npress UP\npress UP\npress A\nwait 3\n" +
                          device.fb("cookies") + "press B\nwait 2\n" + device.fb("back2"));
  EXPECT_TRUE(probe::textAt(device.shot("hex"), "000000", 1, 13, 3, font5x7, 1, 0));
  EXPECT_EQ(highlighted(device.shot("back")), 4);
  EXPECT_TRUE(probe::textAt(device.shot("cookies"), "Cookies 00/48", 15, 18, 3));
  EXPECT_EQ(highlighted(device.shot("back2")), 0);
  EXPECT_EQ(manager.subScreen, 0u);
}

// ---- backup ----

struct NameCase {
  const char* what;
  std::vector<std::string> present;
  std::string next;
};

TEST(EEPROMBackup, NamesFillTheGapsFirst) {
  const NameCase cases[] = {
      {"empty folder", {}, "EEPROM_00.rom"},
      {"00 and 02 present", {"EEPROM_00.rom", "EEPROM_02.rom"}, "EEPROM_01.rom"},
      {"00 to 02 present", {"EEPROM_00.rom", "EEPROM_01.rom", "EEPROM_02.rom"}, "EEPROM_03.rom"},
  };
  for (const auto& c : cases) {
    std::vector<CardFile> files;
    // The files already there hold 10 bytes, so 4032 bytes under the expected name can only come
    // from the new backup.
    for (const auto& n : c.present) files.push_back({kRomFolder + "/" + n, filled(10, 1)});
    const std::string image = card(files);
    ScreenRun device(image);
    EEPROMManager manager{};
    device.call("wait 1\n", [&] { EXPECT_TRUE(manager.backup()); });
    EXPECT_EQ(cardFile(image, kRomFolder + "/" + c.next).size(), 4032u) << c.what;
    // One more name than before: the backup added a single file and removed none of the old ones.
    EXPECT_EQ(cardNames(image, kRomFolder).size(), c.present.size() + 1) << c.what;
  }
}

TEST(EEPROMBackup, IsAnExactCopyOfTheFirst4032Bytes) {
  // With EEPROM_00.rom taken, the backup has to go to EEPROM_01.rom, the path that the progress
  // log below expects as its title.
  const std::string image = card({{kRomFolder + "/EEPROM_00.rom", filled(4032, 0)}});
  const Bytes e = patternEeprom(3);
  ScreenRun device(image, e);
  EEPROMManager manager{};
  ProgressLog progress(kRomFolder + "/EEPROM_01.rom");
  device.run(manager, "wait 1\npress DOWN\nwait 1\npress A\nwait 2\n" + device.fb("done"));
  EXPECT_TRUE(dialog(device.shot("done"), "Backing up", "Backup Complete.", 14));
  EXPECT_EQ(cardFile(image, kRomFolder + "/EEPROM_01.rom"), rom(e));
  EXPECT_EQ(eeprom(), e);
  // 63 chunks, each followed by its progress under the file's full path.
  ASSERT_EQ(progress.widths.size(), 63u);
  EXPECT_EQ(progress.titled, 63);
  // The percentage divides by 64 although there are 63 chunks, so the last bar shows 100 * 62 / 64
  // - 1 = 95 percent, 180 pixels wide. Chunk 0 is handled apart because i is unsigned: 0 - 1 would
  // wrap to a huge value, which widthFor() cuts to 100 percent, a full bar.
  for (uint32_t i = 0; i < 63; ++i)
    EXPECT_EQ(progress.widths[i], ProgressLog::widthFor(i == 0 ? 0 : 100 * i / 64 - 1)) << i;
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST(EEPROMBackup, ACardTooFullLeavesNoPartialFile) {
  // 2048 bytes are four clusters of 512, about half of what 4032 bytes need, so the file can be
  // created but not completed.
  const std::string image = nearlyFullCard(2048);
  ScreenRun device(image, patternEeprom(4));
  EEPROMManager manager{};
  // One failure brings two dialogs, the first for the write and the second for the backup as a
  // whole. Each needs its own A before the menu is back.
  device.run(manager, "wait 1\npress DOWN\nwait 1\npress A\nwait 2\n" + device.fb("first") +
                          "press A\nwait 2\n" + device.fb("second") + "press A\nwait 2\n" +
                          device.fb("menu"));
  EXPECT_TRUE(dialog(device.shot("first"), "Error 0", "File write failed", 11));
  EXPECT_TRUE(dialog(device.shot("second"), "Error 0", "EEPROM Backup failed", 11));
  EXPECT_EQ(highlighted(device.shot("menu")), 1);
  EXPECT_FALSE(cardHas(image, kRomFolder + "/EEPROM_00.rom"));
  // The whole folder is listed as well, so a partial file left under another name would also be
  // noticed.
  EXPECT_TRUE(cardNames(image, kRomFolder).empty());
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST(EEPROMBackup, AFolderThatCannotTakeTheFileSaysSo) {
  // No backup folder: the file cannot be created.
  const std::string image = CardImage(testDir()).folder("/Quernfold").build();
  ScreenRun device(image);
  EEPROMManager manager{};
  // B closes the first dialog here, where the test of the full card uses A, so both keys are
  // covered.
  device.run(manager, "wait 1\npress DOWN\nwait 1\npress A\nwait 2\n" + device.fb("first") +
                          "press B\nwait 2\n" + device.fb("second"));
  EXPECT_TRUE(dialog(device.shot("first"), "Error 0", "Open File failed", 11));
  EXPECT_TRUE(dialog(device.shot("second"), "Error 0", "EEPROM Backup failed", 11));
}

// ---- the choice of a file to restore ----

// The entries of a menu of `count` items.
::testing::AssertionResult menuShows(const Shot& s, const std::string& title,
                                     const std::vector<std::string>& items) {
  // The menu is centred on y 88 with 10 pixels for each entry. Ten entries give top 38, the title
  // at y 31 and the first entry at 45; one entry gives top 83 and its text at 90.
  const int top = 88 - 5 * static_cast<int>(items.size());
  if (auto r = probe::textAt(s, title, 20, top - 7, 0); !r)
    return r << " (no menu \"" << title << "\")";
  // This point has to fall on the lower edge of the frame, in colour 0. It moves down with the
  // number of entries, to y 102 for one and 147 for ten, so a menu of another length misses it.
  if (s.at(110, top - 10 + 10 * static_cast<int>(items.size()) + 19) != 0)
    return ::testing::AssertionFailure() << "the frame is not " << items.size() << " entries high";
  for (size_t i = 0; i < items.size(); ++i) {
    // Entry 0 is expected in the highlight's text colour 3, so the capture has to be made before a
    // key moves the selection.
    auto r = probe::textAt(s, items[i], 35, top + 7 + 10 * static_cast<int>(i), i == 0 ? 3 : 0);
    if (!r) return r << " (entry " << i << " \"" << items[i] << "\")";
  }
  return ::testing::AssertionSuccess();
}

// Two DOWNs reach row 2, Restore. The last wait lets the choice or a dialog come up before the
// lines that a test appends.
const std::string kOpenRestore = "wait 1\npress DOWN\npress DOWN\nwait 1\npress A\nwait 2\n";

TEST(EEPROMRestoreChoice, OffersTheFirstTenRomFilesInCardOrder) {
  std::vector<CardFile> files;
  std::vector<std::string> expected;
  for (int i = 0; i < 12; ++i) {
    // The numbers have no leading zero, so sorting by name would put "Backup 10.rom" right after
    // "Backup 1.rom". Only a list in the order of the card matches.
    const std::string name = "Backup " + std::to_string(i) + ".rom";
    files.push_back({kRomFolder + "/" + name, filled(4032, uint8_t(i))});
    // This file lies between the third and fourth backup, so it would displace an entry if it were
    // offered or took one of the ten places.
    if (i == 2) files.push_back({kRomFolder + "/notes.txt", filled(3, 0)});
    if (i < 10) expected.push_back(name);
  }
  ScreenRun device(card(files));
  EEPROMManager manager{};
  device.run(manager, kOpenRestore + device.fb("menu"));
  EXPECT_TRUE(menuShows(device.shot("menu"), "Choose a file", expected));
}

// Ten names of 255 characters: each drawn as the whole name would be, within the heap.
TEST(EEPROMRestoreChoice, TenLongNamesWithinTheHeap) {
  std::vector<CardFile> files;
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) {
    // One digit, 250 letters and the 4 of the extension make 255 characters, the longest name that
    // FAT allows. The digit comes first so that the names still differ once their ends are cut
    // off.
    const std::string name = std::to_string(i) + std::string(250, 'r') + ".rom";
    files.push_back({kRomFolder + "/" + name, filled(4032, uint8_t(i))});
    expected.push_back(TextFit::fitEnd(name, Popup::menuEntryRoom()));
  }
  ScreenRun device(card(files));
  EEPROMManager manager{};
  device.run(manager, kOpenRestore + device.fb("menu") +
                          "press DOWN\npress DOWN\npress DOWN\nwait 4\npress A\nwait 5\n");
  EXPECT_LE(device.peakHeap, HeapBudget::kBytes);
  // The rows end at the frame: no room after them (menuShows looks a few columns further).
  const Shot s = device.shot("menu");
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(
        probe::textAt(s, expected[i], 35, 88 - 50 + 7 + 10 * i, i == 0 ? 3 : 0, font5x7, 1, 0))
        << i;
  // The fourth file, found again by its whole name: its bytes are in the EEPROM.
  const Bytes e = eeprom();
  // Each file starts with its own number as first byte, so these bytes can only come from file 3.
  EXPECT_EQ(Bytes(e.begin(), e.begin() + 4032), filled(4032, 3));
}

struct ChoiceCase {
  const char* what;
  std::string name;
  const char* attrib;  // for mattrib, or empty
  bool offered;
};

TEST(EEPROMRestoreChoice, TheExtensionInOneCaseAndTheArchiveBit) {
  // FAT keeps SAVE.ROM and save.Rom as one name: each goes on a card of its own.
  const ChoiceCase cases[] = {
      {"upper case", "SAVE.ROM", "", true},
      {"lower case", "save.rom", "", true},
      {"mixed case", "save.Rom", "", false},
      {"anywhere in the name", "a.rom.txt", "", true},
      {"archive bit cleared", "old.rom", "-a", false},
  };
  for (const auto& c : cases) {
    // The card is built here and not with card(), because the attribute of a file has to be set
    // before build().
    CardImage image(testDir());
    image.folder("/Quernfold")
        .folder("/Quernfold/EEPROM")
        .file(kRomFolder + "/" + c.name, filled(4032, 5));
    if (*c.attrib) image.attrib(kRomFolder + "/" + c.name, c.attrib);
    ScreenRun device(image.build());
    EEPROMManager manager{};
    device.run(manager, kOpenRestore + device.fb("shown"));
    const Shot s = device.shot("shown");
    if (c.offered) {
      EXPECT_TRUE(menuShows(s, "Choose a file", {c.name})) << c.what;
    } else {
      // dialog() looks only at the line at y 70. The message goes on in a second line, which is
      // checked separately at y 78.
      EXPECT_TRUE(dialog(s, "Restoring", "0 Rom File found! put your file", 14)) << c.what;
      EXPECT_TRUE(probe::textAt(s, " in /Quernfold/EEPROM", 16, 78, 14)) << c.what;
    }
  }
}

TEST(EEPROMRestoreChoice, CancellingWritesAndShowsNothing) {
  const Bytes e = patternEeprom(5);
  ScreenRun device(card({{kRomFolder + "/EEPROM_00.rom", filled(4032, 0)}}), e);
  EEPROMManager manager{};
  device.run(manager, kOpenRestore + "press B\nwait 2\n" + device.fb("after"));
  // The file on the card differs from the pattern in the EEPROM, so a restore that ran in spite of
  // B would show.
  EXPECT_EQ(eeprom(), e);
  EXPECT_EQ(highlighted(device.shot("after")), 2);
}

TEST(EEPROMRestoreChoice, NoBackupFolder) {
  ScreenRun device(CardImage(testDir()).folder("/Quernfold").build());
  EEPROMManager manager{};
  device.run(manager, kOpenRestore + device.fb("shown"));
  // A missing folder has its own error, distinct from the "0 Rom File found!" of a folder without
  // backups.
  EXPECT_TRUE(dialog(device.shot("shown"), "Error 0", "Folder open failed", 11));
}

// ---- restore ----

struct RestoreCase {
  const char* what;
  size_t fileSize;
  bool restored;  // else refused: "File Read failed", the EEPROM as it was
};

TEST(EEPROMRestore, ABackupComesInAndTheLast64BytesStayAShorterFileIsRefused) {
  const RestoreCase cases[] = {
      {"exact image", 4032, true},
      {"longer file: its first 4032 bytes", 5000, true},
      {"one byte short", 4031, false},
      {"short file", 100, false},
      {"empty file, as a pulled card leaves one", 0, false},
  };
  for (const auto& c : cases) {
    // The step of 7 makes neighbouring chunks of 64 bytes differ, so a chunk written one place too
    // far would be found.
    const Bytes file = filled(c.fileSize, 0x11, 7);
    const Bytes before = patternEeprom(6);
    ScreenRun device(card({{kRomFolder + "/EEPROM_00.rom", file}}), before);
    EEPROMManager manager{};
    // The space at the end belongs to the title: it counts in the length by which the text is
    // centred.
    ProgressLog progress("Restoring EEPROM ");
    device.run(manager, kOpenRestore + "press A\nwait 2\n" + device.fb("done"));
    if (!c.restored) {
      EXPECT_TRUE(dialog(device.shot("done"), "Error 0", "File Read failed", 11)) << c.what;
      EXPECT_EQ(eeprom(), before) << c.what;
      // No progress bar at all for a refused file, which together with the unchanged EEPROM shows
      // that it is turned down before the first chunk.
      EXPECT_TRUE(progress.widths.empty()) << c.what;
      continue;
    }
    EXPECT_TRUE(dialog(device.shot("done"), "Restoring", "Restore Complete.", 14)) << c.what;
    Bytes expected = before;
    std::copy(file.begin(), file.begin() + 4032, expected.begin());
    EXPECT_EQ(eeprom(), expected) << c.what;
    ASSERT_EQ(progress.widths.size(), 63u) << c.what;
    EXPECT_EQ(progress.titled, 63) << c.what;
    // Unlike a backup, a restore shows the percentage without taking 1 off: the last bar is at 96
    // percent, 182 pixels wide.
    for (uint32_t i = 0; i < 63; ++i)
      EXPECT_EQ(progress.widths[i], ProgressLog::widthFor(100 * i / 64)) << i;
  }
}

TEST(EEPROMRestore, AReadErrorLeavesEachChunkOldOrNewAndTheBlockTableFree) {
  const Bytes file = filled(4032, 0x21, 3);
  const Bytes before = patternEeprom(8);
  const std::string image = card({{kRomFolder + "/EEPROM_00.rom", file}});
  // Moving the limit from 1 to 12 makes the reading fail at a different point each time. The
  // EEPROM is set to the old bytes again for each round.
  for (uint64_t reads = 1; reads <= 12; ++reads) {
    ScreenRun device(image, before);
    EEPROMManager manager{};
    device.call("wait 1\n", [&] {
      // The card goes after the file's first sectors.
      CardSlot::instance().device().failReadAfter(reads);
      EXPECT_FALSE(manager.restore(kRomFolder + "/EEPROM_00.rom")) << reads;
      // 0 ends the fault, so that the second restore below can read the whole file.
      CardSlot::instance().device().failReadAfter(0);
    });
    const Bytes after = eeprom();
    EXPECT_TRUE(std::equal(after.begin() + 4032, after.end(), before.begin() + 4032));
    for (size_t at = 0; at < 4032; at += 64) {
      const bool table = at == 384 || at == 448;  // cleared first, refilled last
      const bool oldChunk =
          std::equal(after.begin() + at, after.begin() + at + 64, before.begin() + at);
      const bool newChunk =
          std::equal(after.begin() + at, after.begin() + at + 64, file.begin() + at);
      if (table && !oldChunk && !newChunk) {
        // The table occupies bytes 384 to 495. In the chunk at 448 the check therefore stops after
        // 495, because block data begins at 496.
        for (size_t b = std::max<size_t>(at, 384); b < std::min<size_t>(at + 64, 496); ++b) {
          EXPECT_EQ(after[b], 0) << reads << ", byte " << b;
        }
        continue;
      }
      EXPECT_TRUE(oldChunk || newChunk) << reads << ", chunk at " << at;
    }
    // The file is closed: it opens again.
    device.call("wait 1\n", [&] { EXPECT_TRUE(manager.restore(kRomFolder + "/EEPROM_00.rom")); });
    EXPECT_EQ(rom(eeprom()), file);
  }
}

TEST(EEPROMRestore, AMissingFileFailsAndWritesNothing) {
  const Bytes before = patternEeprom(9);
  ScreenRun device(card({}), before);
  EEPROMManager manager{};
  device.call("wait 1\n", [&] { EXPECT_FALSE(manager.restore(kRomFolder + "/EEPROM_07.rom")); });
  EXPECT_EQ(eeprom(), before);
}

// ---- format ----

TEST(EEPROMFormat, AsksFirstThenZeroesTheFirst4032Bytes) {
  const Bytes before = patternEeprom(10);
  ScreenRun device(card({}), before);
  EEPROMManager manager{};
  device.run(manager, "wait 1\n" + down(3) + "press A\nwait 2\n" + device.fb("question") +
                          "press B\nwait 2\n");
  EXPECT_TRUE(
      dialog(device.shot("question"), "Are you sure?", "WARNING: Formatting will erase", 0));
  // The newline ends the first line, and the wrapping one more.
  EXPECT_TRUE(probe::textAt(device.shot("question"), "ALL data on EEPROM", 16, 86, 0));
  // Still untouched after the question and the B that answers no.
  EXPECT_EQ(eeprom(), before);
  ProgressLog progress("Formatting");
  // The same manager goes on where it stood, on the Format row: the first A brings the question
  // again and the second answers yes.
  device.run(manager, "press A\nwait 2\npress A\nwait 2\n" + device.fb("done"));
  EXPECT_TRUE(dialog(device.shot("done"), "Formatting EEPROM", "Format Complete.", 14));
  Bytes expected = before;
  std::fill(expected.begin(), expected.begin() + 4032, 0);
  EXPECT_EQ(eeprom(), expected);
  ASSERT_EQ(progress.widths.size(), 63u);
  EXPECT_EQ(progress.titled, 63);
  // The last of the 63 bars stands at 96 percent, since the division is by 64 here too.
  EXPECT_EQ(progress.widths.back(), ProgressLog::widthFor(100 * 62 / 64));
}

}  // namespace
