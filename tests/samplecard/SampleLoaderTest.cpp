// The sample card's loader images through the browser, with the sample's flash state file: the
// good one is installed byte for byte, the damaged, misplaced and empty ones change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/SDBrowse.h"
#include "platform/Pokitto.h"
#include "sim/core/SimHarness.h"
#include "tests/support/HostFiles.h"
#include "tests/support/SimRun.h"

namespace fs = std::filesystem;
using namespace Pokitto;

namespace {

TEST(SampleLoaders, TheGoodOneIsInstalledTheOthersAreRefused) {
  const std::string dir = support::testDir();
  const std::string image = dir + "/card.img", flash = dir + "/flash.bin";
  fs::copy_file(std::string(SAMPLECARD_DIR) + "/card.img", image,
                fs::copy_options::overwrite_existing);
  fs::copy_file(std::string(SAMPLECARD_DIR) + "/flash.bin", flash,
                fs::copy_options::overwrite_existing);
  const support::Bytes before = support::readHostFile(flash);
  const support::Bytes v2 =
      support::readHostFile(std::string(SAMPLECARD_DIR) + "/files/Loaders/Loader v2.der");
  ASSERT_EQ(v2.size(), 0x7000u);

  DeviceConfig config;
  config.flashPath = flash;
  SimHarness sim(config);
  support::startDevice(image);
  SDBrowse browser;
  // Into Loaders (the fifth entry of the root); the three refused files first, from the last
  // up, then Loader v2.der: A shows its page, A installs, A closes the result.
  std::string script = "wait 1\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress A\nwait 1\n";
  for (int row = 4; row >= 2; row--) {
    script += "press DOWN\npress DOWN\npress DOWN\npress DOWN\n";  // to the last row
    for (int up = 4; up > row; up--) script += "press UP\n";
    script += "press A\nwait 1\npress A\nwait 1\nfb " + dir + "/refused" + std::to_string(row) +
              ".fb\npress A\nwait 1\n";
  }
  script += "press UP\npress UP\npress UP\npress UP\npress A\nwait 1\npress A\nwait 1\nfb " + dir +
            "/installed.fb\npress A\nwait 1\n";
  ASSERT_TRUE(sim.script(script));
  sim.run([&] {
    browser.init();
    support::screenFrames(browser);
  });
  EXPECT_EQ(browser.path, "/Loaders");
  for (int row = 2; row <= 4; row++) {
    const probe::Shot s = probe::readFb(dir + "/refused" + std::to_string(row) + ".fb");
    EXPECT_TRUE(probe::pixelIs(s, 10, 88, 11)) << row;  // an error dialog
  }
  EXPECT_TRUE(probe::textAt(probe::readFb(dir + "/installed.fb"), "Loader installed successfully",
                            16, 70, 14));
  const support::Bytes after = support::readHostFile(flash);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 0x38000, after.begin()));
  for (uint32_t a = 0x38000; a < 0x39000; a++) ASSERT_EQ(after[a], 0xFF) << std::hex << a;
  EXPECT_TRUE(std::equal(v2.begin(), v2.end(), after.begin() + 0x39000));
}

}  // namespace
