// Every script the gallery of screens offers from power-on, replayed as a user pastes it into
// the simulator: on a fresh copy of the sample card (or without a card, with the options shown)
// it ends on the very picture shown above it. A script of a run on a card of the test's own
// cannot show the same listing on the sample card (its caption says so); those that stop early
// there are named. Runs once the gallery is put together (screens.gallery).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Quernfold.h"
#include "platform/host/HostDevice.h"
#include "sim/core/SimOptions.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenGallery.h"
#include "tests/support/ScreenPictures.h"
#include "tests/support/SimRun.h"

namespace {

namespace fs = std::filesystem;

// The device the shown options set up, its clock at the scripted runs' start unless they name
// another.
bool configFor(const std::string& shown, SimOptions* options, std::string* error) {
  std::vector<std::string> words = {"quernfold-sim"};
  std::istringstream in(shown);
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  if (!options->parse(static_cast<int>(argv.size()), argv.data(), error)) return false;
  options->script.assign(1, '-');
  return true;
}

TEST(GalleryScripts, EachReachesItsPictureFromPowerOn) {
  const std::string dir = support::ScreenGallery::dir();
  if (!fs::exists(dir + "/index.html")) GTEST_SKIP() << "no gallery in " << dir << " yet";
  const support::ScreenGallery::Unpictured unpictured;  // the replays are no screens of their own
  const GalleryPage page(GalleryPage::readParts(dir), dir);
  const std::string sample = support::tempPath("sample");
  int replayed = 0, compared = 0;
  for (const GalleryPage::Shown& s : page.shown()) {
    if (!s.shot->program) continue;
    const std::string where = s.part->test + " (picture " + s.shot->picture + "):\n" + s.shot->keys;
    SimOptions options;
    std::string error;
    ASSERT_TRUE(configFor(s.shot->options, &options, &error)) << error << " in " << where;
    fs::create_directories(sample);
    for (const char* name : {"card.img", "eeprom.bin", "flash.bin"})
      ASSERT_TRUE(support::copySparse(std::string(QUERNFOLD_SAMPLECARD_DIR) + "/" + name,
                                      sample + "/" + name))
          << name;
    DeviceConfig config = options.deviceConfig();
    config.eepromPath = sample + "/eeprom.bin";
    config.flashPath = sample + "/flash.bin";
    const support::Run r =
        support::runEntry(quernfold_entry, options.noCard ? std::string() : sample + "/card.img",
                          s.shot->keys, config);
    ++replayed;
    if (!s.shot->sample && !options.noCard) {
      // The test's own card (and maybe its own EEPROM or flash) is not the sample: the script
      // says so, and where it stops early there, it is named here.
      if (r.result.outcome != SimHarness::ScriptEnd)
        std::printf("on the sample card, %s ends early (%s)\n", s.part->test.c_str(),
                    r.result.message.c_str());
      continue;
    }
    ++compared;
    EXPECT_EQ(r.result.outcome, SimHarness::ScriptEnd)
        << "the script stops before its end (" << r.result.message << "): " << where;
    EXPECT_EQ(support::pictureName(support::rgbOfLcd(r.last.lcd.data())), s.shot->picture)
        << "the script ends on another screen: " << where;
  }
  fs::remove_all(sample);
  std::printf("%d scripts replayed, %d of them compared with their pictures\n", replayed, compared);
}

}  // namespace
