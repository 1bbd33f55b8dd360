/*
 * Starts a simulated device, runs a program or a drawing function on it, and copies the screen
 * into Shots before the harness goes out of scope. Captures travel through scratch files: runEntry
 * swaps their names for paths in the script and reads the files back after the run.
 */
#include "tests/support/SimRun.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Quernfold.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/host/HostCard.h"
#include "platform/kit/HeapBudget.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenGallery.h"

namespace support {

Run runEntry(int (*entry)(), const std::string& image, std::string script,
             const DeviceConfig& config) {
  std::map<std::string, std::string> files;
  // "fb @menu" becomes "fb " and the path of menu.fb, up to the end of the line or of the script.
  // The search goes on from the start of the inserted path, so that path must not contain an '@'.
  for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at)) {
    const size_t end = script.find('\n', at);
    const std::string name = script.substr(at + 1, end - at - 1);
    const std::string path = tempPath(name + ".fb");
    files[name] = path;
    script.replace(at, end - at, path);
  }
  Run r;
  {
    SimHarness sim(config);
    if (!image.empty()) {
      std::string error;
      EXPECT_TRUE(HostCard::insertImage(image, &error)) << error;
    }
    std::string error;
    EXPECT_TRUE(sim.script(script, &error)) << error;
    r.result = sim.run(entry);
    // Taken while the harness, whose memory it reads, still exists.
    r.last = probe::take(sim);
    HostCard::remove();
  }
  for (const auto& [name, path] : files) r.shots[name] = probe::readFb(path);
  return r;
}

Run runOnTheSample(const std::string& script, std::string* card) {
  namespace fs = std::filesystem;
  const std::string dir = tempPath("sample");
  fs::create_directories(dir);
  for (const char* name : {"card.img", "eeprom.bin", "flash.bin"})
    EXPECT_TRUE(copySparse(std::string(QUERNFOLD_SAMPLECARD_DIR) + "/" + name, dir + "/" + name))
        << name;
  DeviceConfig config;
  config.eepromPath = dir + "/eeprom.bin";
  config.flashPath = dir + "/flash.bin";
  const ScreenGallery::OnTheSample sample;
  Run r = runEntry(quernfold_entry, dir + "/card.img", script, config);
  // Without `card` the copies are deleted, after runEntry has ended its harness.
  if (card)
    *card = dir + "/card.img";
  else
    fs::remove_all(dir);
  EXPECT_LE(r.result.peakHeap, HeapBudget::kBytes) << "the heap at its peak, over the run of\n"
                                                   << script;
  return r;
}

probe::Shot referenceScreen(uint8_t background, const std::function<void()>& draw) {
  using namespace Pokitto;
  const ScreenGallery::Unpictured unpictured;
  SimHarness reference;
  probe::setUpDisplay();
  Display::fillScreen(background);
  // One frame of script ends a `draw` that waits for a key, leaving its dialog on the screen.
  reference.script("wait 1\n");
  reference.run(draw);
  return probe::take(reference);
}

void startDevice(const std::string& image) {
  using namespace Pokitto;
  ScreenGallery::runsOneScreen();
  Core::begin();
  std::string error;
  // A failed assertion returns from this function only, so the caller carries on.
  ASSERT_TRUE(HostCard::insertImage(image, &error)) << error;
  sdFs = new SDFileSystem(P0_9, P0_8, P0_6, P0_7, "sd", NC, SDFileSystem::SWITCH_NONE, 25000000);
  sdFs->crc(false);
  sdFs->write_validation(false);
  ASSERT_NE(sdFs->card_type(), SDFileSystem::CARD_UNKNOWN);
  probe::setUpDisplay();
}

}  // namespace support
