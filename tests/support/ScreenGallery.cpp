#include "tests/support/ScreenGallery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "sim/core/RunRecorder.h"
#include "sim/core/SimHarness.h"
#include "tests/support/GalleryPart.h"

namespace support {

namespace {

namespace fs = std::filesystem;

// The capture's own name: "/tmp/x/list.fb" is "list".
std::string captureLabel(const std::string& path) {
  return path.empty() ? std::string() : fs::path(path).stem().string();
}

// The simulator's options that set up the device as it is now, as far as they can: the empty
// card slot, the clock's start and the battery.
std::string simulatorOptions() {
  std::string options;
  if (!HostCard::hasCard()) options += " --no-card";
  const DeviceConfig& config = HostDevice::config();
  const DeviceConfig defaults;
  if (config.epoch && *config.epoch != HostDevice::kScriptedEpoch)
    options += " --time " + std::to_string(*config.epoch);
  if (config.batteryVolts != defaults.batteryVolts) {
    std::ostringstream volts;
    volts << config.batteryVolts;
    options += " --battery " + volts.str();
  }
  if (config.referenceZero) options += " --battery-reference-zero";
  return options.empty() ? options : options.substr(1);
}

bool recordsRuns() {
  const char* folder = std::getenv("QUERNFOLD_RECORD_RUNS");
  return folder && *folder;
}

std::string thisProgram() {
  std::error_code e;
  const fs::path self = fs::read_symlink("/proc/self/exe", e);
  return e ? std::string() : self.string();
}

// Collects the running test's screens and failed checks and writes its part when it ends.
class Recorder : public SimHarness::Watcher, public testing::EmptyTestEventListener {
 public:
  int unpictured = 0;
  int onTheSample = 0;

  void runStarts(bool wholeProgram) override {
    const uint16_t* lcd = HostDevice::lcd();
    lcdAtStart_.assign(lcd, lcd + HostDevice::kWidth * HostDevice::kHeight);
    wholeProgram_ = wholeProgram;
    optionsAtStart_ = simulatorOptions();
    sampleAtStart_ = onTheSample > 0;
    oneScreen_ = false;
  }
  void runsOneScreen() { oneScreen_ = true; }

  void shows(const std::string& keys, const std::string& capturePath) override {
    if (unpictured > 0 || leftOut_ || !testing::UnitTest::GetInstance()->current_test_info())
      return;
    // What the device shows: the LCD, unless the run drew into the screen buffer without
    // pushing it (a dialog drawn by a test on its own), which then shows what it holds.
    const uint16_t* lcd = HostDevice::lcd();
    const bool lcdChanged =
        lcdAtStart_.size() == static_cast<size_t>(HostDevice::kWidth * HostDevice::kHeight) &&
        !std::equal(lcdAtStart_.begin(), lcdAtStart_.end(), lcd);
    const Rgb rgb =
        lcdChanged ? rgbOfLcd(lcd) : rgbOfBuffer(HostDevice::screenBuffer(), HostDevice::palette());
    const std::string name = pictureName(rgb);
    if (!pictured_.insert(name).second) return;
    const std::string png = ScreenGallery::dir() + "/png";
    const std::string path = png + "/" + name + ".png";
    std::error_code e;
    if (!fs::exists(path, e)) {
      fs::create_directories(png, e);
      std::string error;
      if (!writeScreenPng(path, rgb, &error)) ADD_FAILURE() << error;
    }
    part_.shots.push_back({name, captureLabel(capturePath), keys, wholeProgram_ && !oneScreen_,
                           optionsAtStart_, sampleAtStart_});
  }

  void failedCheck(const GalleryPart::Failure& f) { part_.failures.push_back(f); }
  int failures() const { return static_cast<int>(part_.failures.size()); }
  const GalleryPart& part() const { return part_; }
  void leaveOut() {
    part_.shots.clear();
    leftOut_ = true;
  }

