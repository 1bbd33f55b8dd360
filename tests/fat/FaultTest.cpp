// A card pulled at every transfer of a sequence of create, append, truncate, overwrite,
// rename (also one of the letter case only), move and unlink: the step that meets the cut reports
// an error, every file reads back as far as the steps before the cut took it, and each line
// fsck.fat -n prints is damage a cut may leave. The write at the cut is lost, lands half, or lands
// although the card reports a failure. Writes fault-report-FAT<n>-<cut>.txt next to the test
// binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "CardSession.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "platform/host/fat/CardSlot.h"

namespace {

namespace fs = std::filesystem;

std::string pattern(size_t n, char seed) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
  return s;
}

// The steps, in order.
enum Step {
  kCreate,
  kAppend,
  kTruncate,
  kOverwrite,
  kRename,
  kRecase,
  kMoveFile,
  kMoveFolder,
  kUnlink,
  kMkdir,
  kSteps
};
const char* const kStepNames[kSteps] = {"create+write", "append", "truncate",  "overwrite",
                                        "rename",       "recase", "move file", "move folder",
                                        "unlink",       "mkdir"};

const std::string kNewFile = "/Folder/New file with a long name.txt";
const std::string kRenamed = "/Folder/Renamed.txt";
const std::string kRecased = "/Folder/RENAMED.TXT";  // the same 8.3 name, without a long name
const std::string kMoved = "/Moved/Renamed.txt";
const std::string kNewBytes = pattern(10000, 1);
const std::string kLogOld = "log start\n";
const std::string kLogMore = pattern(3000, 2);
const std::string kTruncOld = pattern(9000, 8);
const std::string kTruncNew = pattern(2500, 9);
const std::string kOverOld = pattern(8000, 10);
const std::string kOverNew = pattern(2000, 11);
constexpr size_t kOverAt = 3000;  // inside a sector: partial, whole and partial sectors
const std::string kOverDone =
    kOverOld.substr(0, kOverAt) + kOverNew + kOverOld.substr(kOverAt + kOverNew.size());
const std::string kVictim = pattern(9000, 7);

// Opens with `flags`, moves to `at` (-1: stays at the start, 0: the end) and writes `bytes`.
bool writeFile(const std::string& path, int flags, int64_t at, const std::string& bytes) {
  FileHandle* f = sdFs->open(path.c_str(), flags);
  if (!f) return false;
  bool ok = at < 0 || f->lseek(at, at == 0 ? 2 : 0) >= 0;
  for (size_t done = 0; done < bytes.size(); done += 4000) {  // several calls
    size_t n = std::min<size_t>(4000, bytes.size() - done);
    ok = f->write(bytes.data() + done, n) == static_cast<ssize_t>(n) && ok;
  }
  return f->close() == 0 && ok;
}

// Runs the whole sequence; the first step that reports a failure (kSteps when none does).
int sequence() {
  bool ok[kSteps];
  ok[kCreate] = writeFile(kNewFile, 0x602, -1, kNewBytes);
  ok[kAppend] = writeFile("/log.txt", 0x201, 0, kLogMore);
  ok[kTruncate] = writeFile("/trunc.bin", 0x602, -1, kTruncNew);
  ok[kOverwrite] = writeFile("/over.dat", 0x201, kOverAt, kOverNew);
  ok[kRename] = f_rename(kNewFile.c_str(), kRenamed.c_str()) == FR_OK;
  ok[kRecase] = f_rename(kRenamed.c_str(), kRecased.c_str()) == FR_OK;
  ok[kMoveFile] = f_rename(kRecased.c_str(), kMoved.c_str()) == FR_OK;
  ok[kMoveFolder] = f_rename("/Folder/Sub", "/Moved/Sub") == FR_OK;
  ok[kUnlink] = f_unlink("/victim.bin") == FR_OK;
  ok[kMkdir] = f_mkdir("/Made") == FR_OK;
  return static_cast<int>(std::find(ok, ok + kSteps, false) - ok);
}

