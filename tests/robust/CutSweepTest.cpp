// The cut sweep: every action that writes, run through the whole program on a copy of the
// sample card, is cut at its sector writes (the card pulled, the write lost, torn in half or
// landed although the card reports a failure), at its EEPROM or flash writes (the power gone,
// the card with it) or, where it reads a file, at its sector reads. The cuts are armed as the
// simulator's command line arms them (SimOptions), and a cut at fault names the command line
// that replays it. The device then boots again on what is left. Each cut must leave the files
// the action did not touch as they were, a volume without a loop or a chain out of the volume
// (fsck.fat -n judges, each line classified), an EEPROM that is the old one, the new one or a
// consistent one (no block owned by a slot without a key), the flash below the loader's area
// unchanged, and a program that starts and lists the card; a partial backup left by a cut is
// refused by a restore. Each case prints its row of the sweep's table.
//
// A file of a mebibyte or more that the action does not touch is judged where it lies rather
// than read again at every cut: its entry, its chain of clusters and the bytes of those
// clusters in the image, which together are what any reader of the card reads of it.
//
// The test command cuts at a sample of the writes of each action and mode (the first three,
// the last two and about six between); QUERNFOLD_CUT_SWEEP=every cuts at every one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "sim/core/SimOptions.h"
#include "tests/fuzz/StoreCheck.h"
#include "tests/robust/Boot.h"
#include "tests/support/CardImage.h"
#include "tests/support/KeyboardScript.h"

