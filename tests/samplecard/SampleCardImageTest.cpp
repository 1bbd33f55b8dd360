// The sample card image as independent FAT tools see it: fsck.fat finds nothing, and mtools
// finds every entry of the manifest in its order, with its content, attribute and time stamp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/samplecard/SampleManifest.h"
#include "tests/support/HostFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = SAMPLECARD_DIR;
const std::string kImage = kDir + "/card.img";

// mtools read the card in UTC, without their geometry check.
std::string run(const std::string& command, int* status = nullptr) {
  // UTF-8, so that names beyond ASCII come out as the generator wrote them.
  return support::shellOutput("LC_ALL=C.UTF-8 MTOOLS_SKIP_CHECK=1 TZ=UTC " + command, status);
}

using Entry = SampleEntry;
std::vector<Entry> manifest() { return sampleManifest(kDir); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

TEST(SampleCardImage, FsckFindsNothing) {
  int status = -1;
  std::string out = run("fsck.fat -n '" + kImage + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
}

TEST(SampleCardImage, EntriesInManifestOrderWithAttributes) {
  auto entries = manifest();
  ASSERT_GT(entries.size(), 150u);
  // mattrib -/ walks the whole card in on-card order: attribute columns, then the path.
  std::vector<std::string> seen;
  std::vector<bool> readOnly;
  for (const std::string& l : lines(run("mattrib -i '" + kImage + "' -/ ::/"))) {
    size_t at = l.find("::/");
    if (at == std::string::npos) continue;
    std::string path = l.substr(at + 3);
    if (path.empty() || path.ends_with("/.") || path.ends_with("/..")) continue;
    seen.push_back(path);
    readOnly.push_back(l.substr(0, at).find('R') != std::string::npos);
  }
  ASSERT_EQ(seen.size(), entries.size());
  // Within a folder the order is the manifest's (mattrib visits a folder's contents right
  // after the folder's own line, the manifest keeps the same depth-first order).
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(seen[i], entries[i].path) << i;
    EXPECT_EQ(readOnly[i], entries[i].readOnly) << entries[i].path;
  }
}

TEST(SampleCardImage, FoldersOfManyEntriesAndNesting) {
  auto count = [](const std::string& folder) {
    return lines(run("mdir -b -i '" + kImage + "' '::/" + folder + "'")).size();
  };
  EXPECT_GT(count("Many files"), 100u);
  EXPECT_GT(count(""), 5u);
  EXPECT_GT(count("Pictures"), 5u);
  EXPECT_GT(count("Games"), 5u);
  // A file, and a folder whose path the browser does not enter.
  EXPECT_EQ(count("Nested/Level 1/Level 2/Level 3/Level 4/Level 5"), 2u);
}

TEST(SampleCardImage, ContentAndTimeStampsCopyBack) {
  std::string out = support::tempPath("copy");
  fs::remove_all(out);
  fs::create_directories(out);
  int status = -1;
  run("mcopy -s -n -i '" + kImage + "' ::/ '" + out + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  run("diff -r '" + kDir + "/files' '" + out + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << "the card holds other bytes than the generator wrote";
  fs::remove_all(out);

  // mdir shows the time stamp of the manifest (to the minute) for a file.
  for (const Entry& e : manifest()) {
    if (e.path != "Welcome.txt") continue;
    std::time_t t = std::time_t(e.stamp);
    std::tm tm = *std::gmtime(&t);
    char date[40], clock[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    std::snprintf(clock, sizeof clock, " %d:%02d ", tm.tm_hour, tm.tm_min);
    std::string listing = run("mdir -i '" + kImage + "' ::/Welcome.txt");
    size_t at = listing.find(date);
    ASSERT_NE(at, std::string::npos) << listing << " wanted " << date;
    EXPECT_EQ(listing.find(clock, at), listing.find_first_not_of(' ', at + 10) - 1)
        << listing << " wanted " << clock;
  }
}

TEST(SampleCardImage, GeneratorIsReproducible) {
  // Two runs give the same bytes: card image, EEPROM and flash.
  const std::string a = support::tempPath("a");
  const std::string b = support::tempPath("b");
  int status = -1;
  run("'" + std::string(SAMPLECARD_GENERATOR) + "' '" + a + "' 40 >/dev/null && '" +
          SAMPLECARD_GENERATOR + "' '" + b + "' 40 >/dev/null",
      &status);
  ASSERT_EQ(status, 0);
  for (const char* name : {"card.img", "eeprom.bin", "flash.bin", "manifest.txt"}) {
    run("cmp -s '" + a + "/" + name + "' '" + b + "/" + name + "'", &status);
    EXPECT_EQ(status, 0) << name << " differs between two runs";
  }
  fs::remove_all(a);
  fs::remove_all(b);
}
