#include "SampleCard.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "BmpWriter.h"
#include "LoaderImage.h"
#include "ProgramImage.h"
#include "SampleGames.h"
#include "SamplePictures.h"
#include "SampleTunes.h"
#include "ToneSynth.h"

namespace samplecard {

namespace {

// No terminating zero is added, so the number of blocks a cookie needs follows from its visible
// characters alone.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each record takes 7 bytes: 3 for the name, 2 for the score, a zero and a rank counted from 1.
// Six entries make 42 bytes and twelve make 84, the sizes eeprom() relies on for its block layout.
// The score falls by 750 per entry and reaches 0 at i = 12, so more than 13 entries would wrap
// around in 16 bits.
Bytes highScores(int entries, const char* const* names) {
  // A table of (3-letter name, 16-bit score, zero) records, as a game would save it.
  Bytes b;
  for (int i = 0; i < entries; ++i) {
    // There are five names, so the sixth entry starts again with the first one.
    const char* n = names[i % 5];
    b.insert(b.end(), n, n + 3);
    put16(b, uint16_t(9000 - 750 * i));
    b.push_back(0);
    b.push_back(uint8_t(i + 1));
  }
  return b;
}

const char* kReadMe =
    "Welcome to the Quernfold sample card.\n"
    "\n"
    "Games      POP game files: open one with A to see its name, author, description\n"
    "           and icon; A again shows its screenshots, B goes back.\n"
    "           Damaged holds broken game files, \"Not a game.pop\" is a folder.\n"
    "Pictures   24-bit BMP pictures: small and centred, larger than the screen,\n"
    "           stored bottom row first and top row first; Broken holds bad ones.\n"
    "Music      raw 8-bit sounds at 11025 Hz (.raw, .snd, and a .wav).\n"
    "Programs   program images (.bin): one is a device program, one is not.\n"
    "Loaders    loader images (.der) for the top of flash: A installs one; a damaged\n"
    "           trailer, a start inside the program and an empty file are refused.\n"
    "Documents  text files, an EEPROM image (.rom), a read-only file, names too long for\n"
    "           a row and names in other scripts (one block per character).\n"
    "Nested     folders inside folders; the deepest holds one whose path is too long\n"
    "           for the browser, which says so.\n"
    "Sorting    files and folders for the file menu (C): move, rename, delete, new.\n"
    "Many files more than a hundred entries, to page through.\n"
    "Quernfold  the program's own folder: EEPROM backups to restore (one holds a full\n"
    "           cookie store), cookie backups (one of them cut short).\n"
    "Copy and view  a folder to copy (C, Copy), a long log and a save to open as text or\n"
    "           as bytes (C, Open as), and a file too big to copy onto this card.\n";

const char* const kPlayers[5] = {"ANN", "BOB", "CAT", "DAN", "EVE"};

// A game's save as it would write it: a header, the player's state, a checksum.
Bytes gameSave(int slot) {
  Bytes b = text("MOLESAVE");
  b.push_back(uint8_t(slot));
  for (int i = 0; i < 247; ++i) b.push_back(uint8_t((i * 29 + slot * 71) ^ (i >> 3)));
  uint8_t sum = 0;
  for (uint8_t c : b) sum = uint8_t(sum + c);
  b.push_back(sum);
  return b;
}

// The file menu's Copy and Open as, in a folder of their own at the end of the root: a folder
// with folders and files inside (one read-only) to copy whole into another folder.
void addCopyCases(CardWriter& card) {
  card.addFolder("Copy and view");
  card.addFolder("Copy and view/Copy me");
  card.addText("Copy and view/Copy me/Read me first.txt",
               "Mark this folder with Copy in the file menu, then press C in another folder:\n"
               "it is copied whole, the folders inside it as well.\n");
  card.addFolder("Copy and view/Copy me/Saves");
  card.addFile("Copy and view/Copy me/Saves/Slot 1.sav", gameSave(1));
  card.addFile("Copy and view/Copy me/Saves/Slot 2.sav", gameSave(2), true);
  card.addFolder("Copy and view/Copy me/Saves/Old");
  card.addText("Copy and view/Copy me/Saves/Old/First try.txt",
               "The copy keeps times and attributes.\n");
}

// A log of a few thousand lines, some too long for one line of the viewer, a few words beyond
// ASCII: "Open as", "Text" pages through it.
std::string longText() {
  std::string t =
      "The mill log. Open it with C, Open as, Text: UP and DOWN go a line, LEFT and RIGHT a "
      "page, B goes back. Lines longer than the screen is wide are wrapped after their last "
      "blank.\n\n";
  const char* const kEvents[] = {"wheel started", "sacks ground: 12", "water low, sluice opened",
                                 "millstone dressed", "Gr\u00fc\u00dfe from the baker"};
  for (int i = 1; i <= 2500; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%04d  %02d:%02d  %s\n", i, 6 + i % 12, (i * 7) % 60,
                  kEvents[i % 5]);
    t += line;
    if (i % 100 == 0)
      t += "      A note of day " + std::to_string(i / 100) +
           ": the wheel turned all day and the miller wrote far more than one line of the "
           "screen holds, so this line goes on and on to the next.\n";
  }
  return t + "The end of the log.\n";
}

// The file menu's "Open as" on files of no viewer of their own: a long text and a game's
// binary save.
void addViewCases(CardWriter& card) {
  card.addText("Copy and view/Mill log.txt", longText());
  Bytes save = gameSave(3);
  for (int i = 0; i < 8; ++i) save.insert(save.end(), save.begin(), save.begin() + 256);
  card.addFile("Copy and view/Game save.sav", save);
}

// A file larger than the free space the card has left beside it, for Copy to fail on when
// the card fills up. Zeros but for a line at the start of each mebibyte: the card's image stays
// a sparse host file and the web page's packed card does not grow.
Bytes tooBigToCopy() {
  Bytes b(SampleCard::kTooBigSize, 0);
  for (size_t mib = 0; mib < SampleCard::kTooBigSize >> 20; ++mib) {
    char line[96];
    const int n =
        std::snprintf(line, sizeof line, "Mebibyte %zu of %zu: too big to copy onto this card.\n",
                      mib + 1, size_t(SampleCard::kTooBigSize >> 20));
    std::copy(line, line + n, b.begin() + std::ptrdiff_t(mib << 20));
  }
  return b;
}

void setSettings(EepromImage& e) {
  e.set(EepromImage::kVolume, 5 * 32);
  e.set(EepromImage::kLoaderWait, 3);
  e.set(EepromImage::kVolumeWait, 5);
  e.set(EepromImage::kTimeFormat, 0);
  e.set(EepromImage::kDateFormat, 0);
}

}  // namespace

