// The cut sweep: every action that writes, run through the whole program on a copy of the
// sample card, is cut at every k-th sector write (the card pulled) or at every k-th EEPROM or
// flash write (the power gone, the card with it). The device then boots again on what is
// left. Each cut must leave the files the action did not touch as they were, a volume without
// a loop or a chain out of the volume (fsck.fat -n judges), an EEPROM map no worse than
// before, the flash below the loader's area unchanged, and a program that starts and lists
// the card. Each case prints its row of the sweep's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "app/Quernfold.h"
#include "browser/LoaderInstall.h"
#include "eeprom/EEPROMManager.h"
#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"
#include "platform/host/fat/CardSlot.h"
#include "sim/core/SimHarness.h"
#include "tests/fuzz/StoreCheck.h"
#include "tests/robust/Boot.h"
#include "tests/support/CardImage.h"
#include "tests/support/KeyboardScript.h"

namespace {

using namespace robust;
using support::KeyboardScript;

enum class Cut { Card, Power };

struct Action {
  const char* name;
  Cut cut;
  std::string keys;  // from the start, through the action, to its last dialog
  // Card paths (files, or folders with all below them) that the action may change.
  std::vector<std::string> touches;
  // After the uncut run: "" when the action did its work.
  std::function<std::string(const Device& before, const Device& after)> done;
  // A file the action moves or renames: after every cut one of these paths holds its bytes.
  std::vector<std::string> oneOf = {};
};

std::string times(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}
std::string down(int n) { return times("press DOWN\n", n); }
// The splash and the card, then the main menu; RIGHT n times and A opens an entry.
std::string entry(int rights) {
  return "wait 15\n" + times("press RIGHT\n", rights) + "press A\nwait 3\n";
}
// The file menu on the highlighted entry, item n.
std::string fileMenu(int item) { return "wait 1\npress C\n" + down(item) + "press A\nwait 1\n"; }
// Dialogs that a cut brings up are answered with B, which never starts anything.
const std::string kTail = "wait 5\n" + times("press B\nwait 3\n", 4);

std::map<std::string, Bytes> files(const Device& d) { return cardFiles(d.card); }

std::string hasFile(const Device& d, const std::string& path, size_t size) {
  const auto f = files(d);
  const auto it = f.find(path);
  if (it == f.end()) return path + " missing";
  if (size && it->second.size() != size)
    return path + " has " + std::to_string(it->second.size()) + " bytes";
  return "";
}
std::string gone(const Device& d, const std::string& path) {
  return files(d).count(path) ? path + " still there" : "";
}
std::string eepromChanged(const Device& before, const Device& after) {
  return support::readHostFile(before.eeprom) != support::readHostFile(after.eeprom)
             ? ""
             : "the EEPROM did not change";
}

// The root of the sample card: Games, Pictures, Music, Programs, Loaders, Documents, Nested,
// Sorting, Many files, Quernfold, Welcome.txt, unknown.xyz, Copy and view.
constexpr int kWelcomeRow = 10;
constexpr int kDocumentsRow = 5;
// After them, the folder Copy and view, whose first entry is the folder Copy me.
constexpr int kCopyAndViewRow = 12;

std::vector<Action> actions() {
  const std::string eeprom = entry(1);
  const std::string cookies = eeprom + "press A\nwait 3\n";  // the cookies manager
  const std::string settings = entry(2);
  const std::string browser = entry(0);
  const std::string onWelcome = browser + down(kWelcomeRow);
  return {
      {"EEPROM backup",
       Cut::Card,
       eeprom + "press DOWN\npress A\nwait 5\n",
       {"/Quernfold/EEPROM/EEPROM_01.rom"},
       [](const Device&, const Device& a) {
         return hasFile(a, "/Quernfold/EEPROM/EEPROM_01.rom", 4032);
       }},
      // "Full store.rom", the second file offered.
      {"EEPROM restore",
       Cut::Power,
       eeprom + down(2) + "press A\nwait 3\npress DOWN\npress A\nwait 5\n",
       {},
       [](const Device& b, const Device& a) { return eepromChanged(b, a); }},
      {"cookie backup",
       Cut::Card,
       cookies + "press A\nwait 1\npress DOWN\npress A\nwait 5\n",
       {"/Quernfold/Cookies/"},
       [](const Device& b, const Device& a) {
         return files(a).size() == files(b).size() + 1 ? "" : "no new .pck file";
       }},
      // The first cookie (HISCORE) deleted, then its backup (the third file offered) restored:
      // a key the store does not have.
      {"cookie restore",
       Cut::Power,
       cookies + "press A\nwait 1\n" + down(2) +
           "press A\nwait 5\npress B\nwait 3\npress A\nwait 1\npress A\nwait 3\n" + down(2) +
           "press A\nwait 5\n",
       {},
       [](const Device&, const Device& a) {
         const Bytes e = support::readHostFile(a.eeprom);
         return storemap::slotOf(e, "HISCORE ") >= 0 ? "" : "HISCORE not restored";
       }},
      {"cookie delete",
       Cut::Power,
       cookies + "press A\nwait 1\n" + down(2) + "press A\nwait 5\n",
       {},
       [](const Device& b, const Device& a) { return eepromChanged(b, a); }},
      {"new file",
       Cut::Card,
       browser + fileMenu(6) + KeyboardScript().type("cut.txt").enter().script() + "wait 3\n",
       {"/cut.txt"},
       [](const Device&, const Device& a) { return hasFile(a, "/cut.txt", 0); }},
      {"new folder",
       Cut::Card,
       browser + fileMenu(7) + KeyboardScript().enter().script() + "wait 3\n",
       {"/New Folder"},
       [](const Device&, const Device& a) {
         return support::CardImage::hasFolder(a.card, "/New Folder") ? "" : "no /New Folder";
       }},
      {"rename",
       Cut::Card,
       onWelcome + fileMenu(5) + KeyboardScript().back().type("!").enter().script() + "wait 3\n",
       {"/Welcome.txt", "/Welcome.tx!"},
       [](const Device&, const Device& a) { return hasFile(a, "/Welcome.tx!", 75); },
       {"/Welcome.txt", "/Welcome.tx!"}},
      {"move",
       Cut::Card,
       onWelcome + fileMenu(3) + times("press UP\n", kWelcomeRow - kDocumentsRow) +
           "press A\nwait 3\npress C\nwait 1\npress A\nwait 3\n",
       {"/Welcome.txt", "/Documents/Welcome.txt"},
       [](const Device&, const Device& a) { return hasFile(a, "/Documents/Welcome.txt", 75); },
       {"/Welcome.txt", "/Documents/Welcome.txt"}},
      // The folder Copy and view/Copy me, copied whole into Documents.
      {"copy",
       Cut::Card,
       browser + down(kCopyAndViewRow) + "press A\nwait 3\n" + fileMenu(2) + "press B\nwait 3\n" +
           times("press UP\n", kCopyAndViewRow - kDocumentsRow) +
           "press A\nwait 3\npress C\nwait 1\npress A\nwait 3\n",
       {"/Documents/Copy me/"},
       [](const Device&, const Device& a) {
         return hasFile(a, "/Documents/Copy me/Saves/Old/First try.txt", 37);
       }},
      {"delete",
       Cut::Card,
       onWelcome + fileMenu(4) + "press A\nwait 3\n",
       {"/Welcome.txt"},
       [](const Device&, const Device& a) { return gone(a, "/Welcome.txt"); }},
      {"boot-ROM dump",
       Cut::Card,
       settings + down(3) + "press A\nwait 10\n",
       {"/Quernfold/BootRom.bin"},
       [](const Device&, const Device& a) { return hasFile(a, "/Quernfold/BootRom.bin", 32768); }},
      {"benchmark",
       Cut::Card,
       settings + down(4) + "press A\nwait 3\npress A\nwait 600\n",
       {"/Quernfold/benchmark.bin"},
       [](const Device&, const Device& a) { return hasFile(a, "/Quernfold/benchmark.bin", 0); }},
      {"loader installation",
       Cut::Power,
       browser + down(4) + "press A\nwait 3\npress A\nwait 3\npress A\nwait 20\n",
       {},
       [](const Device& b, const Device& a) {
         return support::readHostFile(b.flash) != support::readHostFile(a.flash)
                    ? ""
                    : "the flash did not change";
       }},
  };
}

bool touched(const Action& a, const std::string& path) {
  for (const std::string& t : a.touches)
    if (path == t || (t.back() == '/' && path.rfind(t, 0) == 0)) return true;
  return false;
}

// One boot that runs the action, cut at the `cut`-th write of its kind (0: not cut): the
// writes of that kind it made.
uint64_t runAction(const Device& d, const Action& a, uint64_t cut) {
  const Child c = inChild([&](std::FILE* report) {
    DeviceConfig config;
    config.eepromPath = d.eeprom;
    config.flashPath = d.flash;
    SimHarness sim(config);
    std::string error;
    if (!HostCard::insertImage(d.card, &error)) return 1;
    ImageDevice& card = CardSlot::instance().device();
    const uint64_t persistent = HostDevice::persistentWrites();
    if (cut && a.cut == Cut::Card) card.failWriteAfter(cut);
    if (cut && a.cut == Cut::Power) HostDevice::cutPowerAtWrite(cut);
    if (!sim.script(a.keys + kTail)) return 2;
    const SimHarness::Result r = sim.run(quernfold_entry);
    const uint64_t writes =
        a.cut == Cut::Card ? card.writesDone() : HostDevice::persistentWrites() - persistent;
    // With the power the card goes too: nothing more reaches it.
    if (r.message == "power cut") card.failWriteAfter(1);
    HostCard::remove();
    std::fprintf(report, "%llu %s\n", (unsigned long long)writes, r.message.c_str());
    return 0;
  });
  EXPECT_EQ(c.code, 0) << c.report;
  return std::strtoull(c.report.c_str(), nullptr, 10);
}

// fsck.fat's findings, one line each, without its banner and its closing summary.
std::vector<std::string> findings(const std::string& verdict) {
  std::vector<std::string> out;
  std::istringstream in(verdict);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("fsck.fat ", 0) == 0 || line.find(" files, ") != std::string::npos ||
        line.empty())
      continue;
    if (line.find("Leaving filesystem unchanged") != std::string::npos) continue;
    out.push_back(line);
  }
  return out;
}