// What a file may read back as after a cut in step `failing`.
struct Expect {
  std::string what;
  std::vector<std::string>
      paths;                      // where it may be: at one of them at least, unless it may be gone
  std::vector<std::string> gone;  // where it must not be
  enum Rule {
    kExact,       // the bytes `a`
    kPrefix,      // gone, or a prefix of `a`
    kGrown,       // a prefix of `a` at least as long as `b`
    kOldOrNew,    // `b`, or a prefix of `a`
    kMixed,       // as long as `a`, each byte that of `a` or of `b`
    kExactOrGone  // the bytes `a`, or gone
  } rule = kExact;
  std::string a, b;
};

std::vector<Expect> expected(int f) {
  auto at = [f](int step, auto before, auto during, auto after) {
    return f < step ? before : f == step ? during : after;
  };
  using V = std::vector<std::string>;
  std::vector<Expect> e;
  e.push_back({"keep1", {"/keep1.txt"}, {}, Expect::kExact, pattern(700, 3), ""});
  e.push_back({"keep2", {"/Folder/keep2.bin"}, {}, Expect::kExact, pattern(20000, 4), ""});
  e.push_back(
      {"long", {"/Another file with a long name.dat"}, {}, Expect::kExact, pattern(3000, 6), ""});
  const std::string oldInner = "/Folder/Sub/inner.txt", newInner = "/Moved/Sub/inner.txt";
  e.push_back({"inner", at(kMoveFolder, V{oldInner}, V{oldInner, newInner}, V{newInner}),
               at(kMoveFolder, V{newInner}, V{}, V{oldInner}), Expect::kExact, pattern(5000, 5),
               ""});
  if (f == kCreate) {
    e.push_back({"new file", {kNewFile}, {}, Expect::kPrefix, kNewBytes, ""});
  } else {
    V paths = at(kRename, V{kNewFile}, V{kNewFile, kRenamed},
                 at(kRecase, V{}, V{kRenamed, kRecased},
                    at(kMoveFile, V{}, V{kRecased, kMoved}, V{kMoved})));
    V gone = at(kRename, V{kRenamed, kRecased, kMoved}, V{kRecased, kMoved},
                at(kRecase, V{}, V{kNewFile, kMoved},
                   at(kMoveFile, V{}, V{kNewFile, kRenamed}, V{kNewFile, kRenamed, kRecased})));
    e.push_back({"new file", paths, gone, Expect::kExact, kNewBytes, ""});
  }
  e.push_back({"log",
               {"/log.txt"},
               {},
               at(kAppend, Expect::kExact, Expect::kGrown, Expect::kExact),
               at(kAppend, kLogOld, kLogOld + kLogMore, kLogOld + kLogMore),
               kLogOld});
  e.push_back({"trunc",
               {"/trunc.bin"},
               {},
               at(kTruncate, Expect::kExact, Expect::kOldOrNew, Expect::kExact),
               at(kTruncate, kTruncOld, kTruncNew, kTruncNew),
               kTruncOld});
  e.push_back({"over",
               {"/over.dat"},
               {},
               at(kOverwrite, Expect::kExact, Expect::kMixed, Expect::kExact),
               at(kOverwrite, kOverOld, kOverDone, kOverDone),
               kOverOld});
  e.push_back({"victim", at(kUnlink, V{"/victim.bin"}, V{"/victim.bin"}, V{}),
               at(kUnlink, V{}, V{}, V{"/victim.bin"}),
               at(kUnlink, Expect::kExact, Expect::kExactOrGone, Expect::kExact), kVictim, ""});
  return e;
}

