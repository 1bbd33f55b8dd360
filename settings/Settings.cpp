#include "settings/Settings.h"

#include <cstdio>

#include "platform/DeviceMemory.h"
#include "platform/Flash.h"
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

const IconList::Row kItems[Settings::kItemCount] = {
    {"Pokitto settings", Icons::Settings::Pokitto},
    {"Quernfold settings", Icons::Settings::Quernfold},
    {"Jump to loader", Icons::Settings::JumpToLoader},
    {"Dump boot ROM", Icons::EEPROM::Backup},
    {"SD Benchmark", Icons::Settings::SDBenchmark},
};

// The timer-0 interrupt, which drives the kit's sound output.
constexpr uint32_t kSoundTimerIrq = 18;

// The address of the installed loader's header, or 0 when none of the places holds the
// signature.
uint32_t findLoaderHeader() {
  for (uint32_t place : Settings::kLoaderHeaderPlaces) {
    if (DeviceMemory::read32(place) == Settings::kLoaderSignature) return place;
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
  const IconList::Keys keys = IconList::handleKeys(selected, kItemCount);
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
  IconList::draw(kItems, kItemCount, selected);
}

bool Settings::jumpToLoader(const char* fileName) {
  const uint32_t header = findLoaderHeader();
  if (header == 0) {
    Popup::Error("Error", "No loader installed", 0);
    return false;
  }
  // A vector table outside the loader's area would send the chip into nowhere, or (at 0) into
  // this program again: such a loader is refused.
  const uint32_t vectors = DeviceMemory::read32(header + kLoaderVectorsOffset);
  if (vectors % 4 != 0 || vectors < kLoaderAreaStart || vectors >= kFlashSize - 8) {
    char text[64];
    std::snprintf(text, sizeof text, "Loader vector 0x%05X is bad", unsigned(vectors));
    Popup::Error("Error", text, 0);
    return false;
  }
  // The name with its terminating zero, cut to what the bank holds.
  uint32_t length = 0;
  if (fileName != nullptr) {
    while (length < kLoaderNameSpace - 1 && fileName[length] != '\0') ++length;
  }
  for (uint32_t i = 0; i < length; ++i) {
    DeviceMemory::write8(DeviceMemory::kUsbRam + i, static_cast<uint8_t>(fileName[i]));
  }
  DeviceMemory::write8(DeviceMemory::kUsbRam + length, 0);
  DeviceMemory::write32(DeviceMemory::kNvicIcer0, 1u << kSoundTimerIrq);
  start_application(vectors);
}

bool Settings::dumpBootRom() {
  FileHandle* file = sdFs != nullptr ? sdFs->open(kBootRomPath, O_WRONLY_CREAT) : nullptr;
  if (file == nullptr) {
    Popup::Error("Error", "Open File failed", 0);
    return false;
  }
  uint8_t chunk[kBootRomChunk];
  const uint32_t end = DeviceMemory::kBootRom + DeviceMemory::kBootRomSize;
  for (uint32_t address = DeviceMemory::kBootRom; address < end; address += kBootRomChunk) {
    for (uint32_t i = 0; i < kBootRomChunk; ++i) chunk[i] = DeviceMemory::read8(address + i);
    if (file->write(chunk, kBootRomChunk) != static_cast<ssize_t>(kBootRomChunk)) {
      file->close();
      return false;
    }
    Popup::progressBar(kBootRomPath,
                       (address - DeviceMemory::kBootRom) * 100 / DeviceMemory::kBootRomSize);
  }
  // The data reaches the card's directory entry only at close: a failed close is a failed dump.
  return file->close() == 0;
}
