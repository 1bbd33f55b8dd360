/*
 * Shows the EEPROM's cookies as a paged list and backs them up to, restores them from, or deletes
 * them for the card's .pck files. init() copies the key and block tables into memory and
 * updateCookies() derives the list and its counts; update(), draw() and backups work from those
 * copies. Restoring and deleting change the EEPROM only, so init() has to run afterwards, followed
 * by keepPositionInList(), before the list is used again. Input handlers set redraw, and draw()
 * paints only when it is set.
 */
#include "eeprom/CookiesManager.h"

#include <cstring>

#include "eeprom/BackupFiles.h"
#include "platform/LittleEndian.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "ui/Icons.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/ProgressBar.h"

using namespace Pokitto;

namespace {

constexpr uint32_t kSlots = Cookie::kSlots;
constexpr uint32_t kBlocks = Cookie::kBlocks;
constexpr uint32_t kBlockSize = Cookie::kBlockSize;
constexpr uint32_t kKeyLength = Cookie::kKeyLength;
constexpr uint32_t kStoreBytes = kBlocks * kBlockSize;  // 3584
// A .pck file: the key, the block count, the blocks.
constexpr uint32_t kPckHeader = kKeyLength + 4;

// Layout of the screen.
constexpr int16_t kListTop = 53;
constexpr int16_t kRowPitch = 20;
constexpr int16_t kScrollX = 217;
constexpr int16_t kScrollHeight = 118;
constexpr int16_t kGaugeWidth = 210;

// The values index both arrays below. RESTORE has to stay first: with no cookie selected the menu
// is cut to one entry, and that must be the one that needs no cookie.
enum MenuItem : uint32_t { RESTORE, BACKUP, DELETE, MENU_ITEMS };
const std::string kMenuTexts[MENU_ITEMS] = {"Restore Cookie", "Backup Cookie", "Delete Cookie"};
const unsigned char* const kMenuIcons[MENU_ITEMS] = {
    Icons::Actions::Restore, Icons::Actions::Backup, Icons::Actions::Delete};

// Strips the owned bit, so 0x85 gives 5. A free byte of 0 also gives 0, which is why callers test
// for 0 first; otherwise free blocks would count as slot 0's.
uint8_t ownerOf(uint8_t tableByte) { return tableByte & 0x7F; }

// Whether a key byte may stand in a file name as it is: printable ASCII that a FAT name can
// hold. Keys are ASCII; a byte above it (a damaged or foreign key) is not a character of the
// card's names.
bool nameChar(unsigned char c) {
  // The lower bound also keeps 0 away from strchr(), which would find it as the string's
  // terminator.
  return c >= 0x20 && c < 0x7F && std::strchr("\"*/:<>?\\|", c) == nullptr;
}

// The key as a text for the screen and for file names. In a name, a byte that cannot stand
// there becomes '_'.
void keyText(const char* key, char out[kKeyLength + 1], bool forName) {
  // Zero bytes are kept even for names, so they end the text early. Padding blanks stay as well:
  // the key "A:B" becomes "A_B" followed by five blanks.
  for (uint32_t i = 0; i < kKeyLength; ++i) {
    char c = key[i];
    if (forName && c != 0 && !nameChar(static_cast<unsigned char>(c))) c = '_';
    out[i] = c;
  }
  out[kKeyLength] = 0;
}

// A short write counts as a failure just like a negative error result; readAll() treats a file
// that ends early the same way.
bool writeAll(FileHandle* file, const void* bytes, size_t length) {
  return file->write(bytes, length) == static_cast<ssize_t>(length);
}

bool readAll(FileHandle* file, void* bytes, size_t length) {
  return file->read(bytes, length) == static_cast<ssize_t>(length);
}

}  // namespace

void CookiesManager::init() {
  Popup::Loading("Loading Cookies..");
  readEEPROM(Cookie::kKeyTable, reinterpret_cast<uint8_t*>(&keyTable[0][0]), sizeof keyTable);
  readEEPROM(Cookie::kBlockTable, blockTable, sizeof blockTable);
  updateCookies();
  redraw = 1;
}

// Rebuilds everything derived from the two table copies, with cookieSlots in ascending slot order.
// It reads no EEPROM, so the copies must be fresh.
void CookiesManager::updateCookies() {
  cookieCount = 0;
  usedBlocks = 0;
  for (uint32_t& count : blockCounts) count = 0;
  for (uint32_t slot = 0; slot < kSlots; ++slot)
    if (keyTable[slot][0] != 0) cookieSlots[cookieCount++] = static_cast<uint8_t>(slot);
  for (uint8_t owner : blockTable) {
    if (owner == 0) continue;
    ++usedBlocks;
    // The owner field can hold up to 127. A block with an owner of 48 or more still counts as used
    // but is credited to no cookie, which keeps the index within the slots.
    if (ownerOf(owner) < kSlots) ++blockCounts[ownerOf(owner)];
  }
}

