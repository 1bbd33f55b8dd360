// The recorder of whole-program runs (QUERNFOLD_RECORD_RUNS): what a run of the program starts
// from and what it shows, for the board runner to play again; nothing of another run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "tests/app/AppRun.h"

namespace fs = std::filesystem;

namespace {

// The variable as a test's own runs have it (null: unset), and as it was again after them: a
// program that records its runs for the board runs these tests too.
class Recording {
 public:
  explicit Recording(const char* folder) {
    const char* was = std::getenv(kName);
    had_ = was != nullptr;
    if (had_) was_ = was;
    if (folder)
      setenv(kName, folder, 1);
    else
      unsetenv(kName);
  }
  ~Recording() {
    if (had_)
      setenv(kName, was_.c_str(), 1);
    else
      unsetenv(kName);
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

 private:
  static constexpr const char* kName = "QUERNFOLD_RECORD_RUNS";
  bool had_ = false;
  std::string was_;
};

std::string text(const std::string& path) {
  const support::Bytes b = support::readHostFile(path);
  return std::string(b.begin(), b.end());
}

support::Bytes lcdNow() {
  const uint8_t* lcd = reinterpret_cast<const uint8_t*>(HostDevice::lcd());
  return support::Bytes(lcd, lcd + 2 * HostDevice::kWidth * HostDevice::kHeight);
}

TEST(RunRecorder, KeepsWhatTheProgramStartsFromAndWhatItShows) {
  const std::string folder = support::tempPath("recorded");
  const Recording recording(folder.c_str());
  // A card without the working folders: start-up makes them, so the card the run leaves is not
  // the one it started from.
  const std::string image = CardImage::formatted({});
  const support::Bytes card = support::readHostFile(image);
  DeviceConfig config;
  config.epoch = 1700000000;
  config.eepromPath = support::tempPath("eeprom.bin");
  support::Bytes eeprom(4096, 0);
  eeprom[4000] = 96;  // the volume
  support::writeHostFile(config.eepromPath, eeprom);
  const std::string shot = support::tempPath("menu.lcd");
  const std::string script = "wait 20\nlcd " + shot + "\npress RIGHT\nwait 3\n";
  support::Bytes lastLcd;
  {
    SimHarness sim(config);
    std::string error;
    ASSERT_TRUE(HostCard::insertImage(image, &error)) << error;
    ASSERT_TRUE(sim.script(script, &error)) << error;
    EXPECT_EQ(sim.run(quernfold_entry).outcome, SimHarness::ScriptEnd);
    lastLcd = lcdNow();
    // A run of one screen is not the program's: not recorded.
    sim.script("wait 2\n");
    sim.run([] {
      Pokitto::Core::begin();
      for (;;) Pokitto::Core::update();
    });
    HostCard::remove();
  }
  ASSERT_NE(support::readHostFile(image), card);

  const std::string run = folder + "/RunRecorder.KeepsWhatTheProgramStartsFromAndWhatItShows";
  EXPECT_EQ(support::readHostFile(run + "/card.img"), card);
  EXPECT_EQ(support::readHostFile(run + "/eeprom.bin"), eeprom);
  EXPECT_EQ(support::readHostFile(run + "/flash.bin"), support::Bytes(256 * 1024, 0xFF));
  EXPECT_EQ(text(run + "/options"), "--time 1700000000 --max-frames 200000\n");
  EXPECT_EQ(text(run + "/run.script"), script);
  EXPECT_EQ(support::readHostFile(run + "/01.lcd"), support::readHostFile(shot));
  EXPECT_FALSE(fs::exists(run + "/02.lcd"));
  EXPECT_EQ(support::readHostFile(run + "/end.lcd"), lastLcd);
  EXPECT_EQ(text(run + "/result"), "outcome script-end\nexit 0\nframes 25\n");
  EXPECT_FALSE(fs::exists(run + "-2"));
}

TEST(RunRecorder, AnEmptySlotIsAnOptionAndNoFile) {
  const std::string folder = support::tempPath("recorded");
  const Recording recording(folder.c_str());
  app::run("", "wait 5\n");
  const std::string run = folder + "/RunRecorder.AnEmptySlotIsAnOptionAndNoFile";
  EXPECT_FALSE(fs::exists(run + "/card.img"));
  EXPECT_EQ(text(run + "/options"), "--time 1767225600 --no-card --max-frames 200000\n");
}

TEST(RunRecorder, WithoutTheVariableNothingIsWritten) {
  const std::string folder = support::tempPath("recorded");
  const Recording unset(nullptr);
  app::run(app::readyCard(), "wait 5\n");
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