// Whether a cut may leave this finding. Any cut: clusters taken but not yet linked (lost), a
// free count not yet brought up to date, FAT copies of which only the first was written. A
// rename or move cut between writing the new entry and removing the old one: both entries,
// sharing the file's clusters, and what fsck would do about it; the lines naming the two
// paths are the action's own.
bool allowed(const Action& a, std::string line) {
  while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  for (const char* any :
       {"Reclaimed ", "Free cluster summary wrong", "FATs differ but appear to be intact.",
        "Using first FAT.", "Auto-correcting."})
    if (line.rfind(any, 0) == 0) return true;
  if (a.oneOf.empty()) return false;
  for (const char* shared :
       {"share clusters.", "Truncating second to 0 bytes.", "Truncating file to 0 bytes."})
    if (line == shared) return true;
  if (line.rfind("File size is ", 0) == 0 &&
      line.find("cluster chain length is 0 bytes.") != std::string::npos)
    return true;
  if (line.size() > 5 && line.compare(line.size() - 5, 5, "  and") == 0)
    line.resize(line.size() - 5);
  return std::find(a.oneOf.begin(), a.oneOf.end(), line) != a.oneOf.end();
}

class CutSweep : public ::testing::TestWithParam<int> {};

TEST_P(CutSweep, EveryCutLeavesUntouchedFilesAVolumeWithoutLoopsAndAProgramThatStarts) {
  const Action a = actions()[size_t(GetParam())];
  const Device pristine = sampleCopy("pristine");
  const std::map<std::string, Bytes> before = files(pristine);
  const Bytes eepromBefore = support::readHostFile(pristine.eeprom);
  const Bytes flashBefore = support::readHostFile(pristine.flash);

  // The action uncut: it does its work, and the number of its writes sets the cut points.
  const Device whole = copyOf(pristine, "whole");
  const uint64_t writes = runAction(whole, a, 0);
  ASSERT_EQ(a.done(pristine, whole), "") << a.name;
  ASSERT_GT(writes, 0u) << a.name;
  const uint64_t k = std::max<uint64_t>(1, (writes + 7) / 8);

  std::set<std::string> said;
  unsigned points = 0, changed = 0;
  for (uint64_t cut = k; cut <= writes; cut += k) {
    ++points;
    const std::string where = std::string(a.name) + ", cut at write " + std::to_string(cut) +
                              " of " + std::to_string(writes);
    const Device d = copyOf(pristine, "cut");
    runAction(d, a, cut);
    int rc = 0;
    const std::string verdict = fsck(d.card, &rc);
    for (const std::string& line : findings(verdict)) {
      said.insert(line);
      EXPECT_TRUE(allowed(a, line)) << where << ", fsck.fat -n:\n" << verdict;
    }
    const std::map<std::string, Bytes> after = files(d);
    if (!a.oneOf.empty()) {
      bool kept = false;
      for (const std::string& path : a.oneOf)
        kept = kept || (after.count(path) && after.at(path) == before.at(a.oneOf[0]));
      EXPECT_TRUE(kept) << where << ": " << a.oneOf[0] << " lost";
    }
    for (const auto& [path, bytes] : before) {
      if (touched(a, path)) continue;
      const auto it = after.find(path);
      if (it == after.end() || it->second != bytes) {
        ++changed;
        ADD_FAILURE() << where << ": " << path << (it == after.end() ? " is gone" : " changed");
      }
    }
    const Bytes e = support::readHostFile(d.eeprom);
    EXPECT_EQ(storemap::worse(eepromBefore, e), "") << where;
    EXPECT_TRUE(std::equal(e.begin() + EEPROMManager::kAreaSize, e.end(),
                           eepromBefore.begin() + EEPROMManager::kAreaSize))
        << where << ": the last 64 bytes of the EEPROM changed";
    const Bytes f = support::readHostFile(d.flash);
    EXPECT_TRUE(std::equal(f.begin(), f.begin() + LoaderInstall::kAreaStart, flashBefore.begin()))
        << where << ": flash below the loader's area changed";
    EXPECT_EQ(bootsAndLists(d), "") << where;
  }
  std::string fsckSaid;
  for (const std::string& line : said) fsckSaid += (fsckSaid.empty() ? "" : "; ") + line;
  std::printf("| %s | %s, every %llu of %llu | %u | %s | %u |\n", a.name,
              a.cut == Cut::Card ? "card at sector writes" : "power at EEPROM and flash writes",
              (unsigned long long)k, (unsigned long long)writes, points,
              fsckSaid.empty() ? "clean" : fsckSaid.c_str(), changed);
}

INSTANTIATE_TEST_SUITE_P(Actions, CutSweep, ::testing::Range(0, 14),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = actions()[size_t(info.param)].name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
