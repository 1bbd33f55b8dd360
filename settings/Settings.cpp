#include "settings/Settings.h"

#include "platform/DeviceMemory.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "settings/PokittoSettings.h"
#include "settings/SDBench.h"
#include "ui/Hosted.h"
#include "ui/IconList.h"
#include "ui/Icons.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace {

const IconList::Row ITEMS[Settings::ITEM_COUNT] = {
    {"Pokitto settings", Icons::Settings::Pokitto},
    {"Quernfold settings", Icons::Settings::Quernfold},
    {"Jump to loader", Icons::Settings::JumpToLoader},
    {"Dump boot ROM", Icons::EEPROM::Backup},
    {"SD Benchmark", Icons::Settings::SDBenchmark},
};

// The timer-0 interrupt, which drives the kit's sound output.
constexpr uint32_t SOUND_TIMER_IRQ = 18;

// The address of the installed loader's header, or 0 when none of the places holds the
// signature.
uint32_t findLoaderHeader() {
  for (uint32_t place : Settings::LOADER_HEADER_PLACES) {
    if (DeviceMemory::read32(place) == Settings::LOADER_SIGNATURE) return place;
  }
  return 0;
}

}  // namespace

Settings::~Settings() {
  delete pokittoSettings;
  delete sdBench;
}

bool Settings::update() {
  if (subScreen == POKITTO) {
    if (!Hosted::update(pokittoSettings)) subScreen = OWN_MENU;
    return true;
  }
  if (subScreen == BENCHMARK) {
    if (!Hosted::update(sdBench)) subScreen = OWN_MENU;
    return true;
  }
  const IconList::Keys keys = IconList::handleKeys(selected, ITEM_COUNT);
  if (keys == IconList::Chosen) act();
  return keys != IconList::Left;
}

void Settings::act() {
  switch (selected) {
    case POKITTO_SETTINGS:
      pokittoSettings = new PokittoSettings();
      pokittoSettings->selected = 0;
      pokittoSettings->init();
      subScreen = POKITTO;
      return;
    case QUERNFOLD_SETTINGS:
      Popup::Error("Error", "Not implemented", 0);
      return;
    case JUMP_TO_LOADER:
      // Comes back only when no loader is installed, after its own error dialog.
      if (Popup::YesNo("are you sure?", "You want to jump to loader")) jumpToLoader(nullptr);
      return;
    case DUMP_BOOT_ROM:
      if (dumpBootRom()) {
        Popup::InfoBox("Dump boot ROM", "Dumping boot ROM completed successfully.");
      } else {
        Popup::Error("Error", "Error Dumping Rom", 0);
      }
      return;
    case SD_BENCHMARK:
      sdBench = new SDBench();
      if (sdBench->init()) {
        subScreen = BENCHMARK;
      } else {
        delete sdBench;  // its init() has shown the error
        sdBench = nullptr;
      }
      return;
    default:
      return;
  }
}

void Settings::draw() {
  if (subScreen == POKITTO) {
    pokittoSettings->draw();
    return;
  }
  if (subScreen == BENCHMARK) {
    sdBench->draw();
    return;
  }
  IconList::draw(ITEMS, ITEM_COUNT, selected);
}

bool Settings::jumpToLoader(const char* fileName) {
  const uint32_t header = findLoaderHeader();
  const uint32_t vectors = header != 0 ? DeviceMemory::read32(header + LOADER_VECTORS_OFFSET) : 0;
  // A header whose vector table is not a word in flash would send the chip into nowhere:
  // such a loader is as good as none.
  if (header == 0 || vectors % 4 != 0 || vectors >= FLASH_SIZE - 8) {
    Popup::Error("Error", "No loader installed", 0);
    return false;
  }
  // The name with its terminating zero, cut to what the bank holds.
  uint32_t length = 0;
  if (fileName != nullptr) {
    while (length < LOADER_NAME_SPACE - 1 && fileName[length] != '\0') ++length;
  }
  for (uint32_t i = 0; i < length; ++i) {
    DeviceMemory::write8(DeviceMemory::USB_RAM + i, static_cast<uint8_t>(fileName[i]));
  }
  DeviceMemory::write8(DeviceMemory::USB_RAM + length, 0);
  DeviceMemory::write32(DeviceMemory::NVIC_ICER0, 1u << SOUND_TIMER_IRQ);
  start_application(vectors);
}

bool Settings::dumpBootRom() {
  FileHandle* file = sdFs != nullptr ? sdFs->open(BOOT_ROM_PATH, O_WRONLY_CREAT) : nullptr;
  if (file == nullptr) {
    Popup::Error("Error", "Open File failed", 0);
    return false;
  }
  uint8_t chunk[BOOT_ROM_CHUNK];
  const uint32_t end = DeviceMemory::BOOT_ROM + DeviceMemory::BOOT_ROM_SIZE;
  for (uint32_t address = DeviceMemory::BOOT_ROM; address < end; address += BOOT_ROM_CHUNK) {
    for (uint32_t i = 0; i < BOOT_ROM_CHUNK; ++i) chunk[i] = DeviceMemory::read8(address + i);
    if (file->write(chunk, BOOT_ROM_CHUNK) != static_cast<ssize_t>(BOOT_ROM_CHUNK)) {
      file->close();
      return false;
    }
    Popup::progressBar(BOOT_ROM_PATH,
                       (address - DeviceMemory::BOOT_ROM) * 100 / DeviceMemory::BOOT_ROM_SIZE);
  }
  // The data reaches the card's directory entry only at close: a failed close is a failed dump.
  return file->close() == 0;
}