namespace {

using namespace robust;
using support::KeyboardScript;

// Where a cut falls: the card pulled at a sector write (three ways), the power at an EEPROM or
// flash write, the card pulled at a sector read.
enum class Cut { Lost, Torn, Landed, Power, Read };
const char* const kCutNames[] = {"lost", "torn", "landed", "power", "read"};
const std::vector<Cut> kCardCuts = {Cut::Lost, Cut::Torn, Cut::Landed};

struct Action {
  const char* name;
  std::vector<Cut> cuts;
  std::string keys;  // from the start, through the action, to its last dialog
  // Card paths (files, or folders with all below them) that the action may change.
  std::vector<std::string> touches;
  // After the uncut run: "" when the action did its work.
  std::function<std::string(const Device& before, const Device& after)> done;
  // A file or folder (ending in /) the action moves or renames, at its old and its new path:
  // after every cut each of its files is at one of the two, byte for byte.
  std::vector<std::string> oneOf = {};
  // Made on the pristine card before the action (a file to restore, a full folder).
  std::function<void(const Device&)> prepare = nullptr;
  // A backup: a partial file a cut leaves at this path is refused by a restore.
  std::string backup = "";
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

// The sample's files of a mebibyte or more, by card path, from its content on the host.
const std::set<std::string>& largeFiles() {
  static const std::set<std::string> kLarge = [] {
    namespace fs = std::filesystem;
    const fs::path content = std::string(QUERNFOLD_SAMPLECARD_DIR) + "/files";
    std::set<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(content))
      if (e.is_regular_file() && e.file_size() >= (uintmax_t(1) << 20))
        paths.insert("/" + fs::relative(e.path(), content).string());
    return paths;
  }();
  return kLarge;
}

// The card's files but the large ones, which no action's result reads.
std::map<std::string, Bytes> files(const Device& d) { return cardFiles(d.card, largeFiles()); }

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
constexpr int kMusicRow = 2;
constexpr int kSortingRow = 7;

std::string quoted(const std::string& s) { return "'" + s + "'"; }
void mtools(const std::string& image, const std::string& command) {
  ASSERT_EQ(support::shell("MTOOLS_SKIP_CHECK=1 " + command + " -i " + quoted(image) + " 2>&1"), 0)
      << command;
}

// The sample EEPROM with its first key alone: the others' entries and blocks freed.
Bytes fewerKeys(const Bytes& eeprom) {
  Bytes e(eeprom.begin(), eeprom.begin() + EEPROMManager::kAreaSize);
  for (unsigned slot = 1; slot < 48; ++slot) {
    for (unsigned b : storemap::blocksOf(e, slot)) e[384 + b] = 0;
    std::fill(e.begin() + 8 * slot, e.begin() + 8 * slot + 8, 0);
  }
  return e;
}
const char* const kFewerRom = "/Quernfold/EEPROM/Fewer keys.rom";

// A root folder /FULL whose one cluster (16 entries) is full: ".", ".." and 14 short names.
void fullFolder(const Device& d) {
  const std::string dir = support::tempPath("full-folder");
  std::filesystem::create_directories(dir);
  std::string names;
  for (int i = 0; i < 14; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%02d", i);
    support::writeHostFile(dir + "/" + name, std::string(name));
    names += ' ' + quoted(dir + "/" + name);
  }
  mtools(d.card, "mmd ::/FULL");
  mtools(d.card, "mcopy" + names + " ::/FULL/");
}
constexpr int kFullRow = 13;  // after Copy and view
std::string eepromIs(const Device& d, const Bytes& want) {
  const Bytes e = support::readHostFile(d.eeprom);
  return std::equal(want.begin(), want.end(), e.begin()) ? "" : "the EEPROM is not as restored";
}

// Every file below `from` (a folder, ending in /) now below `to`.
std::string folderAt(const Device& b, const Device& a, const std::string& from,
                     const std::string& to) {
  const auto before = files(b), after = files(a);
  for (const auto& [path, bytes] : before) {
    if (path.rfind(from, 0) != 0) continue;
    const auto it = after.find(to + path.substr(from.size()));
    if (it == after.end() || it->second != bytes) return path + " not at " + to;
    if (after.count(path)) return path + " still there";
  }
  return "";
}

std::vector<Action> actions() {
  const std::string eeprom = entry(1);
  const std::string cookies = eeprom + "press A\nwait 3\n";  // the cookies manager
  const std::string settings = entry(2);
  const std::string browser = entry(0);
  const std::string onWelcome = browser + down(kWelcomeRow);
  const std::string renameBang = KeyboardScript().back().type("!").enter().script() + "wait 3\n";
  // In the move's folder chooser: into the highlighted folder, then C and "Move here".
  const std::string moveHere = "press A\nwait 3\npress C\nwait 1\npress A\nwait 3\n";
  const std::string restoreOffered = eeprom + down(2) + "press A\nwait 3\n";
  return {
      {"EEPROM backup",
       kCardCuts,
       eeprom + "press DOWN\npress A\nwait 5\n",
       {"/Quernfold/EEPROM/EEPROM_01.rom"},
       [](const Device&, const Device& a) {
         return hasFile(a, "/Quernfold/EEPROM/EEPROM_01.rom", 4032);
       },
       {},
       nullptr,
       "/Quernfold/EEPROM/EEPROM_01.rom"},
      // "Full store.rom", the second file offered.
      {"EEPROM restore",
       {Cut::Power, Cut::Read},
       restoreOffered + "press DOWN\npress A\nwait 5\n",
       {},
       [](const Device& b, const Device& a) { return eepromChanged(b, a); }},
      // A backup of the sample's first key alone, the third file offered.
      {"EEPROM restore, fewer keys",
       {Cut::Power, Cut::Read},
       restoreOffered + down(2) + "press A\nwait 5\n",
       {},
       [](const Device& b, const Device& a) {
         return eepromIs(a, fewerKeys(support::readHostFile(b.eeprom)));
       },
       {},
       [](const Device& d) {
         const std::string host = support::tempPath("fewer.rom");
         support::writeHostFile(host, fewerKeys(support::readHostFile(d.eeprom)));
         mtools(d.card, "mcopy " + quoted(host) + " " + quoted(std::string("::") + kFewerRom));
       }},
      {"EEPROM format",
       {Cut::Power},
       eeprom + down(3) + "press A\nwait 2\npress A\nwait 5\n",
       {},
       [](const Device&, const Device& a) {
         return eepromIs(a, Bytes(EEPROMManager::kAreaSize, 0));
       }},
      {"cookie backup",
       kCardCuts,
       cookies + "press A\nwait 1\npress DOWN\npress A\nwait 5\n",
       {"/Quernfold/Cookies/"},
       [](const Device& b, const Device& a) {
         return files(a).size() == files(b).size() + 1 ? "" : "no new .pck file";
       }},
      // The first cookie (HISCORE) deleted, then its backup (the third file offered) restored:
      // a key the store does not have.
      {"cookie restore",
       {Cut::Power, Cut::Read},
       cookies + "press A\nwait 1\n" + down(2) +
           "press A\nwait 5\npress B\nwait 3\npress A\nwait 1\npress A\nwait 3\n" + down(2) +
           "press A\nwait 5\n",
       {},
       [](const Device&, const Device& a) {
         const Bytes e = support::readHostFile(a.eeprom);
         return storemap::slotOf(e, "HISCORE ") >= 0 ? "" : "HISCORE not restored";
       }},
      {"cookie delete",
       {Cut::Power},
       cookies + "press A\nwait 1\n" + down(2) + "press A\nwait 5\n",
       {},
       [](const Device& b, const Device& a) { return eepromChanged(b, a); }},
      {"new file",
       kCardCuts,
       browser + fileMenu(6) + KeyboardScript().type("cut.txt").enter().script() + "wait 3\n",
       {"/cut.txt"},
       [](const Device&, const Device& a) { return hasFile(a, "/cut.txt", 0); }},
      {"new folder",
       kCardCuts,
       browser + fileMenu(7) + KeyboardScript().enter().script() + "wait 3\n",
       {"/New Folder"},
       [](const Device&, const Device& a) {
         return support::CardImage::hasFolder(a.card, "/New Folder") ? "" : "no /New Folder";
       }},
      {"rename",
       kCardCuts,
       onWelcome + fileMenu(5) + renameBang,
       {"/Welcome.txt", "/Welcome.tx!"},
       [](const Device&, const Device& a) { return hasFile(a, "/Welcome.tx!", 75); },
       {"/Welcome.txt", "/Welcome.tx!"}},
      // The entry of /Sorting straddles two folder sectors.
      {"folder rename",
       kCardCuts,
       browser + down(kSortingRow) + fileMenu(5) + renameBang,
       {"/Sorting/", "/Sortin!/"},
       [](const Device& b, const Device& a) { return folderAt(b, a, "/Sorting/", "/Sortin!/"); },
       {"/Sorting/", "/Sortin!/"}},
      {"move",
       kCardCuts,
       onWelcome + fileMenu(3) + times("press UP\n", kWelcomeRow - kDocumentsRow) + moveHere,
       {"/Welcome.txt", "/Documents/Welcome.txt"},
       [](const Device&, const Device& a) { return hasFile(a, "/Documents/Welcome.txt", 75); },
       {"/Welcome.txt", "/Documents/Welcome.txt"}},
      // The folder Copy and view/Copy me, copied whole into Documents.
      {"copy",
       kCardCuts,
       browser + down(kCopyAndViewRow) + "press A\nwait 3\n" + fileMenu(2) + "press B\nwait 3\n" +
           times("press UP\n", kCopyAndViewRow - kDocumentsRow) +
           "press A\nwait 3\npress C\nwait 1\npress A\nwait 3\n",
       {"/Documents/Copy me/"},
       [](const Device&, const Device& a) {
         return hasFile(a, "/Documents/Copy me/Saves/Old/First try.txt", 37);
       }},
      {"folder move",
       kCardCuts,
       browser + down(kMusicRow) + fileMenu(3) + down(kDocumentsRow - kMusicRow) + moveHere,
       {"/Music/", "/Documents/Music/"},
       [](const Device& b, const Device& a) {
         return folderAt(b, a, "/Music/", "/Documents/Music/");
       },
       {"/Music/", "/Documents/Music/"}},
      // Into a folder whose one cluster is full: the move gives it a second.
      {"move into a full folder",
       kCardCuts,
       onWelcome + fileMenu(3) + down(kFullRow - kWelcomeRow) + moveHere,
       {"/Welcome.txt", "/FULL/Welcome.txt"},
       [](const Device&, const Device& a) { return hasFile(a, "/FULL/Welcome.txt", 75); },
       {"/Welcome.txt", "/FULL/Welcome.txt"},
       fullFolder},
      {"delete",
       kCardCuts,
       onWelcome + fileMenu(4) + "press A\nwait 3\n",
       {"/Welcome.txt"},
       [](const Device&, const Device& a) { return gone(a, "/Welcome.txt"); }},
      {"boot-ROM dump",
       kCardCuts,
       settings + down(3) + "press A\nwait 10\n",
       {"/Quernfold/BootRom.bin"},
       [](const Device&, const Device& a) { return hasFile(a, "/Quernfold/BootRom.bin", 32768); }},
      {"benchmark",
       kCardCuts,
       settings + down(4) + "press A\nwait 3\npress A\nwait 600\n",
       {"/Quernfold/benchmark.bin"},
       [](const Device&, const Device& a) { return hasFile(a, "/Quernfold/benchmark.bin", 0); }},
      {"loader installation",
       {Cut::Power, Cut::Read},
       browser + down(4) + "press A\nwait 3\npress A\nwait 3\npress A\nwait 20\n",
       {},
       [](const Device& b, const Device& a) {
         return support::readHostFile(b.flash) != support::readHostFile(a.flash)
                    ? ""
                    : "the flash did not change";
       }},
  };
}

// Each action with each of its cuts: one case of the sweep.
struct Case {
  size_t action;
  Cut cut;
};
std::vector<Case> cases() {
  std::vector<Case> all;
  const std::vector<Action> list = actions();
  for (size_t i = 0; i < list.size(); ++i)
    for (Cut c : list[i].cuts) all.push_back({i, c});
  return all;
}

bool touched(const Action& a, const std::string& path) {
  for (const std::string& t : a.touches)
    if (path == t || (t.back() == '/' && path.rfind(t, 0) == 0)) return true;
  return false;
}

// The options that arm a cut at the k-th transfer of its kind, as the command line has them.
SimOptions cutOptions(Cut cut, uint64_t k) {
  SimOptions o;
  if (k == 0) return o;
  if (cut == Cut::Power) {
    o.cutPowerAtWrite = k;
  } else if (cut == Cut::Read) {
    o.pullCardAtRead = k;
  } else {
    o.pullCardAtWrite = k;
    o.pullMode = kCutNames[int(cut)];
  }
  return o;
}

// One boot that runs the action, cut at the `cut`-th transfer of its kind (0: not cut): the
// transfers of that kind it made.
uint64_t runAction(const Device& d, const Action& a, Cut kind, uint64_t cut) {
  const Child c = inChild([&](std::FILE* report) {
    SimHarness sim(configOf(d));
    std::string error;
    if (!HostCard::insertImage(d.card, &error)) return 1;
    ImageDevice& card = CardSlot::instance().device();
    const uint64_t persistent = HostDevice::persistentWrites();
    cutOptions(kind, cut).armFaults();
    if (!sim.script(a.keys + kTail)) return 2;
    const SimHarness::Result r = sim.run(quernfold_entry);
    const uint64_t done = kind == Cut::Power  ? HostDevice::persistentWrites() - persistent
                          : kind == Cut::Read ? card.readsDone()
                                              : card.writesDone();
    // With the power the card goes too: nothing more reaches it.
    if (r.message == "power cut") card.failWriteAfter(1);
    HostCard::remove();
    std::fprintf(report, "%llu %s\n", (unsigned long long)done, r.message.c_str());
    return 0;
  });
  EXPECT_EQ(c.code, 0) << c.report;
  return std::strtoull(c.report.c_str(), nullptr, 10);
}

// A partial backup a cut left is refused by a restore; a whole one holds the EEPROM as it is.
// Either way the EEPROM does not change. "" when so.
std::string backupRefused(const Device& d, const std::string& path) {
  const Bytes before = support::readHostFile(d.eeprom);
  const Child c = inChild([&](std::FILE* report) {
    SimHarness sim(configOf(d));
    std::string error;
    if (!HostCard::insertImage(d.card, &error)) return 1;
    sim.script("wait 1\n");
    sim.run([&] {
      EEPROMManager manager{};
      std::fprintf(report, "%d", manager.restore(path) ? 1 : 0);
    });
    HostCard::remove();
    return 0;
  });
  if (c.code != 0) return "the restore's boot failed";
  return support::readHostFile(d.eeprom) == before ? ""
                                                   : "restoring " + path + " changed the EEPROM";
}

// Whether the EEPROM is the old one, the new one, or one the cookie store reads as consistent.
std::string oldNewOrConsistent(const Bytes& old, const Bytes& now, const Bytes& whole) {
  if (now == old || now == whole) return "";
  const std::string broken = storemap::broken(now);
  if (!broken.empty() && storemap::broken(old).empty()) return broken;
  return storemap::worse(old, now);
}

// The cuts made: every one with QUERNFOLD_CUT_SWEEP=every, else the first three, the last two
// and about six between.
std::vector<uint64_t> cutPoints(uint64_t n) {
  std::set<uint64_t> at;
  const char* every = std::getenv("QUERNFOLD_CUT_SWEEP");
  if (every && std::string(every) == "every") {
    for (uint64_t k = 1; k <= n; ++k) at.insert(k);
  } else {
    for (uint64_t k : {uint64_t(1), uint64_t(2), uint64_t(3), n - 1, n})
      if (k >= 1 && k <= n) at.insert(k);
    const uint64_t step = std::max<uint64_t>(1, (n + 6) / 7);
    for (uint64_t k = step; k < n; k += step) at.insert(k);
  }
  return {at.begin(), at.end()};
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

std::string withoutSlash(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}
std::string baseName(const std::string& path) {
  const std::string p = withoutSlash(path);
  return p.substr(p.rfind('/') + 1);
}

// Whether a cut may leave this finding. Any cut: clusters taken but not yet linked (lost), a
// free count not yet brought up to date, FAT copies of which only the first was written. A
// rename, move or delete cut between the two sectors of an entry that straddles them: the
// long-name slots of the entry being removed (its 8.3 slot goes first), which fsck would
// remove. A rename or move cut between writing the new entry and removing the old one: both
// entries, sharing the file's clusters, and what fsck would do about it; the lines naming the
// two paths are the action's own; a moved folder's ".." not yet pointed at its new parent.
bool allowed(const Action& a, std::string line) {
  while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  for (const char* any :
       {"Reclaimed ", "Free cluster summary wrong", "FATs differ but appear to be intact.",
        "Using first FAT.", "Auto-correcting."})
    if (line.rfind(any, 0) == 0) return true;
  const std::string removed = !a.oneOf.empty() ? a.oneOf[0] : a.touches.empty() ? "" : a.touches[0];
  if (!removed.empty() && (line == "Orphaned long file name part \"" + baseName(removed) + "\"" ||
                           line == "Auto-deleting."))
    return true;
  if (a.oneOf.empty()) return false;
  for (const char* shared :
       {"share clusters.", "Truncating second to 0 bytes.", "Truncating file to 0 bytes."})
    if (line == shared) return true;
  if (line.rfind("File size is ", 0) == 0 &&
      line.find("cluster chain length is 0 bytes.") != std::string::npos)
    return true;
  if (a.oneOf[0].back() == '/' && line.find("'..'") != std::string::npos) return true;
  if (line.size() > 5 && line.compare(line.size() - 5, 5, "  and") == 0)
    line.resize(line.size() - 5);
  for (const std::string& path : a.oneOf)
    if (line == withoutSlash(path)) return true;
  return false;
}

// Every file below (or at) the action's old path is at the old or the new one, byte for byte.
std::string keptAtOneOf(const Action& a, const std::map<std::string, Bytes>& before,
                        const std::map<std::string, Bytes>& after) {
  if (a.oneOf.empty()) return "";
  const std::string& from = a.oneOf[0];
  const std::string& to = a.oneOf[1];
  for (const auto& [path, bytes] : before) {
    if (!(path == from || (from.back() == '/' && path.rfind(from, 0) == 0))) continue;
    const std::string moved = to + path.substr(from.size());
    const bool kept = (after.count(path) && after.at(path) == bytes) ||
                      (after.count(moved) && after.at(moved) == bytes);
    if (!kept) return path + " lost";
  }
  return "";
}

// The judgement of a large file where it lies sees it changed, gone or renamed, and passes it
// as it was.
TEST(LargeFileInPlace, SeesEveryChangeThatWouldReadBackDifferently) {
  ASSERT_FALSE(largeFiles().empty());
  const std::string path = *largeFiles().begin();
  const Device pristine = sampleCopy("pristine");
  const Placement was = placementOf(pristine.card, path);
  ASSERT_FALSE(was.listing.empty());
  ASSERT_FALSE(was.runs.empty());
  const uint32_t middle = was.runs[0].first + (was.runs[0].second - was.runs[0].first) / 2;
  const struct {
    const char* name;
    std::function<void(const Device&)> change;
    std::string said;
  } cases[] = {
      {"as it was", [](const Device&) {}, ""},
      {"one byte in its middle",
       [&](const Device& d) {
         std::FILE* f = std::fopen(d.card.c_str(), "r+b");
         ASSERT_NE(f, nullptr);
         ASSERT_EQ(fseeko(f, off_t(clusterOffset(d.card, middle) + 100), SEEK_SET), 0);
         std::fputc(0x5A, f);
         std::fclose(f);
       },
       "changed"},
      {"deleted", [&](const Device& d) { mtools(d.card, "mdel " + quoted("::" + path)); },
       "is gone"},
      {"renamed",
       [&](const Device& d) { mtools(d.card, "mren " + quoted("::" + path) + " x.bin"); },
       "is gone"},
  };
  for (const auto& c : cases) {
    const Device d = copyOf(pristine, "changed");
    c.change(d);
    EXPECT_EQ(samePlacedFile(pristine.card, was, d.card, path), c.said) << c.name;
  }
}

class CutSweep : public ::testing::TestWithParam<int> {};

TEST_P(CutSweep, EveryCutLeavesUntouchedFilesAVolumeWithoutLoopsAndAProgramThatStarts) {
  const Case k = cases()[size_t(GetParam())];
  const Action a = actions()[k.action];
  const Device pristine = sampleCopy("pristine");
  if (a.prepare) a.prepare(pristine);
  // The large files the action does not touch are judged where they lie, the others read.
  std::map<std::string, Placement> large;
  std::set<std::string> leftOut;
  for (const std::string& path : largeFiles())
    if (!touched(a, path) && std::find(a.oneOf.begin(), a.oneOf.end(), path) == a.oneOf.end()) {
      large[path] = placementOf(pristine.card, path);
      leftOut.insert(path);
    }
  const std::map<std::string, Bytes> before = cardFiles(pristine.card, leftOut);
  const Bytes eepromBefore = support::readHostFile(pristine.eeprom);
  const Bytes flashBefore = support::readHostFile(pristine.flash);
  const std::string keysFile = support::testDir() + "/keys.txt";
  support::writeHostFile(keysFile, a.keys + kTail);

  // The action uncut: it does its work, and the number of its transfers sets the cut points.
  const Device whole = copyOf(pristine, "whole");
  const uint64_t transfers = runAction(whole, a, k.cut, 0);
  ASSERT_EQ(a.done(pristine, whole), "") << a.name;
  ASSERT_GT(transfers, 0u) << a.name;
  const Bytes eepromWhole = support::readHostFile(whole.eeprom);

  std::set<std::string> said;
  unsigned points = 0, changed = 0;
  for (uint64_t cut : cutPoints(transfers)) {
    ++points;
    const std::string where = std::string(a.name) + ", " + kCutNames[int(k.cut)] + " cut at " +
                              std::to_string(cut) + " of " + std::to_string(transfers) +
                              " (replay on copies of " + pristine.card + " and its EEPROM and " +
                              "flash: quernfold-sim --headless --card card.img --eeprom " +
                              "eeprom.bin --flash flash.bin --script " + keysFile + " " +
                              cutOptions(k.cut, cut).faultArguments() + ")";
    const Device d = copyOf(pristine, "cut");
    runAction(d, a, k.cut, cut);
    int rc = 0;
    const std::string verdict = fsck(d.card, &rc);
    for (const std::string& line : findings(verdict)) {
      said.insert(line);
      EXPECT_TRUE(allowed(a, line)) << where << ", fsck.fat -n:\n" << verdict;
    }
    const std::map<std::string, Bytes> after = cardFiles(d.card, leftOut);
    EXPECT_EQ(keptAtOneOf(a, before, after), "") << where;
    for (const auto& [path, was] : large) {
      const std::string why = samePlacedFile(pristine.card, was, d.card, path);
      if (!why.empty()) {
        ++changed;
        ADD_FAILURE() << where << ": " << path << " " << why;
      }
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
    EXPECT_EQ(oldNewOrConsistent(eepromBefore, e, eepromWhole), "") << where;
    EXPECT_TRUE(std::equal(e.begin() + EEPROMManager::kAreaSize, e.end(),
                           eepromBefore.begin() + EEPROMManager::kAreaSize))
        << where << ": the last 64 bytes of the EEPROM changed";
    const Bytes f = support::readHostFile(d.flash);
    EXPECT_TRUE(std::equal(f.begin(), f.begin() + LoaderInstall::kAreaStart, flashBefore.begin()))
        << where << ": flash below the loader's area changed";
    if (!a.backup.empty() && after.count(a.backup)) {
      EXPECT_EQ(backupRefused(d, a.backup), "") << where;
    }
    EXPECT_EQ(bootsAndLists(d), "") << where;
  }
  std::string fsckSaid;
  for (const std::string& line : said) fsckSaid += (fsckSaid.empty() ? "" : "; ") + line;
  const char* what = k.cut == Cut::Power  ? "power at EEPROM and flash writes"
                     : k.cut == Cut::Read ? "card at sector reads"
                                          : "card at sector writes";
  std::printf("| %s | %s, %s | %u of %llu | %s | %u |\n", a.name, what, kCutNames[int(k.cut)],
              points, (unsigned long long)transfers, fsckSaid.empty() ? "clean" : fsckSaid.c_str(),
              changed);
}

INSTANTIATE_TEST_SUITE_P(Actions, CutSweep, ::testing::Range(0, int(cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const Case k = cases()[size_t(info.param)];
                           std::string name =
                               std::string(actions()[k.action].name) + " " + kCutNames[int(k.cut)];
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
