// Runs one after the other in one process, as the web page makes them: a new SimHarness powers
// the device and the program on afresh, whatever the run before left open (a screen, the POP
// reader's file, the mounted card, a power cut or a card fault still armed).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "PopWriter.h"
#include "browser/Pop.h"
#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "platform/host/fat/CardSlot.h"
#include "tests/app/AppRun.h"

namespace fs = std::filesystem;

namespace {

// The run after: from the main menu to the EEPROM screen, a backup to the card, then the
// EEPROM formatted (card reads and writes, EEPROM writes).
const char* const kAfter =
    "wait 10\npress RIGHT\npress A\nwait 2\n"
    "press DOWN\npress A\nwait 2\npress A\nwait 2\n"
    "press DOWN\npress DOWN\npress A\nwait 2\npress A\nwait 2\n";

// What a run gives: its end, the screen and the LCD, the card's and the EEPROM's transfers,
// and the card's image once it is out.
struct Outcome {
  SimHarness::Result result;
  probe::Shot screen;
  uint64_t cardReads = 0;
  uint64_t cardWrites = 0;
  uint64_t persistentWrites = 0;
  support::Bytes card;
};

std::string copyOf(const std::string& base, const std::string& name) {
  const std::string path = support::tempPath(name);
  fs::copy_file(base, path, fs::copy_options::overwrite_existing);
  return path;
}

Outcome runAfter(const std::string& image) {
  Outcome o;
  {
    SimHarness sim;
    std::string error;
    EXPECT_TRUE(HostCard::insertImage(image, &error)) << error;
    EXPECT_TRUE(sim.script(kAfter, &error)) << error;
    o.result = sim.run(quernfold_entry);
    o.screen = probe::take(sim);
    o.cardReads = CardSlot::instance().device().readsDone();
    o.cardWrites = CardSlot::instance().device().writesDone();
    o.persistentWrites = HostDevice::persistentWrites();
    HostCard::remove();
  }
  o.card = support::readHostFile(image);
  return o;
}

// A run that leaves everything as its script ends it: the card in the slot and mounted, the
// open screen, and a power cut and a card fault armed at the next write. Its last screen.
probe::Shot leaveOpen(const std::string& image, const std::string& script) {
  SimHarness sim;
  std::string error;
  EXPECT_TRUE(HostCard::insertImage(image, &error)) << error;
  EXPECT_TRUE(sim.script(script, &error)) << error;
  EXPECT_EQ(sim.run(quernfold_entry).outcome, SimHarness::ScriptEnd);
  HostDevice::cutPowerAtWrite(1);
  CardSlot::instance().device().failWriteAfter(1);
  return probe::take(sim);
}

TEST(RunAfterRun, GivesWhatTheFirstRunOfAProcessGives) {
  PopWriter game;
  game.addText(PopWriter::LongName, "Quern Racer");
  game.addScreenshot(std::vector<uint16_t>(220 * 176, 0x07E0));
  game.addScreenshot(std::vector<uint16_t>(220 * 176, 0xF800));
  game.setImage(PopWriter::programImage(256));
  const std::string base = CardImage(support::testDir())
                               .file("/game.pop", game.bytes())
                               .folder("/Quernfold")
                               .folder("/Quernfold/EEPROM")
                               .folder("/Quernfold/Cookies")
                               .build();

  // The first run of this process is the reference.
  const Outcome fresh = runAfter(copyOf(base, "fresh.img"));
  ASSERT_EQ(fresh.result.outcome, SimHarness::ScriptEnd) << fresh.result.message;
  ASSERT_TRUE(probe::textAt(fresh.screen, "Format Complete.", 16, 70, 14));
  ASSERT_GT(fresh.cardWrites, 0u);
  ASSERT_GT(fresh.persistentWrites, 0u);

  struct Before {
    const char* what;
    std::string script;
  };
  const Before befores[] = {
      // The browser with the game's second screenshot on the LCD: its file is open.
      {"a game's screenshots",
       "wait 10\npress A\nwait 2\npress A\nwait 2\npress A\nwait 2\npress A\nwait 2\n"},
      // The hex editor open in the EEPROM screen (the menu on its last item), its cursor moved.
      {"the hex editor",
       "wait 10\npress RIGHT\npress A\nwait 2\npress DOWN\npress DOWN\npress DOWN\n"
       "press DOWN\npress A\nwait 2\npress DOWN\npress RIGHT\nwait 2\n"},
      // The settings menu on its second item.
      {"the settings", "wait 10\npress RIGHT\npress RIGHT\npress A\nwait 2\npress DOWN\nwait 2\n"},
  };
  for (const Before& before : befores) {
    SCOPED_TRACE(before.what);
    // Not the main menu: a screen is open.
    EXPECT_EQ(app::highlighted(leaveOpen(copyOf(base, "before.img"), before.script)), -1);
    if (before.what == befores[0].what) {
      EXPECT_NE(Pop::popFile, nullptr);
    }

    const Outcome after = runAfter(copyOf(base, "after.img"));
    EXPECT_EQ(after.result.outcome, fresh.result.outcome) << after.result.message;
    EXPECT_EQ(after.result.frames, fresh.result.frames);
    EXPECT_TRUE(probe::sameInBox(after.screen, fresh.screen, 0, 0, 220, 176));
    EXPECT_TRUE(after.screen.lcd == fresh.screen.lcd);
    EXPECT_EQ(after.cardReads, fresh.cardReads);
    EXPECT_EQ(after.cardWrites, fresh.cardWrites);
    EXPECT_EQ(after.persistentWrites, fresh.persistentWrites);
    EXPECT_TRUE(after.card == fresh.card) << "the card's image differs";
  }
}

}  // namespace