// Each handled key returns at once, so B is looked at only when none of the others acted. `first`
// moves by whole pages and therefore remains a multiple of kPageRows, which draw() relies on for
// the scroll bar.
bool CookiesManager::update() {
  if (Buttons::repeat(BTN_RIGHT, 5) && cookieCount > kPageRows) {
    // The cookieCount > kPageRows test above keeps this unsigned subtraction from wrapping. The
    // condition holds only if the next page has at least one cookie.
    if (first < cookieCount - kPageRows) {
      first += kPageRows;
      cursor = 0;
      redraw = 1;
    }
    return true;
  }
  if (Buttons::repeat(BTN_LEFT, 5) && cookieCount > kPageRows) {
    if (first > 0) {
      first -= kPageRows;
      cursor = 0;
      redraw = 1;
    }
    return true;
  }
  if (Buttons::repeat(BTN_UP, 1)) {
    if (cursor > 0) {
      --cursor;
      redraw = 1;
    } else if (first > 0) {
      // A page before the current one is full, so its last row holds a cookie.
      cursor = kPageRows - 1;
      first -= kPageRows;
      redraw = 1;
    }
    return true;
  }
  if (Buttons::repeat(BTN_DOWN, 1)) {
    // Checked before the cursor moves, so stepping onto a new page cannot land on an empty row.
    if (selectedIndex() + 1 < cookieCount) {
      if (++cursor == kPageRows) {
        cursor = 0;
        first += kPageRows;
      }
      redraw = 1;
    }
    return true;
  }
  if (Buttons::pressed(BTN_A) || Buttons::pressed(BTN_C)) {
    cookieMenu();
    redraw = 1;
    return true;
  }
  return !Buttons::pressed(BTN_B);
}

void CookiesManager::cookieMenu() {
  // False when the list is empty; the selection then has no entry in cookieSlots, and the branches
  // below must not index it.
  const bool onCookie = selectedIndex() < cookieCount;
  const uint32_t choice =
      Popup::Menu("Cookie menu", kMenuTexts, kMenuIcons, onCookie ? uint32_t{MENU_ITEMS} : 1u);
  if (choice == RESTORE) {
    chooseAndRestore();
  } else if (choice == BACKUP && onCookie) {
    if (backupCookie(cookieSlots[selectedIndex()])) {
      Popup::InfoBox("Backup Cookie", "Cookie backed up Successfully");
    } else {
      Popup::Error("Error", "Backing up Cookie", 0);
    }
  } else if (choice == DELETE && onCookie) {
    deleteCookie(cookieSlots[selectedIndex()]);
    // deleteCookie() leaves the table copies as they were; reloading them takes the cookie off the
    // list.
    init();
    cursor = 0;
    keepPositionInList();
    Popup::InfoBox("Delete Cookie", "Cookie deleted Successfully");
  }
}

// Needed after a reload, which can shorten the list under the selection. The - 1 keeps a full last
// page from leading to an empty one: if a page had 5 rows, 10 remaining cookies would give (10 -
// 1) / 5 * 5 = 5, not 10.
void CookiesManager::keepPositionInList() {
  if (selectedIndex() < cookieCount) return;
  cursor = 0;
  // With the only cookies of the last page gone, the page before it is shown.
  if (first >= cookieCount)
    first = cookieCount == 0 ? 0 : (cookieCount - 1) / kPageRows * kPageRows;
}

void CookiesManager::chooseAndRestore() {
  std::string path;
  if (!BackupFiles::choose(kFolder, ".pck", ".PCK", "0 Cookies File found! put your file in ",
                           &path))
    return;
  switch (restoreFromFile(path)) {
    case Restored::Done:
      Popup::InfoBox("Restoring", "Restore Complete.");
      init();
      keepPositionInList();
      return;
    case Restored::NoRoom:
      Popup::Error("Error", "Not enough room for this cookie", 0);
      // Binding tidies the key table first; the list shows what is left.
      init();
      keepPositionInList();
      return;
    case Restored::ReadFailed:
      Popup::Error("Error", "File Read failed", 0);
      return;
  }
}