EepromImage SampleCard::eeprom() {
  EepromImage e;
  // Saved in this order, as the games were played: HISCORE grows after the others took the
  // blocks behind it, so its third block lies apart from its first two.
  e.saveCookie("HISCORE", highScores(6, kPlayers));          // 42 bytes: blocks 0, 1
  e.saveCookie("ROCKET", text("LEVEL 04 CREW 17 FUEL 82"));  // block 2
  Bytes mole = text("MOLEMINER SAVE 1\n");
  for (int i = 0; mole.size() < 70; ++i) mole.push_back(uint8_t(i * 37));
  e.saveCookie("MOLEMINE", mole);                     // 70 bytes: blocks 3, 4, 5
  e.saveCookie("HISCORE", highScores(12, kPlayers));  // 84 bytes: block 6 added
  e.saveCookie("PUZZLEBOX", text("SOLVED 12/40"));    // key cut to PUZZLEBO: block 7
  setSettings(e);
  return e;
}

EepromImage SampleCard::fullStore() {
  EepromImage e = eeprom();  // 4 keys, 8 blocks
  // 44 more games: 16 of three blocks and 28 of two fill the other 104 blocks.
  for (int i = 0; i < 44; ++i) {
    const std::string key = "GAME" + std::to_string(i + 5);
    Bytes save = text(key + " SAVE");
    save.resize(i < 16 ? 96 : 64, uint8_t(i));
    e.saveCookie(key, save);
  }
  // The settings bytes were written after the games: they lie in the last blocks' data.
  setSettings(e);
  return e;
}