// What is wrong with the files as mtools copied them to `dir`; empty when nothing is.
std::string judgeFiles(const std::string& dir, int failing) {
  std::string faults;
  auto read = [&](const std::string& p, std::string* out) {
    std::ifstream in(dir + p, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), {});
    return true;
  };
  for (const Expect& e : expected(failing)) {
    bool found = false;
    for (const auto& p : e.paths) {
      std::string s;
      if (!read(p, &s)) continue;
      found = true;
      const std::string& a = e.a;
      const bool prefix = s.size() <= a.size() && a.compare(0, s.size(), s) == 0;
      bool ok = false;
      switch (e.rule) {
        case Expect::kExact:
        case Expect::kExactOrGone:
          ok = s == a;
          break;
        case Expect::kPrefix:
          ok = prefix;
          break;
        case Expect::kGrown:
          ok = prefix && s.size() >= e.b.size();
          break;
        case Expect::kOldOrNew:
          ok = s == e.b || prefix;
          break;
        case Expect::kMixed:
          ok = s.size() == a.size();
          for (size_t i = 0; ok && i < s.size(); ++i) ok = s[i] == a[i] || s[i] == e.b[i];
          break;
      }
      if (!ok) {
        faults += "; FAULT: " + e.what + " reads back wrong at " + p + " (" +
                  std::to_string(s.size()) + " bytes)";
      }
    }
    bool mayBeGone = e.rule == Expect::kPrefix || e.rule == Expect::kExactOrGone || e.paths.empty();
    if (!found && !mayBeGone) faults += "; FAULT: " + e.what + " is missing";
    for (const auto& p : e.gone) {
      if (fs::exists(dir + p)) faults += "; FAULT: " + e.what + " still at " + p;
    }
  }
  return faults;
}

