#include "eeprom/EEPROMManager.h"

#include <cstring>

#include "eeprom/BackupFiles.h"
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
  uint8_t chunk[kChunkSize];
  for (uint32_t i = 0; i < kChunkCount; ++i) {
    // What a short file does not fill stays zero, as after a format.
    std::memset(chunk, 0, sizeof chunk);
    if (file->read(chunk, kChunkSize) < 0) {
      file->close();
      return false;
    }
    writeEEPROM(chunkAddress(i), chunk, kChunkSize);
    Popup::progressBar("Restoring EEPROM ", 100 * i / kProgressSteps);
  }
  file->close();
  return true;
}

void EEPROMManager::format() {
  if (!Popup::YesNo("Are you sure?", "WARNING: Formatting will erase\nALL data on EEPROM")) return;
  uint8_t zeros[kChunkSize] = {};
  for (uint32_t i = 0; i < kChunkCount; ++i) {
    writeEEPROM(chunkAddress(i), zeros, kChunkSize);
    Popup::progressBar("Formatting", 100 * i / kProgressSteps);
  }
  Popup::InfoBox("Formatting EEPROM", "Format Complete.");
}
