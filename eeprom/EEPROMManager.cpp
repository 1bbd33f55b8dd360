#include "eeprom/EEPROMManager.h"

#include <cstring>

#include "eeprom/BackupFiles.h"
#include "eeprom/Cookie.h"
#include "eeprom/CookiesManager.h"
#include "eeprom/HexEditor.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "ui/Hosted.h"
#include "ui/IconList.h"
#include "ui/Icons.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace {

const IconList::Row kMenuRows[EEPROMManager::kItemCount] = {
    {"Cookies Manager", Icons::EEPROM::CookiesManager}, {"Backup EEPROM", Icons::EEPROM::Backup},
    {"Restore EEPROM", Icons::EEPROM::Restore},         {"Format EEPROM", Icons::EEPROM::Format},
    {"EEPROM Hex Editor", Icons::EEPROM::HexEdit},
};

// The progress shown after chunk i is 100 * i / PROGRESS_STEPS: one step more than there are
// chunks, so the bar stops short of full and the closing dialog says it is done.
constexpr uint32_t kProgressSteps = 64;

uint16_t chunkAddress(uint32_t chunk) {
  return static_cast<uint16_t>(EEPROMManager::kChunkSize * chunk);
}

// The chunks that hold the cookie store's block table.
constexpr uint32_t kTableFirst = Pokitto::Cookie::kBlockTable / EEPROMManager::kChunkSize;
constexpr uint32_t kTableLast =
    (Pokitto::Cookie::kBlockTable + Pokitto::Cookie::kBlocks - 1) / EEPROMManager::kChunkSize;

// The new bytes of chunk i: the file's, or zeros without a file. False when the file cannot
// give them (its length was checked: a short read is the card failing).
bool newChunk(FileHandle* file, uint32_t i, uint8_t* chunk) {
  std::memset(chunk, 0, EEPROMManager::kChunkSize);
  if (file == nullptr) return true;
  const off_t at = static_cast<off_t>(EEPROMManager::kChunkSize) * i;
  if (file->lseek(at, 0) != at) return false;
  return file->read(chunk, EEPROMManager::kChunkSize) ==
         static_cast<ssize_t>(EEPROMManager::kChunkSize);
}

// Marks every block of the table part in chunk i free; true when that changed a byte.
bool freeBlocks(uint32_t i, uint8_t* chunk) {
  bool owned = false;
  for (uint32_t k = 0; k < EEPROMManager::kChunkSize; ++k) {
    const uint32_t address = EEPROMManager::kChunkSize * i + k;
    if (address < Pokitto::Cookie::kBlockTable ||
        address >= uint32_t(Pokitto::Cookie::kBlockTable) + Pokitto::Cookie::kBlocks)
      continue;
    owned = owned || chunk[k] != 0;
    chunk[k] = 0;
  }
  return owned;
}

}  // namespace

EEPROMManager::~EEPROMManager() {
  delete cookiesManager;
  delete hexEditor;
}

bool EEPROMManager::update() {
  if (subScreen == COOKIES_MANAGER) {
    if (!Hosted::update(cookiesManager)) subScreen = OWN_MENU;
    return true;
  }
  if (subScreen == HEX_EDITOR_OPEN) {
    if (!Hosted::update(hexEditor)) subScreen = OWN_MENU;
    return true;
  }
  const IconList::Keys keys = IconList::handleKeys(selected, kItemCount);
  if (keys == IconList::Chosen) act();
  return keys != IconList::Left;
}

void EEPROMManager::act() {
  switch (selected) {
    case COOKIES:
      cookiesManager = new CookiesManager();
      cookiesManager->init();
      subScreen = COOKIES_MANAGER;
      return;
    case BACKUP:
      if (backup()) {
        Popup::InfoBox("Backing up", "Backup Complete.");
      } else {
        Popup::Error("Error", "EEPROM Backup failed", 0);
      }
      return;
    case RESTORE:
      chooseAndRestore();
      return;
    case FORMAT:
      format();
      return;
    case HEX_EDITOR:
      hexEditor = new HexEditor();
      hexEditor->loadEEPROM(0);
      subScreen = HEX_EDITOR_OPEN;
      return;
    default:
      return;
  }
}