std::string lower(std::string t) {
  for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// fsck.fat's findings, each line on its own: a known kind of damage that a cut in the failing
// step may leave, or a fault. A detail line belongs to the finding just before it.
std::string classify(const std::string& out, int failing, BlockDevice::Cut cut, bool* fault) {
  std::istringstream in(out);
  std::string line;
  std::set<std::string> kinds;
  std::string path;               // the path the lines below it speak of
  std::set<std::string> sharing;  // the two paths of a shared chain
  bool pairing = false;           // the path line before ended in "and"
  std::string finding;            // the finding the next detail line belongs to
  const bool allocates = failing == kCreate || failing == kAppend || failing == kTruncate ||
                         failing == kUnlink || failing == kMkdir;
  const bool renames =
      failing == kRename || failing == kRecase || failing == kMoveFile || failing == kMoveFolder;
  // The file whose entry the failing step writes.
  const char* written = failing == kCreate     ? "/folder/new file"
                        : failing == kAppend   ? "/log.txt"
                        : failing == kTruncate ? "/trunc.bin"
                                               : nullptr;
  // The long name of the entry the failing step makes.
  const char* made = failing == kCreate       ? "New file with a long name.txt"
                     : failing == kRename     ? "Renamed.txt"
                     : failing == kMoveFile   ? "Renamed.txt"
                     : failing == kMoveFolder ? "Sub"
                     : failing == kMkdir      ? "Made"
                                              : nullptr;
  auto note = [&](bool expected, const std::string& kind, const char* next) {
    kinds.insert(expected ? kind + " (expected)" : "FAULT: " + kind);
    if (!expected) *fault = true;
    finding = next;
  };
  while (std::getline(in, line)) {
    std::string l = lower(line);
    if (l.empty() || l.rfind("fsck.fat ", 0) == 0 || l.rfind("checking", 0) == 0 ||
        has(l, " files, ") || l == "leaving filesystem unchanged." || has(l, "perform changes") ||
        has(l, "performing changes")) {
      continue;
    }
    if (l[0] == '/') {
      bool first = l.size() > 5 && l.compare(l.size() - 5, 5, "  and") == 0;
      path = first ? l.substr(0, l.size() - 5) : l;
      if (first || pairing) sharing.insert(path);
      pairing = first;
      finding.clear();
      continue;
    }
    if (l == "fats differ but appear to be intact.") {
      note(allocates, "FAT copies differ", "fats");
    } else if (l == "  using first fat." && finding == "fats") {
      continue;
    } else if (l.rfind("reclaimed ", 0) == 0 && has(l, " unused cluster")) {
      note(allocates, "unused clusters", "");
    } else if (has(l, "free cluster summary")) {
      note(allocates, "FSInfo free count behind", "fsinfo");
    } else if (l == "  auto-correcting." && finding == "fsinfo") {
      continue;
    } else if (l == "  duplicate directory entry.") {
      // A case-only rename to a name of the same 8.3 form: the new entry is there, the old
      // one not yet gone. fsck.fat would give the second another name.
      note(failing == kRecase, "the same 8.3 name twice inside a case-only rename", "dup");
    } else if (finding == "dup" &&
               (l.rfind("  first ", 0) == 0 || l.rfind("  second ", 0) == 0 ||
                l == "  auto-renaming second." || l.rfind("  renamed to ", 0) == 0)) {
      continue;
    } else if (l == "  share clusters.") {
      note(renames && sharing.size() == 2, "shared clusters inside a rename", "share");
    } else if (l == "  truncating second to 0 bytes." && finding == "share") {
      continue;  // fsck would give the chain to the first
    } else if (has(l, "file size is") && has(l, "cluster chain length is 0 bytes") &&
               sharing.count(path) && renames) {
      note(true, "shared clusters inside a rename", "size");  // the second of the two, emptied
    } else if (has(l, "file size is") && has(l, "cluster chain length is")) {
      note(written && path.rfind(written, 0) == 0, "size of the file being written", "size");
    } else if (l.rfind("  truncating file to ", 0) == 0 && finding == "size") {
      continue;  // how fsck would mend the size
    } else if (l.rfind("orphaned long file name part \"", 0) == 0 && cut == BlockDevice::kTorn &&
               made && line.substr(30) == std::string(made) + "\"") {
      // A torn folder sector: the new entry's long-name slots landed, its 8.3 slot did not.
      note(true, "orphaned long name of the entry being made, torn", "orphan");
    } else if (l == "  auto-deleting." && finding == "orphan") {
      continue;
    } else if (has(l, "invalid '..' entry") && failing == kMoveFolder && has(path, "/sub")) {
      note(true, "stale '..' of the folder being moved", "");
    } else {
      note(false, line, "");
    }
  }
  std::string s;
  for (const auto& k : kinds) s += (s.empty() ? "" : "; ") + k;
  return s.empty() ? "clean" : s;
}

enum Mode { kReads, kWritesLost, kWritesTorn, kWritesLanded };
const char* const kModeNames[] = {"reads", "writes", "torn-writes", "landed-writes"};

class Faults : public ::testing::TestWithParam<std::tuple<int, Mode>> {};

TEST_P(Faults, PulledCardAtEveryTransfer) {
  const int fat = std::get<0>(GetParam());
  const Mode mode = std::get<1>(GetParam());
  const BlockDevice::Cut cut = mode == kWritesTorn     ? BlockDevice::kTorn
                               : mode == kWritesLanded ? BlockDevice::kLanded
                                                       : BlockDevice::kLost;
  // The card before the sequence, made once.
  CardImage base(fat, fat == 32 ? 34 : fat == 16 ? 9 : 2, false, fat == 32 ? 1 : 2);
  base.mtools("mmd ::/Folder ::/Folder/Sub ::/Moved");
  for (const Expect& e : expected(kCreate)) {
    if (e.what == "new file") continue;
    std::string h = base.hostFile(e.what, e.a);  // before the sequence, every file is exact
    base.mtools("mcopy " + CardImage::quote(h) + " " + CardImage::quote("::" + e.paths[0]));
  }

  CardSession run(12, 1);  // its image is replaced by a copy of the base for every run
  // The copy goes into the slot as a new card, which has counted nothing yet.
  auto fresh = [&]() -> BlockDevice& {
    fs::copy_file(base.path(), run.image().path(), fs::copy_options::overwrite_existing);
    run.reload();
    return CardSlot::instance().device();
  };
  // How many sectors the whole sequence transfers.
  BlockDevice& whole = fresh();
  ASSERT_EQ(sequence(), kSteps);
  const uint64_t total = mode == kReads ? whole.readsDone() : whole.writesDone();
  const std::string copy = run.image().dir() + "/files";
  auto copyFiles = [&] {
    fs::remove_all(copy);
    fs::create_directory(copy);
    run.image().mtools("mcopy -s -n " + CardImage::quote("::/*") + " " + CardImage::quote(copy));
  };
  {
    HostCard::remove();
    int rc;
    std::string out = run.image().fsck(&rc);
    ASSERT_EQ(rc, 0) << out;
    copyFiles();
    ASSERT_EQ(judgeFiles(copy, kSteps), "");
  }
  std::ostringstream report;
  report << "FAT" << fat << ": the sequence " << (mode == kReads ? "reads " : "writes ") << total
         << " sectors; the card is pulled at the k-th " << (mode == kReads ? "read" : "write")
         << (mode == kWritesTorn     ? ", which lands half"
             : mode == kWritesLanded ? ", which lands"
                                     : "")
         << "\n";
  report << "k\tfailing step\tfsck.fat -n\n";
  for (uint64_t k = 1; k <= total; ++k) {
    BlockDevice& dev = fresh();
    // The card is gone from the k-th transfer on: nothing after it reads or writes.
    if (mode == kReads) {
      dev.failReadAfter(k);
    } else {
      dev.failWriteAfter(k, cut);
    }
    int failing = sequence();
    uint64_t outside = dev.outsideTransfers();
    HostCard::remove();
    EXPECT_LT(failing, kSteps) << "k=" << k << ": the cut went unreported";
    EXPECT_EQ(outside, 0u) << "k=" << k << ": transfers outside the card";
    int rc;
    std::string out = run.image().fsck(&rc);
    bool fault = false;
    std::string kinds = classify(out, failing, cut, &fault);
    copyFiles();
    std::string files = judgeFiles(copy, failing);
    fault = fault || !files.empty();
    const char* step = failing < kSteps ? kStepNames[failing] : "none";
    report << k << "\t" << step << "\t" << kinds << files << "\n";
    EXPECT_FALSE(fault) << "k=" << k << ", failing " << step << ": " << kinds << files << "\n"
                        << out;
  }
  run.reload();  // so the session's destructor finds a card to take out
  std::ofstream(std::string("fault-report-FAT") + std::to_string(fat) + "-" + kModeNames[mode] +
                ".txt")
      << report.str();
  std::cout << report.str();
}

std::string testName(const ::testing::TestParamInfo<std::tuple<int, Mode>>& info) {
  static const char* const kNames[] = {"Reads", "Writes", "TornWrites", "LandedWrites"};
  return "FAT" + std::to_string(std::get<0>(info.param)) + kNames[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Fat, Faults,
                         ::testing::Combine(::testing::Values(12, 16, 32),
                                            ::testing::Values(kReads, kWritesLost, kWritesTorn,
                                                              kWritesLanded)),
                         testName);

}  // namespace
namespace {

// A torn FAT sector: the appended file's last cluster is the last entry in the first half of
// its FAT sector and the new cluster the first in the second half, so that a write landing
// half links the one without the other's end mark unless the link waits for it.
TEST(TornFat, AChainAndItsNewClusterInOneSector) {
  for (int fat : {16, 32}) {
    SCOPED_TRACE(fat);
    const uint32_t last = fat == 16 ? 127 : 63;  // 256 bytes of entries in front of the next
    CardImage base(fat, fat == 16 ? 9 : 34, false, fat == 16 ? 2 : 1);
    const size_t fill =
        (last - (fat == 16 ? 2 : 3)) * (fat == 16 ? 1024 : 512);  // FAT32's root is cluster 2
    base.mtools("mcopy " + CardImage::quote(base.hostFile("fill", std::string(fill, 'f'))) +
                " ::/fill.bin");
    base.mtools("mcopy " + CardImage::quote(base.hostFile("log", kLogOld)) + " ::/log.txt");
    ASSERT_NE(base.mtools("mshowfat ::/log.txt").find("<" + std::to_string(last) + ">"),
              std::string::npos)
        << base.mtools("mshowfat ::/log.txt");
    CardSession run(12, 1);
    for (uint64_t k = 1;; ++k) {
      fs::copy_file(base.path(), run.image().path(), fs::copy_options::overwrite_existing);
      run.reload();
      CardSlot::instance().device().failWriteAfter(k, BlockDevice::kTorn);
      bool ok = writeFile("/log.txt", 0x201, 0, kLogMore);
      HostCard::remove();
      if (ok) break;  // k is past the append's last write
      int rc;
      std::string out = run.image().fsck(&rc);
      bool fault = false;
      std::string kinds = classify(out, kAppend, BlockDevice::kTorn, &fault);
      std::string got = run.image().mtools("mtype ::/log.txt");
      bool grown =
          got.size() >= kLogOld.size() && (kLogOld + kLogMore).compare(0, got.size(), got) == 0;
      EXPECT_TRUE(!fault && grown) << "k=" << k << ": " << kinds << "\n" << out;
    }
    run.reload();
  }
}

}  // namespace
