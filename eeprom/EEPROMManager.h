// The EEPROM screen: a menu of five items. It backs the EEPROM up to a numbered .rom file on
// the card, restores it from a chosen one and formats it, itself; the cookies manager and the
// hex editor are sub-screens it hosts. The creator zero-fills it: that is its starting state
// (own menu shown, first item highlighted).
//
// A .rom file is a raw copy of EEPROM bytes 0 to AREA_SIZE - 1 in address order, no header.
// The last 64 bytes of the EEPROM are never read, written or saved here.
#pragma once
#include <cstdint>
#include <string>

class CookiesManager;
class FileHandle;
class HexEditor;

class EEPROMManager {
 public:
  // Backup, restore and format move the EEPROM in chunks of CHUNK_SIZE bytes.
  static constexpr uint32_t kChunkSize = 64;
  static constexpr uint32_t kChunkCount = 63;
  static constexpr uint32_t kAreaSize = kChunkSize * kChunkCount;  // 4032
  static constexpr const char* kFolder = "/Quernfold/EEPROM";

  enum Item : uint32_t { COOKIES = 0, BACKUP = 1, RESTORE = 2, FORMAT = 3, HEX_EDITOR = 4 };
  static constexpr uint32_t kItemCount = 5;
  enum SubScreen : uint32_t { OWN_MENU = 0, COOKIES_MANAGER = 1, HEX_EDITOR_OPEN = 2 };

  // Deletes the sub-screen it still hosts (a run of the simulator may end with one open).
  ~EEPROMManager();

  // One frame of input, or of the open sub-screen; false when the screen is to be left.
  bool update();
  // The menu, or the open sub-screen.
  void draw();
  // Writes the EEPROM to the first free name EEPROM_nn.rom; true when all chunks are written
  // and the file is closed. Says what failed itself; a partial file is removed.
  bool backup();
  // Copies the file into the EEPROM; true when all chunks were processed and the file closed.
  // Shows no error itself. A file shorter than kAreaSize (what a cut backup leaves) is refused
  // before anything is written; only the first kAreaSize bytes of a longer one are used.
  bool restore(std::string path);
  // Told the percent done after each write of a restore or a format (a progress bar).
  using Progress = void (*)(uint32_t percent);
  // The restore of an open file, without a screen of its own: what restore does between
  // opening and closing the file, telling `progress` (null: nobody) how far it got.
  static bool restoreFrom(FileHandle* file, Progress progress);

  uint32_t subScreen = OWN_MENU;
  CookiesManager* cookiesManager = nullptr;  // owned while subScreen is COOKIES_MANAGER
  HexEditor* hexEditor = nullptr;            // owned while subScreen is HEX_EDITOR_OPEN
  uint32_t selected = COOKIES;

 private:
  void act();
  void chooseAndRestore();
  void format();
  // Writes the file's first kAreaSize bytes (zeros without a file) in an order that leaves
  // the cookie store consistent at every write; false when the file fails to give them.
  static bool rewrite(FileHandle* file, Progress progress);
};