// Which blocks to save comes from the table copies, their contents straight from the EEPROM. The
// name is the key, "_" and the first free number, so an earlier backup that can be opened is not
// overwritten.
bool CookiesManager::backupCookie(unsigned slot) {
  if (slot >= kSlots) return false;
  char name[kKeyLength + 1];
  keyText(keyTable[slot], name, true);
  const std::string path =
      BackupFiles::firstFreeName(std::string(kFolder) + "/" + name + "_", ".pck");
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_WRONLY_CREAT) : nullptr;
  if (file == nullptr) return false;
  const uint32_t count = blockCounts[slot];
  uint8_t countBytes[4];
  LittleEndian::write32(countBytes, count);
  bool ok =
      writeAll(file, keyTable[slot], kKeyLength) && writeAll(file, countBytes, sizeof countBytes);
  uint32_t written = 0;
  for (uint32_t b = 0; b < kBlocks && ok; ++b) {
    // Ascending block order is also the order in which a cookie's bytes run, so the file holds the
    // record in sequence even when its blocks are scattered.
    if (blockTable[b] == 0 || ownerOf(blockTable[b]) != slot) continue;
    uint8_t block[kBlockSize];
    readEEPROM(static_cast<uint16_t>(Cookie::kDataArea + kBlockSize * b), block, kBlockSize);
    ok = writeAll(file, block, kBlockSize);
    ++written;
  }
  ok = ok && written == count;
  // A short backup would be refused when restored: it goes.
  if (file->close() != 0 || !ok) {
    f_unlink(path.c_str());
    return false;
  }
  return true;
}

// Shows no message and does not reload the table copies; the caller has to run init() to see the
// restored cookie.
bool CookiesManager::restoreCookie(std::string path) {
  return restoreFromFile(path) == Restored::Done;
}

CookiesManager::Restored CookiesManager::restoreFromFile(const std::string& path) {
  // Opened here, in a small frame: the file system's deepest paths never run on top of the
  // cookie's bytes below.
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  if (file == nullptr) return Restored::ReadFailed;
  const Restored restored = restoreFrom(file);
  file->close();
  return restored;
}

// noinline keeps the 3609-byte object out of restoreFromFile()'s frame, where it would already
// take up stack while the file is being opened.
__attribute__((noinline)) CookiesManager::Restored CookiesManager::restoreFrom(FileHandle* file) {
  char key[kKeyLength + 1] = {};
  uint8_t countBytes[4] = {};
  // Laid out like a cookie object: the record's room, then the data. Never larger than the
  // store holds.
  char object[Cookie::kRecordSize + kStoreBytes];
  char* const data = object + Cookie::kRecordSize;
  bool ok = readAll(file, key, kKeyLength) && readAll(file, countBytes, sizeof countBytes);
  const uint32_t blocks = LittleEndian::read32(countBytes);
  // A huge count can wrap this product, but size is used only once blocks <= kBlocks has held.
  // Three blocks give 96 bytes; begin() is passed 121 and takes the 25 off again.
  const uint32_t size = kBlockSize * blocks;
  // Everything is read, and the file checked, before the EEPROM is touched.
  ok = ok && blocks <= kBlocks && readAll(file, data, size);
  if (!ok) return Restored::ReadFailed;
  bool existing = false;
  // Asked beforehand because initialize() reserves blocks for a grown cookie one at a time,
  // without first comparing the total with what is free.
  if (!storeCanTake(key, blocks, &existing)) return Restored::NoRoom;
  Cookie cookie;
  cookie.begin(key, static_cast<int>(size + Cookie::kRecordSize), object);
  if (!cookie.initialized) return Restored::NoRoom;
  // A key that had room got its stored bytes loaded over the file's: the file's go back.
  if (existing && (file->lseek(kPckHeader, 0) != static_cast<off_t>(kPckHeader) ||
                   !readAll(file, data, size))) {
    return Restored::ReadFailed;
  }
  // For a new key this is the first write of the data, since binding only reserved its blocks. For
  // a key that had room it replaces the old contents.
  cookie.saveCookie();
  return Restored::Done;
}

