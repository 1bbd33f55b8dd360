// A card pulled at every write of a sequence of create, write, rename, move and unlink: the
// operation reports an error, and fsck.fat -n finds only the damage a cut may leave.
// Writes fault-report-FAT<n>.txt next to the test binary.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "CardSession.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "platform/host/fat/CardSlot.h"

namespace {

std::string pattern(size_t n, char seed) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
  return s;
}

// Files that the sequence does not touch, and where they may be found afterwards.
struct Kept {
  std::vector<std::string> paths;
  std::string bytes;
};

struct Step {
  const char* name;
  bool ok;
};

// The sequence; each step's success as reported by the layer.
std::vector<Step> sequence() {
  std::vector<Step> steps;
  FileHandle* f = sdFs->open("/Folder/New file with a long name.txt", 0x602);
  bool ok = f != nullptr;
  if (f) {
    std::string data = pattern(10000, 1);
    for (size_t at = 0; at < data.size(); at += 4000) {
      size_t n = std::min<size_t>(4000, data.size() - at);
      ok = f->write(data.data() + at, n) == static_cast<ssize_t>(n) && ok;
    }
    ok = f->close() == 0 && ok;
  }
  steps.push_back({"create+write", ok});
  f = sdFs->open("/log.txt", 0x201);
  ok = f != nullptr;
  if (f) {
    ok = f->lseek(0, 2) >= 0;
    std::string more = pattern(3000, 2);
    ok = f->write(more.data(), more.size()) == 3000 && ok;
    ok = f->close() == 0 && ok;
  }
  steps.push_back({"append", ok});
  steps.push_back({"rename", f_rename("/Folder/New file with a long name.txt", "/Folder/Renamed.txt") == FR_OK});
  steps.push_back({"move file", f_rename("/Folder/Renamed.txt", "/Moved/Renamed.txt") == FR_OK});
  steps.push_back({"move folder", f_rename("/Folder/Sub", "/Moved/Sub") == FR_OK});
  steps.push_back({"unlink", f_unlink("/victim.bin") == FR_OK});
  steps.push_back({"mkdir", f_mkdir("/Made") == FR_OK});
  return steps;
}

