// The settings tools on a fresh copy of the built-in sample: its flash holds a loader, its
// EEPROM the device settings, its card (FAT32) the working folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "SettingsFixture.h"
#include "platform/Fonts.h"
#include "tests/support/ScreenGallery.h"

using namespace settings_test;
using probe::textAt;

namespace {

struct Sample {
  std::string dir = support::tempPath("sample");
  DeviceConfig config;
  const support::ScreenGallery::OnTheSample pictured;  // the runs' scripts paste as they are
  Sample() {
    std::filesystem::create_directories(dir);
    for (const char* name : {"card.img", "eeprom.bin", "flash.bin"}) {
      std::filesystem::copy_file(std::string(SAMPLECARD_DIR) + "/" + name, dir + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    config.eepromPath = dir + "/eeprom.bin";
    config.flashPath = dir + "/flash.bin";
  }
  std::string card() const { return dir + "/card.img"; }
};

TEST(SampleSettings, JumpsToTheSampleLoader) {
  Sample sample;
  // The question captured before it is answered: a run that ends in another image has no end
  // of its script to picture.
  const AppRun r =
      runApp(sample.card(),
             kToSettings + "press DOWN\npress DOWN\npress A\nwait 1\nfb @asked\npress A\nwait 5\n",
             sample.config);
  ASSERT_EQ(r.result.outcome, SimHarness::StartApplication) << r.result.message;
  EXPECT_TRUE(textAt(r.shots.at("asked"), "You want to jump to loader", 16, 70, 0));
  EXPECT_EQ(r.result.exitCode, 3);
  // The sample loader's header lies at 0x3F004; its vector table at its start, 0x38000.
  EXPECT_EQ(r.result.message, "start_application 0x00038000, file name \"\"");
}

TEST(SampleSettings, ShowsTheSampleDeviceSettings) {
  Sample sample;
  const AppRun r = runApp(sample.card(), kToSettings + "press A\nwait 1\n", sample.config);
  EXPECT_TRUE(textAt(r.last, "5/7", 162, 23, 3, font3x5));
  EXPECT_TRUE(textAt(r.last, "3 Sec", 140, 41, 0));
  EXPECT_TRUE(textAt(r.last, "5 Sec", 140, 61, 0));
  EXPECT_TRUE(textAt(r.last, "24 Hrs", 140, 81, 0));
  EXPECT_TRUE(textAt(r.last, "dd-mm-yyyy", 140, 101, 0));
  EXPECT_TRUE(textAt(r.last, "01-01-2026", 140, 141, 0));
}

TEST(SampleSettings, BenchmarkAndDumpOnTheSampleCard) {
  Sample sample;
  const AppRun r =
      runApp(sample.card(),
             kToSettings +
                 "press UP\npress DOWN\npress DOWN\npress DOWN\npress A\nwait 1\nfb @dumped\n"
                 "press A\npress DOWN\npress A\npress A\nwait 520\nfb @bench\npress B\nwait 1\n",
             sample.config);
  EXPECT_TRUE(textAt(r.shots.at("dumped"), "Dump boot ROM", 110 - 39, 45, 14));
  const Shot& s = r.shots.at("bench");
  long figures[4] = {-1, -1, -1, -1};
  const char* labels[4] = {"Total time: ", "Write speed: ", "Total time: ", "Read speed: "};
  const int ys[4] = {72, 62, 147, 137};
  for (int i = 0; i < 4; ++i) {
    const std::string unit = i % 2 ? " KB/s" : " ms";
    for (long n = 0; n < 100000 && figures[i] < 0; ++n) {
      if (probe::query::textAt(s, labels[i] + std::to_string(n) + unit, 10, ys[i], 0))
        figures[i] = n;
    }
    EXPECT_GE(figures[i], 0) << labels[i];
  }
  std::cout << "benchmark on the sample card (FAT32): write " << figures[0] << " ms, " << figures[1]
            << " KB/s; read " << figures[2] << " ms, " << figures[3] << " KB/s\n";
  EXPECT_EQ(cardFile(sample.card(), "/Quernfold/BootRom.bin").size(), 32768u);
  EXPECT_EQ(cardFile(sample.card(), "/Quernfold/benchmark.bin").size(), 131072u);
  EXPECT_TRUE(CardImage::consistent(sample.card()));
}

}  // namespace
