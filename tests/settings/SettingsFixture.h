// Shared pieces of the settings tests: the whole program run from a key script on a card image
// (one run per test: the application object lives in static storage), the keys that open the
// settings list, EEPROM and flash state files, and files read back from the card by mtools.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host/DeviceConfig.h"
#include "sim/core/SimHarness.h"
#include "tests/support/CardImage.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenProbe.h"

namespace settings_test {

using probe::Shot;
using support::Bytes;
using support::CardImage;

// From power-on to the settings list on screen, "Pokitto settings" highlighted.
inline const std::string kToSettings = "wait 10\npress RIGHT\npress RIGHT\npress A\n";

struct AppRun {
  SimHarness::Result result;
  std::map<std::string, Shot> shots;  // the script's "fb @NAME" captures, by NAME
  Shot last;                          // the screen when the run ended
};

// Runs the program with `image` in the slot (none when empty). `after` runs while the device
// still stands as the run left it (clock, RAM, interrupts).
AppRun runApp(const std::string& image, std::string script, const DeviceConfig& config = {},
              const std::function<void()>& after = {});

// A 16 MiB FAT16 card with the working folders, and these files in /Quernfold.
std::string readyCard(const std::map<std::string, Bytes>& quernfoldFiles = {},
                      const std::vector<std::string>& readOnly = {});

// A card's file as mtools reads it; empty when it is missing.
Bytes cardFile(const std::string& image, const std::string& path);

// A flash state file: erased, with a loader header (signature, version, vector-table address)
// at each of these places.
struct LoaderHeader {
  uint32_t place;
  uint32_t vectors;
};
std::string flashFile(const std::vector<LoaderHeader>& headers);

// An EEPROM state file: zero, with these bytes set.
std::string eepromFile(const std::map<uint16_t, uint8_t>& bytes);

// Seconds since 1970 of a UTC calendar time, by the C library (the independent judge).
int64_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The error dialog with this title and a message of one line.
::testing::AssertionResult errorDialog(const Shot& s, const std::string& title,
                                       const std::string& message);

}  // namespace settings_test
