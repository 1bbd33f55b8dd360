// The whole program on a write-protected card (the simulator's --read-only): every write is
// refused, the program shows its own error dialogs for them, and the image stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "platform/host/HostCard.h"
#include "tests/app/AppRun.h"

namespace {

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program's run on the image in the slot, write-protected; the captures by name.
std::map<std::string, probe::Shot> runProtected(const std::string& image,
                                                const std::vector<std::string>& names,
                                                const std::string& script, uint64_t* refused) {
  // Each name must occur in the script as "@name": if find() returned npos, replace() would throw.
  // Only the first occurrence is replaced, so a script names each capture once.
  std::string text = script;
  for (const std::string& name : names) {
    const size_t at = text.find("@" + name);
    text.replace(at, name.size() + 1, support::tempPath(name + ".fb"));
  }
  {
    // The harness lives only inside this block, so it is gone before the captures are read back
    // below.
    SimHarness sim;
    std::string error;
    EXPECT_TRUE(HostCard::insertImage(image, &error, true)) << error;
    EXPECT_TRUE(HostCard::writeProtected());
    EXPECT_TRUE(sim.script(text, &error)) << error;
    sim.run(quernfold_entry);
    *refused = HostCard::refusedWrites();
    // The count of refused writes is read before the card leaves the slot. HostCard is used
    // through static calls, so the card is taken out here and not left for the next test.
    HostCard::remove();
  }
  std::map<std::string, probe::Shot> shots;
  for (const std::string& name : names)
    shots[name] = probe::readFb(support::tempPath(name + ".fb"));
  return shots;
}

TEST(WriteProtectedCard, StartUpCannotMakeTheWorkingFolders) {
  const std::string image = CardImage::formatted({});
  const std::string before = bytesOf(image);
  uint64_t refused = 0;
  const auto shots = runProtected(image, {"first"}, "wait 2\nfb @first\n", &refused);
  app::expectError(shots.at("first"), "Error  1", "mkdir error  /Quernfold");
  // A count above zero proves that writes were attempted; without it, an unchanged image could
  // just mean that the program never tried to write.
  EXPECT_GT(refused, 0u);
  EXPECT_EQ(bytesOf(image), before);
}

TEST(WriteProtectedCard, AnEepromBackupFailsWithTheProgramsOwnDialogs) {
  const std::string image = app::readyCard();
  const std::string before = bytesOf(image);
  uint64_t refused = 0;
  // The script captures two dialogs in a row: the A pressed after "@open" dismisses the first, and
  // the second is then on screen for "@backup".
  const auto shots =
      runProtected(image, {"open", "backup"},
                   "wait 10\npress RIGHT\npress A\nwait 2\npress DOWN\npress A\nwait 2\nfb @open\n"
                   "press A\nwait 2\nfb @backup\n",
                   &refused);
  app::expectError(shots.at("open"), "Error 0", "Open File failed");
  app::expectError(shots.at("backup"), "Error 0", "EEPROM Backup failed");
  EXPECT_GT(refused, 0u);
  EXPECT_EQ(bytesOf(image), before);
  EXPECT_TRUE(CardImage::consistent(image));
}

}  // namespace
