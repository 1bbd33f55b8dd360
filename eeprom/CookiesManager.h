// The cookies manager, a sub-screen of the EEPROM manager: the games' save slots in the
// cookie store (eeprom/Cookie.h) with their sizes and the store's fill level, six to a page;
// per cookie a backup to a .pck file and deletion, and the restore of any .pck file.
//
// A .pck file (little-endian, no padding): the 8 key bytes as in the key table, the number N
// of blocks (32-bit), then the cookie's N blocks of 32 bytes in ascending block number. N is
// at most the store's block count; files that declare more, or hold less, are refused.
//
// The tables are read from the EEPROM in init() and after each restore and delete; the
// manager counts a block as used when its table byte is not 0. A restore tidies the key table
// as every binding does (a key that owns no block goes), so the list may be shorter after it.
#pragma once
#include <cstdint>
#include <string>

#include "eeprom/Cookie.h"
#include "platform/FileHandle.h"

class CookiesManager {
 public:
  static constexpr uint32_t kPageRows = 6;
  static constexpr const char* kFolder = "/Quernfold/Cookies";

  // Loads the tables ("Loading Cookies.."), recounts and asks for a redraw.
  void init();
  // Recounts from the copies of the tables.
  void updateCookies();
  // One frame of input; false when the manager is left.
  bool update();
  // Draws the screen when it has changed.
  void draw();
  // Writes the cookie of `slot` to the first free name KEY_nn.pck; true on success. A
  // partial file is removed.
  bool backupCookie(unsigned slot);
  // Puts the cookie of the .pck file into the store through Pokitto::Cookie, so that its
  // data bytes equal the file's; true on success. Nothing is written when the file is
  // damaged or the store cannot take it.
  bool restoreCookie(std::string path);
  // Removes the cookie of `slot` from the EEPROM: its blocks, their data and its key. The
  // copies of the tables are left as they are (init() reloads them).
  void deleteCookie(unsigned slot);

  uint32_t cursor = 0;       // highlighted row of the page, 0..5
  uint32_t first = 0;        // list index of the top row, a multiple of PAGE_ROWS
  uint32_t cookieCount = 0;  // used key entries
  uint32_t usedBlocks = 0;   // block-table bytes that are not 0
  uint8_t redraw = 1;
  char keyTable[Pokitto::Cookie::kSlots][Pokitto::Cookie::kKeyLength] = {};
  // Blocks owned per slot. A table byte that names no slot (its low 7 bits 48 or more, only
  // in a damaged or foreign image) counts as used but belongs to no cookie.
  uint32_t blockCounts[Pokitto::Cookie::kSlots] = {};
  uint8_t cookieSlots[Pokitto::Cookie::kSlots] = {};  // slots of the used entries, ascending
  uint8_t blockTable[Pokitto::Cookie::kBlocks] = {};

 private:
  enum class Restored { Done, ReadFailed, NoRoom };
  Restored restoreFromFile(const std::string& path);
  // The restore from an open .pck file; its caller closes it.
  Restored restoreFrom(FileHandle* file);
  // The store can bind `blocks` blocks under `key`, counted after the key table is tidied as
  // every binding tidies it; `existing` tells whether the key had blocks enough already.
  bool storeCanTake(const char* key, uint32_t blocks, bool* existing);
  void cookieMenu();
  void chooseAndRestore();
  // The list index of the highlighted row.
  uint32_t selectedIndex() const { return first + cursor; }
  // After the list was read again (a delete, or a restore, which tidies the key table): a
  // highlighted row past its end goes to the top row of its page, or of the last page when
  // the page has no cookie left.
  void keepPositionInList();
};