  void OnTestStart(const testing::TestInfo& info) override {
    part_ = GalleryPart{};
    part_.binary = thisProgram();
    part_.test = std::string(info.test_suite_name()) + "." + info.name();
    RunRecorder::nameRuns(part_.test);
    pictured_.clear();
    // A program that records its runs for the board runs beside the test command: the
    // gallery is the test command's, left as it has it.
    leftOut_ = recordsRuns();
    if (leftOut_) return;
    std::error_code e;
    fs::remove_all(ScreenGallery::testFolder(), e);
  }

  void OnTestEnd(const testing::TestInfo& info) override {
    if (recordsRuns()) return;
    part_.passed = info.result()->Passed();
    if (part_.shots.empty() && part_.failures.empty()) return;
    const std::string folder = ScreenGallery::testFolder();
    std::error_code e;
    fs::create_directories(folder, e);
    const std::string path = folder + "/part.txt";
    const std::string temporary = path + ".part" + std::to_string(getpid());
    {
      std::ofstream out(temporary, std::ios::binary);
      out << part_.text();
    }
    fs::rename(temporary, path, e);
  }

 private:
  std::vector<uint16_t> lcdAtStart_;
  bool wholeProgram_ = false;  // the run is of the program's own entry, from power-on
  std::string optionsAtStart_;
  bool sampleAtStart_ = false;
  bool oneScreen_ = false;
  std::set<std::string> pictured_;
  GalleryPart part_;
  bool leftOut_ = false;
};

Recorder& recorder() {
  // Lives as long as the program: gtest and the harness keep pointers to it.
  static Recorder* r = [] {
    auto* made = new Recorder;
    SimHarness::setWatcher(made);
    testing::UnitTest::GetInstance()->listeners().Append(made);
    return made;
  }();
  return *r;
}

// Installs the recorder when the program starts, before the first test.
const bool kRecorderInstalled = (recorder(), true);

}  // namespace

std::string ScreenGallery::dir() { return QUERNFOLD_SCREENS_DIR; }

std::string ScreenGallery::folderName(const std::string& test) {
  std::string name = test;
  for (char& c : name)
    if (c == '/') c = '+';
  return name;
}

std::string ScreenGallery::testFolder() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string test =
      info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("no-test");
  return dir() + "/tests/" + folderName(test);
}

GalleryPart ScreenGallery::partSoFar() { return recorder().part(); }

void ScreenGallery::runsOneScreen() { recorder().runsOneScreen(); }

void ScreenGallery::leaveOutThisTest() { recorder().leaveOut(); }

std::string ScreenGallery::keepFailedCheck(const std::string& what, const Rgb& screen,
                                           const std::vector<bool>& wrong, int x, int y, int w,
                                           int h) {
  Recorder& r = recorder();
  if (r.failures() >= kPicturedChecks)
    return "\n  no pictures of it: a test keeps those of its first " +
           std::to_string(kPicturedChecks) + " failed checks only";
  const std::string folder = testFolder();
  std::error_code e;
  fs::create_directories(folder, e);
  const std::string stem = folder + "/check-" + std::to_string(r.failures() + 1);
  const GalleryPart::Failure f{stem + "-actual.png", stem + "-differences.png", what};
  std::string error;
  if (!writeScreenPng(f.actual, screen, &error) ||
      !writeScreenPng(f.differences, differences(screen, wrong, x, y, w, h), &error))
    return "\n  no pictures of it: " + error;
  r.failedCheck(f);
  return "\n  the screen it saw: " + f.actual +
         "\n  its differences (wrong pixels magenta, the box it looked at yellow): " +
         f.differences;
}

ScreenGallery::Unpictured::Unpictured() { ++recorder().unpictured; }

ScreenGallery::Unpictured::~Unpictured() { --recorder().unpictured; }

ScreenGallery::OnTheSample::OnTheSample() { ++recorder().onTheSample; }

ScreenGallery::OnTheSample::~OnTheSample() { --recorder().onTheSample; }

}  // namespace support
