/*
 * Saves a run in three stages: starts() writes what the device and the script are before the first
 * frame, captured() adds an LCD picture at each capture, and ends() writes the last picture and
 * the result. folder_ is the switch between them: while it is empty, captured() and ends() do
 * nothing. Trouble that is noticed goes to stderr and does not stop the run.
 */
#include "sim/core/RunRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "sim/core/Capture.h"

namespace {

namespace fs = std::filesystem;

std::string g_name = "run";
// Lives as long as the process, not the recorder, so runs from separate RunRecorder objects under
// one name still get separate folders.
std::map<std::string, int> g_runsByName;

bool writeBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// What the files do not hold of the device, as options of quernfold-sim and quernfold-board.
std::string deviceOptions(uint64_t frameLimit) {
  const DeviceConfig& config = HostDevice::config();
  std::ostringstream out;
  // The time is always written, with the scripted default when the config sets none; the other
  // options appear only where the device departs from the defaults.
  out << "--time " << config.epoch.value_or(HostDevice::kScriptedEpoch);
  if (config.batteryVolts != DeviceConfig{}.batteryVolts)
    out << " --battery " << config.batteryVolts;
  if (config.referenceZero) out << " --battery-reference-zero";
  if (!HostCard::hasCard()) out << " --no-card";
  if (HostCard::writeProtected()) out << " --read-only";
  if (!config.bootRomPath.empty()) out << " --bootrom bootrom.bin";
  if (frameLimit) out << " --max-frames " << frameLimit;
  return out.str();
}

void complain(const std::string& what) { std::fprintf(stderr, "run recorder: %s\n", what.c_str()); }

}  // namespace

void RunRecorder::nameRuns(const std::string& name) {
  g_name = name;
  // A slash would nest folders: "Menu/Open" is recorded as "Menu+Open", and its second run as
  // "Menu+Open-2".
  for (char& c : g_name)
    if (c == '/') c = '+';
}

void RunRecorder::starts(const std::string& script, uint64_t frameLimit) {
  folder_.clear();
  captures_ = 0;
  const char* root = std::getenv("QUERNFOLD_RECORD_RUNS");
  if (!root || !*root) return;
  const int nth = ++g_runsByName[g_name];
  std::string folder = std::string(root) + '/' + g_name;
  if (nth > 1) folder += '-' + std::to_string(nth);
  std::error_code e;
  // Clears what an earlier process left under this name, since its extra captures would otherwise
  // mix with this run's.
  fs::remove_all(folder, e);
  fs::create_directories(folder, e);
  if (e) return complain("cannot make " + folder + ": " + e.message());
  std::string error;
  if (HostCard::hasCard() && !HostCard::saveImage(folder + "/card.img", &error))
    return complain(error);
  const StateFile& eeprom = HostDevice::eepromState();
  const StateFile& flash = HostDevice::flashState();
  if (!writeBytes(folder + "/eeprom.bin", eeprom.data(), eeprom.size()) ||
      !writeBytes(folder + "/flash.bin", flash.data(), flash.size()))
    return complain("cannot write the memories into " + folder);
  const std::string& bootRom = HostDevice::config().bootRomPath;
  if (!bootRom.empty()) fs::copy_file(bootRom, folder + "/bootrom.bin", e);
  writeText(folder + "/options", deviceOptions(frameLimit) + "\n");
  writeText(folder + "/run.script", script);
  // Set last, so a run whose start failed above is not recorded any further.
  folder_ = folder;
}

void RunRecorder::captured() {
  if (folder_.empty()) return;
  char name[32];
  // The number goes up even when the write fails, so later files keep matching the script's
  // captures in order.
  std::snprintf(name, sizeof name, "/%02d.lcd", ++captures_);
  std::string error;
  if (!Capture::writeLcd(folder_ + name, &error)) complain(error);
}

void RunRecorder::ends(const char* outcome, int exitCode, uint64_t frames) {
  if (folder_.empty()) return;
  std::string error;
  if (!Capture::writeLcd(folder_ + "/end.lcd", &error)) complain(error);
  writeText(folder_ + "/result", std::string("outcome ") + outcome + "\nexit " +
                                     std::to_string(exitCode) + "\nframes " +
                                     std::to_string(frames) + "\n");
  // Switches recording off until the next starts(), so a second ends() cannot overwrite the
  // result.
  folder_.clear();
}