// Tidies the key table just as binding will, so the counts match what begin() finds; this can
// write to the EEPROM. `existing` becomes true only if the key is stored and already owns enough
// blocks, not when it has to grow.
bool CookiesManager::storeCanTake(const char* key, uint32_t blocks, bool* existing) {
  Cookie store;
  char padded[kKeyLength];
  Cookie::padKey(key, padded);
  store.cleanKeytable();
  const uint32_t free = store.getFreeBlocks();
  // getAssignedBlocks() counts for keySlot, so the slot has to be set before it is called.
  store.keySlot = store.exists(padded);
  if (store.keySlot == Cookie::kNone) {
    *existing = false;
    return store.getFreeKeytableSlot() != Cookie::kNone && blocks <= free;
  }
  const uint32_t assigned = store.getAssignedBlocks();
  *existing = blocks <= assigned;
  // The subtraction is reached only when blocks > assigned, so it cannot wrap. A file of 5 blocks
  // for a key owning 3 needs 2 free ones.
  return *existing || blocks - assigned <= free;
}

// The key goes last: power lost midway leaves a key with fewer blocks or none, and cleanKeytable()
// erases one with none. The opposite order could leave owned blocks without a key.
void CookiesManager::deleteCookie(unsigned slot) {
  if (slot >= kSlots) return;
  const uint8_t zeros[kBlockSize] = {};
  for (uint32_t b = 0; b < kBlocks; ++b) {
    if (blockTable[b] == 0 || ownerOf(blockTable[b]) != slot) continue;
    eeprom_write_byte(static_cast<uint16_t>(Cookie::kBlockTable + b), 0);
    writeEEPROM(static_cast<uint16_t>(Cookie::kDataArea + kBlockSize * b), zeros, kBlockSize);
  }
  writeEEPROM(static_cast<uint16_t>(Cookie::kKeyTable + kKeyLength * slot), zeros, kKeyLength);
}

void CookiesManager::draw() {
  if (!redraw) return;
  Display::setColor(Palette::kDarkGrey);
  Display::fillRect(0, Layout::kScreenTop, Display::width, 40);
  // Multiplying before dividing keeps the fraction in integers: 24 cookies fill 24 * 210 / 48 =
  // 105 pixels, and so do 56 used blocks in the second gauge.
  ProgressBar::draw(5, 13, kGaugeWidth, 16, 2,
                    static_cast<int16_t>(cookieCount * kGaugeWidth / kSlots));
  ProgressBar::draw(5, 31, kGaugeWidth, 16, 2,
                    static_cast<int16_t>(usedBlocks * kGaugeWidth / kBlocks));
  Display::setColor(Palette::kTextOnDark);
  Display::setCursor(15, 18);
  Display::printf("Cookies %02u/%02u", static_cast<unsigned>(cookieCount),
                  static_cast<unsigned>(kSlots));
  Display::setCursor(15, 36);
  Display::printf("Size %u B / %u B", static_cast<unsigned>(kBlockSize * usedBlocks),
                  static_cast<unsigned>(kStoreBytes));

  Display::setColor(Palette::kListBackground);
  Display::fillRect(0, 50, Display::width, 126);
  Display::setColor(Palette::kDarkGrey);
  Display::fillRect(kScrollX, kListTop, 2, kScrollHeight);
  if (cookieCount > kPageRows) {
    // Rounded up, so a partly filled last page counts. With 3 pages the thumb is 118 / 3 = 39
    // pixels high and starts at 53, 92 or 131, as `first` is a whole number of pages.
    const uint32_t pages = (cookieCount + kPageRows - 1) / kPageRows;
    const uint32_t thumb = kScrollHeight / pages;
    Display::setColor(Palette::kWhite);
    Display::fillRect(kScrollX, static_cast<int16_t>(kListTop + first * thumb / kPageRows), 2,
                      static_cast<int16_t>(thumb));
  }
  for (uint32_t r = 0; r < kPageRows && first + r < cookieCount; ++r) {
    const uint8_t slot = cookieSlots[first + r];
    const bool highlighted = r == cursor;
    const int16_t top = static_cast<int16_t>(kRowPitch * r + kListTop);
    Display::setColor(highlighted ? Palette::kHighlight : Palette::kSurface);
    Display::fillRect(5, top, 210, 18);
    char text[kKeyLength + 1];
    keyText(keyTable[slot], text, false);
    Display::setColor(highlighted ? Palette::kTextOnDark : Palette::kText);
    Display::setCursor(35, top + 6);
    Display::print(text);
    Display::setColor(highlighted ? Palette::kDarkGrey : Palette::kDim);
    Display::setCursor(180, top + 6);
    // The size is that of the blocks owned, not of the record: a 40-byte cookie shows as 64 B.
    Display::printf("%u B", static_cast<unsigned>(kBlockSize * blockCounts[slot]));
    Display::drawBitmap(10, top + 1, Icons::EEPROM::Cookie);
  }
  Display::update();
  redraw = 0;
}