// The loader fills 0x38000 up to 0x40000, exactly the end of flash, and everything below it stays
// erased. Its header address 0x3F004 is byte 0x7004 of the loader image.
FlashImage SampleCard::flash() {
  FlashImage f;
  f.put(0x38000, LoaderImage::build("Quernfold sample loader v1", 1, 0x38000, 0x8000, 0x3F004));
  return f;
}

void SampleCard::write(CardWriter& card) {
  // Games.
  card.addFolder("Games");
  for (const auto& g : SampleGames::games()) card.addFile("Games/" + g.fileName, g.file);
  card.addFolder("Games/Not a game.pop");
  card.addText("Games/Not a game.pop/About this folder.txt",
               "This is a folder whose name ends in .pop; A enters it like any folder.\n");
  card.addFolder("Games/Damaged");
  for (const auto& g : SampleGames::damaged()) card.addFile("Games/Damaged/" + g.fileName, g.file);

  // Pictures.
  card.addFolder("Pictures");
  card.addFile("Pictures/Small centred.bmp",
               BmpWriter::encode(SamplePictures::orientation(100, 50)));
  BmpOptions topDown;
  topDown.topDown = true;
  card.addFile("Pictures/Small centred, top row first.bmp",
               BmpWriter::encode(SamplePictures::orientation(100, 50), topDown));
  card.addFile("Pictures/Larger than the screen.bmp",
               BmpWriter::encode(SamplePictures::landscape(320, 240)));
  card.addFile("Pictures/Test card.bmp", BmpWriter::encode(SamplePictures::testCard(220, 176)));
  card.addFile("Pictures/Narrow 21 pixels.bmp",
               BmpWriter::encode(SamplePictures::stripes(21, 120)));
  card.addFile("Pictures/photo.BMP", BmpWriter::encode(SamplePictures::flower(64, 48)));
  card.addFile("Pictures/flower.Bmp",
               BmpWriter::encode(SamplePictures::flower(64, 48)));  // no type
  card.addFolder("Pictures/Broken");
  BmpOptions b32;
  b32.bitsPerPixel = 32;
  card.addFile("Pictures/Broken/32 bits.bmp",
               BmpWriter::encode(SamplePictures::flower(40, 30), b32));
  BmpOptions rle;
  rle.compression = 1;
  card.addFile("Pictures/Broken/Compressed.bmp",
               BmpWriter::encode(SamplePictures::flower(40, 30), rle));
  BmpOptions planes;
  planes.planes = 2;
  card.addFile("Pictures/Broken/Two planes.bmp",
               BmpWriter::encode(SamplePictures::flower(40, 30), planes));
  card.addText("Pictures/Broken/Not a picture.bmp", "This text file only has a picture's name.\n");
  Bytes cut = BmpWriter::encode(SamplePictures::orientation(100, 50));
  cut.resize(54 + 20 * BmpWriter::rowSize(100));
  card.addFile("Pictures/Broken/Cut short.bmp", cut);
  card.addFile("Pictures/Broken/Header only.bmp", Bytes(cut.begin(), cut.begin() + 20));

  // Music.
  card.addFolder("Music");
  card.addFile("Music/Ode to Joy.raw", SampleTunes::odeToJoy());
  card.addFile("Music/Twinkle Twinkle Little Star.snd", SampleTunes::twinkle());
  card.addFile("Music/Arpeggios.wav", ToneSynth::wavFile(SampleTunes::arpeggios()));
  card.addFile("Music/Ten seconds.raw", SampleTunes::scale(10 * ToneSynth::kSampleRate));
  card.addFile("Music/Blip.RAW", SampleTunes::scale(ToneSynth::kSampleRate - 1));
  card.addFile("Music/Silence.raw", Bytes{});
  card.addFile("Music/A tune whose name is far too long for the line of the player.raw",
               SampleTunes::scale(2 * ToneSynth::kSampleRate));

  // Program images.
  card.addFolder("Programs");
  card.addFile("Programs/Hello Pokitto.bin", ProgramImage::build("Hello Pokitto", 0, 6000));
  Bytes data;
  for (unsigned i = 0, x = 1; i < 3000; ++i)
    data.push_back(uint8_t((x = x * 1664525u + 1013904223u) >> 24));
  card.addFile("Programs/data.bin", data);
  card.addFile("Programs/tiny.BIN", Bytes{0x00, 0x80, 0x00});

  // Loader images.
  card.addFolder("Loaders");
  card.addFile("Loaders/Loader v2.der",
               LoaderImage::build("Quernfold sample loader v2", 2, 0x39000, 0x7000, 0x3FFF4));
  card.addFile("Loaders/Small loader.DER", LoaderImage::build("Small loader", 3, 0x39000, 5000, 0));
  Bytes bad = LoaderImage::build("Damaged loader", 4, 0x39000, 4096, 0);
  poke32(bad, bad.size() - 4, 0x00000000);  // would start over the running program
  card.addFile("Loaders/Damaged trailer.der", bad);
  Bytes inProgram = LoaderImage::build("Misplaced loader", 5, 0x39000, 4096, 0);
  poke32(inProgram, inProgram.size() - 4, 0x00010000);  // inside the running program
  card.addFile("Loaders/Bad start address.der", inProgram);
  card.addFile("Loaders/Empty.der", Bytes{});

  // Documents.
  card.addFolder("Documents");
  card.addText("Documents/Read me.txt", kReadMe);
  card.addText("Documents/Do not delete.txt", "This file is read-only: deleting it is refused.\n",
               true);
  card.addText("Documents/song.wav.txt", "A text file whose name also contains .wav\n");
  card.addText("Documents/ReadMe.Txt", "A mixed-case extension matches no file type.\n");
  Bytes rom = SampleCard::eeprom().bytes();
  rom.resize(4032);
  card.addFile("Documents/Sample EEPROM.rom", rom);
  card.addText(
      "Documents/A file with a name so long that it does not fit on one line of the screen.txt",
      "Long names are kept whole on the card.\n");
  // The longest name a row shows cut, and names the fonts can only show as blocks.
  std::string longest = "The longest name on this card";
  while (longest.size() < 196) longest += ", and it goes on";
  longest.resize(196);
  card.addText("Documents/" + longest + ".txt",
               "Its name has 200 characters; the row shows its start.\n");
  card.addText("Documents/Gr\u00fc\u00dfe aus K\u00f6ln.txt",
               "Three letters beyond ASCII: three blocks.\n");
  card.addText("Documents/\u65e5\u672c\u8a9e.txt",
               "Three characters of three bytes each: three blocks.\n");
  card.addFolder("Documents/Notes");
  card.addFolder("Documents/Notes/2025");
  card.addText("Documents/Notes/2025/June.txt", "Water the garden. Fix the mill wheel.\n");

  // Deep folders.
  std::string deep = "Nested";
  card.addFolder(deep);
  for (int level = 1; level <= 5; ++level) {
    deep += "/Level " + std::to_string(level);
    card.addFolder(deep);
  }
  card.addText(deep + "/Deep inside.txt", "Five folders down.\n");
  // A folder whose path is longer than the browser goes: A on it says "Path too long".
  std::string tooDeep = "A folder too deep to open";
  while (tooDeep.size() < 230) tooDeep += ", its path too long";
  tooDeep.resize(230);
  while (tooDeep.back() == ' ' || tooDeep.back() == ',')
    tooDeep.pop_back();  // FAT drops trailing blanks
  card.addFolder(deep + "/" + tooDeep);
  card.addText(deep + "/" + tooDeep + "/Out of reach.txt",
               "The browser does not open the folder above.\n");

  // Things to sort with the file menu: files to move, rename and delete, folders to move them
  // into, and a folder that cannot be deleted while it holds a file.
  card.addFolder("Sorting");
  card.addFolder("Sorting/Inbox");
  card.addFolder("Sorting/Archive");
  card.addFolder("Sorting/Archive/2025");
  card.addText("Sorting/Archive/2025/Old notes.txt",
               "The Archive folder is not empty: deleting it is refused.\n");
  card.addText("Sorting/Move me.txt",
               "Mark me with Move in the file menu, then press C in another folder.\n");
  card.addText("Sorting/Rename me.txt", "Rename me with the on-screen keyboard.\n");
  card.addText("Sorting/Delete me.txt", "Delete me from the file menu.\n");

  // A folder of more than a hundred entries.
  card.addFolder("Many files");
  for (int i = 1; i <= 120; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Many files/Entry %03d.txt", i);
    card.addText(name, "Entry " + std::to_string(i) + " of 120.\n");
  }

  // The program's own folders, with an EEPROM backup ready to be restored.
  card.addFolder("Quernfold");
  card.addFolder("Quernfold/EEPROM");
  card.addFile("Quernfold/EEPROM/EEPROM_00.rom", rom);
  Bytes full = SampleCard::fullStore().bytes();
  full.resize(4032);
  card.addFile("Quernfold/EEPROM/Full store.rom", full);
  card.addFolder("Quernfold/Cookies");
  // Cookie backups: one of a cookie in the sample EEPROM, one of a game no longer in it.
  const EepromImage store = SampleCard::eeprom();
  card.addFile("Quernfold/Cookies/" + EepromImage::paddedKey("ROCKET") + "_00.pck",
               store.backup("ROCKET"));
  EepromImage old;
  old.saveCookie("SNAKE", text("SNAKE HISCORE 4410 LENGTH 57 LEVEL 9 SPEED FAST"));
  card.addFile("Quernfold/Cookies/" + EepromImage::paddedKey("SNAKE") + "_00.pck",
               old.backup("SNAKE"));
  // A longer high-score table than the one in the EEPROM (restoring it gives HISCORE a fourth
  // block), a shorter MOLEMINE save under an upper-case extension (its third block stays), and
  // a file that declares five blocks but holds two.
  EepromImage later = SampleCard::eeprom();
  later.saveCookie("HISCORE", highScores(16, kPlayers));
  card.addFile("Quernfold/Cookies/" + EepromImage::paddedKey("HISCORE") + "_00.pck",
               later.backup("HISCORE"));
  EepromImage early;
  early.saveCookie("MOLEMINE", text("MOLEMINER SAVE 0\nJUST STARTED, NOTHING DUG YET"));
  card.addFile("Quernfold/Cookies/MOLEMINE_00.PCK", early.backup("MOLEMINE"));
  Bytes cutPck = store.backup("MOLEMINE");
  poke32(cutPck, 8, 5);
  cutPck.resize(12 + 2 * 32);
  card.addFile("Quernfold/Cookies/Cut short.pck", cutPck);

  card.addText("Welcome.txt",
               "Open the folders with A, go back with B. Documents/Read me.txt tells more.\n");
  card.addText("unknown.xyz", "A file of no known type.\n");
  addCopyCases(card);
  addViewCases(card);
  card.addFile(SampleCard::kTooBigPath, tooBigToCopy());

  card.writeBeside("eeprom.bin", SampleCard::eeprom().bytes());
  card.writeBeside("flash.bin", SampleCard::flash().bytes());
  card.finish();
}

}  // namespace samplecard