void EEPROMManager::draw() {
  if (subScreen == COOKIES_MANAGER) {
    cookiesManager->draw();
    return;
  }
  if (subScreen == HEX_EDITOR_OPEN) {
    hexEditor->draw();
    return;
  }
  IconList::draw(kMenuRows, kItemCount, selected);
}

bool EEPROMManager::backup() {
  const std::string name = BackupFiles::firstFreeName(std::string(kFolder) + "/EEPROM_", ".rom");
  FileHandle* file = sdFs ? sdFs->open(name.c_str(), O_WRONLY_CREAT) : nullptr;
  if (file == nullptr) {
    Popup::Error("Error", "Open File failed", 0);
    return false;
  }
  uint8_t chunk[kChunkSize];
  for (uint32_t i = 0; i < kChunkCount; ++i) {
    readEEPROM(chunkAddress(i), chunk, kChunkSize);
    if (file->write(chunk, kChunkSize) < static_cast<ssize_t>(kChunkSize)) {
      // A cut backup would later be offered for restoring: it goes.
      file->close();
      f_unlink(name.c_str());
      Popup::Error("Error", "File write failed", 0);
      return false;
    }
    Popup::progressBar(name, i == 0 ? 0 : 100 * i / kProgressSteps - 1);
  }
  // The last sectors reach the card when the file is closed.
  if (file->close() != 0) {
    f_unlink(name.c_str());
    Popup::Error("Error", "File write failed", 0);
    return false;
  }
  return true;
}

void EEPROMManager::chooseAndRestore() {
  std::string path;
  if (!BackupFiles::choose(kFolder, ".rom", ".ROM", "0 Rom File found! put your file in ", &path))
    return;
  if (restore(path)) {
    Popup::InfoBox("Restoring", "Restore Complete.");
  } else {
    Popup::Error("Error", "File Read failed", 0);
  }
}

bool EEPROMManager::restore(std::string path) {
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  if (file == nullptr) return false;
  const bool ok =
      restoreFrom(file, [](uint32_t percent) { Popup::progressBar("Restoring EEPROM ", percent); });
  file->close();
  return ok;
}

bool EEPROMManager::restoreFrom(FileHandle* file, Progress progress) {
  // A file shorter than a backup is what a cut left of one: nothing of it is written.
  return file->flen() >= static_cast<off_t>(kAreaSize) && rewrite(file, progress);
}

void EEPROMManager::format() {
  if (!Popup::YesNo("Are you sure?", "WARNING: Formatting will erase\nALL data on EEPROM")) return;
  // Zeros come from no file and never fail.
  (void)rewrite(nullptr, [](uint32_t percent) { Popup::progressBar("Formatting", percent); });
  Popup::InfoBox("Formatting EEPROM", "Format Complete.");
}

bool EEPROMManager::rewrite(FileHandle* file, Progress progress) {
  // The cookie store never holds a block whose owner has no key, whichever write a power cut
  // stops at: its block table is cleared first (every key then owns nothing, which the store
  // reads as keys to remove), then the keys, the data and everything else are written, and the
  // new block table last, when the keys it names are there.
  uint8_t chunk[kChunkSize];
  uint32_t step = 0;
  auto put = [&](uint32_t i) {
    writeEEPROM(chunkAddress(i), chunk, kChunkSize);
    const uint32_t percent = 100 * step++ / kProgressSteps;
    if (progress != nullptr) progress(percent);
  };
  for (uint32_t i = kTableFirst; i <= kTableLast; ++i) {
    if (!newChunk(file, i, chunk)) return false;
    freeBlocks(i, chunk);  // what it held is written at the end
    put(i);
  }
  for (uint32_t i = 0; i < kChunkCount; ++i) {
    if (i >= kTableFirst && i <= kTableLast) continue;
    if (!newChunk(file, i, chunk)) return false;
    put(i);
  }
  for (uint32_t i = kTableFirst; i <= kTableLast; ++i) {
    if (!newChunk(file, i, chunk)) return false;
    uint8_t cleared[kChunkSize];
    std::memcpy(cleared, chunk, kChunkSize);
    if (freeBlocks(i, cleared)) writeEEPROM(chunkAddress(i), chunk, kChunkSize);
  }
  return true;
}