// fsck.fat's findings, one kind per line of the report.
std::string classify(const std::string& out, bool* fault, const std::string& during) {
  std::istringstream in(out);
  std::string line;
  std::set<std::string> kinds;
  std::string prevPath;
  bool inShare = false;
  auto lower = [](std::string t) {
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  while (std::getline(in, line)) {
    if (line.rfind("fsck.fat", 0) == 0 || line.find(" files, ") != std::string::npos ||
        line.empty() || line.find("Leaving filesystem unchanged") != std::string::npos ||
        line.rfind("Checking", 0) == 0) {
      continue;
    }
    if (line[0] == '/') {
      prevPath = lower(line);
      continue;
    }
    std::string l = line;
    if (inShare && l.rfind("  Truncating", 0) == 0) continue;  // detail of a shared chain
    inShare = false;
    if (l.find("unused cluster") != std::string::npos || l.find("lost cluster") != std::string::npos) {
      kinds.insert("unused clusters (expected)");
    } else if (l.find("FATs differ") != std::string::npos) {
      kinds.insert("FAT copies differ (expected)");
    } else if (l.find("Free cluster summary") != std::string::npos) {
      kinds.insert("FSInfo free count behind (expected)");
    } else if (l.find("share") != std::string::npos && l.find("cluster") != std::string::npos) {
      bool inRename = during.find("rename") != std::string::npos || during.find("move") != std::string::npos;
      kinds.insert(inRename ? "shared clusters inside a rename (expected)" : "shared clusters: FAULT");
      inShare = true;
      if (!inRename) *fault = true;
    } else if ((l.find("File size is") != std::string::npos ||
                l.find("Truncating") != std::string::npos) &&
               (prevPath.find("new file") != std::string::npos ||
                prevPath.find("log.txt") != std::string::npos ||
                prevPath.find("renamed") != std::string::npos)) {
      kinds.insert("size of the file being written (expected)");
    } else if (l.find("Invalid '..' entry") != std::string::npos && during == "move folder" &&
               prevPath.find("/sub") != std::string::npos) {
      kinds.insert("stale '..' of the folder being moved (expected)");
    } else if (l.find("Perform changes") != std::string::npos || l.find("Performing") != std::string::npos) {
      continue;
    } else if (l.find("  ") == 0 && !kinds.empty()) {
      continue;  // detail of the finding before
    } else {
      kinds.insert("FAULT: " + l);
      *fault = true;
    }
  }
  std::string s;
  for (const auto& k : kinds) s += (s.empty() ? "" : "; ") + k;
  return s.empty() ? "clean" : s;
}

class Faults : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(Faults, PulledCardAtEveryTransfer) {
  const int fat = std::get<0>(GetParam());
  const bool reads = std::get<1>(GetParam());  // fail the k-th read instead of the k-th write
  // The card before the sequence, made once.
  CardImage base(fat, fat == 32 ? 34 : fat == 16 ? 9 : 2, false, fat == 32 ? 1 : 2);
  std::map<std::string, Kept> kept = {
      {"keep1", {{"/keep1.txt"}, pattern(700, 3)}},
      {"keep2", {{"/Folder/keep2.bin"}, pattern(20000, 4)}},
      {"inner", {{"/Folder/Sub/inner.txt", "/Moved/Sub/inner.txt"}, pattern(5000, 5)}},
      {"long", {{"/Another file with a long name.dat"}, pattern(3000, 6)}},
  };
  base.mtools("mmd ::/Folder ::/Folder/Sub ::/Moved");
  for (const auto& [k, v] : kept) {
    std::string h = base.hostFile(k, v.bytes);
    base.mtools("mcopy " + CardImage::quote(h) + " " + CardImage::quote("::" + v.paths[0]));
  }
  base.mtools("mcopy " + CardImage::quote(base.hostFile("log", "log start\n")) + " ::/log.txt");
  base.mtools("mcopy " + CardImage::quote(base.hostFile("victim", pattern(9000, 7))) + " ::/victim.bin");

  // How many sectors the whole sequence writes.
  uint64_t total;
  {
    CardSession run(12, 1);  // its image is replaced by a copy of the base
    CardImage::shell("cp " + CardImage::quote(base.path()) + " " + CardImage::quote(run.image().path()), nullptr);
    run.reload();
    BlockDevice& dev = CardSlot::instance().device();
    dev.resetCounters();
    for (const Step& s : sequence()) ASSERT_TRUE(s.ok) << s.name;
    total = reads ? dev.readsDone() : dev.writesDone();
    int rc;
    std::string out = run.image().fsck(&rc);
    ASSERT_EQ(rc, 0) << out;
  }
  std::ostringstream report;
  report << "FAT" << fat << ": the sequence " << (reads ? "reads " : "writes ") << total
         << " sectors; the card is pulled at the k-th " << (reads ? "read" : "write") << "\n";
  report << "k\tfailing step\tfsck.fat -n\n";
  bool anyFault = false;
  for (uint64_t k = 1; k <= total; ++k) {
    CardSession run(12, 1);  // its image is replaced by a copy of the base
    CardImage::shell("cp " + CardImage::quote(base.path()) + " " + CardImage::quote(run.image().path()), nullptr);
    run.reload();
    // The card is gone from the k-th transfer on: nothing after it reads or writes.
    if (reads) {
      CardSlot::instance().device().failReadAfter(k);
      CardSlot::instance().device().failWriteAfter(0);
    } else {
      CardSlot::instance().device().failWriteAfter(k);
    }
    std::string failing;
    for (const Step& s : sequence()) {
      if (!s.ok && failing.empty()) failing = s.name;
    }
    EXPECT_FALSE(failing.empty()) << "k=" << k << ": the cut went unreported";
    HostCard::remove();
    int rc;
    std::string out = run.image().fsck(&rc);
    bool fault = false;
    std::string kinds = classify(out, &fault, failing);
    // Every untouched file keeps its bytes.
    for (const auto& [k2, v] : kept) {
      bool found = false;
      for (const auto& p : v.paths) {
        if (run.image().mtools("mtype " + CardImage::quote("::" + p)) == v.bytes) found = true;
      }
      if (!found) {
        kinds += "; FAULT: " + v.paths[0] + " lost data";
        fault = true;
      }
    }
    anyFault = anyFault || fault;
    report << k << "\t" << failing << "\t" << kinds << "\n";
    EXPECT_FALSE(fault) << "k=" << k << "\n" << out;
    run.reload();  // so the session's destructor finds a card to take out
  }
  std::ofstream(std::string("fault-report-FAT") + std::to_string(fat) + (reads ? "-reads" : "-writes") +
                ".txt")
      << report.str();
  std::cout << report.str();
}

INSTANTIATE_TEST_SUITE_P(Fat, Faults,
                         ::testing::Combine(::testing::Values(12, 16, 32), ::testing::Bool()),
                         [](const auto& info) {
                           return "FAT" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Reads" : "Writes");
                         });

}  // namespace
