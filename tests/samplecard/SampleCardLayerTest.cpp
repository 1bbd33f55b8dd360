// The sample card as the program sees it, through the simulator's card layer: every folder
// lists the manifest's entries in its order, every file reads back whole, and the read-only
// attribute and the time stamps are there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "tests/samplecard/SampleManifest.h"
#include "tests/support/HostFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kDir = SAMPLECARD_DIR;

using Entry = SampleEntry;
std::vector<Entry> manifest() { return sampleManifest(kDir); }

// Gives the keys used in the folder map: "Pictures/a.bmp" yields "/Pictures", while a top-level
// entry yields "", the root's key, without a slash.
std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : '/' + path.substr(0, slash);
}

std::string hostFile(const std::string& path) {
  const support::Bytes bytes = support::readHostFile(kDir + "/files/" + path);
  return std::string(bytes.begin(), bytes.end());
}

class SampleCardLayer : public testing::Test {
 protected:
  // The image goes in before the file system object is built and asked for its card type. Working
  // on a copy keeps the build's own image out of the tests' reach.
  void SetUp() override {
    image_ = support::tempPath("card.img");
    fs::copy_file(kDir + "/card.img", image_, fs::copy_options::overwrite_existing);
    std::string error;
    ASSERT_TRUE(HostCard::insertImage(image_, &error)) << error;
    card_ = new SDFileSystem(P0_9, P0_8, P0_6, P0_7, "sd", NC, SDFileSystem::SWITCH_NONE, 25000000);
    sdFs = card_;
    ASSERT_NE(sdFs->card_type(), SDFileSystem::CARD_UNKNOWN);
  }
  // Runs even when an assertion stops SetUp early; card_ is then still null and deleting it does
  // nothing. The global is cleared first so that it never points at a deleted object.
  void TearDown() override {
    sdFs = nullptr;
    delete card_;
    HostCard::remove();
    fs::remove(image_);
  }
  std::string image_;
  SDFileSystem* card_ = nullptr;
};

}  // namespace

TEST_F(SampleCardLayer, EveryFolderListsTheManifestInOrder) {
  std::map<std::string, std::vector<std::string>> expected;
  // Creates the root's list even if no entry sits at the top level.
  expected[""];
  for (const Entry& e : manifest()) {
    std::string name =
        e.path.substr(e.path.rfind('/') == std::string::npos ? 0 : e.path.rfind('/') + 1);
    expected[parentOf(e.path)].push_back(name);
    // Gives a folder without entries its own empty list, so that it is opened and checked too.
    if (e.folder) expected["/" + e.path];
  }
  for (const auto& [folder, names] : expected) {
    DirHandle* d = sdFs->opendir(folder.c_str());
    ASSERT_NE(d, nullptr) << folder;
    std::vector<std::string> seen;
    while (struct dirent* e = d->readdir()) seen.push_back(e->d_name);
    d->closedir();
    // Comparing whole lists catches missing, extra and reordered names alike.
    EXPECT_EQ(seen, names) << "folder '" << folder << "'";
  }
}

TEST_F(SampleCardLayer, FilesReadBackWithAttributesAndStamps) {
  for (const Entry& e : manifest()) {
    const std::string path = "/" + e.path;
    FILINFO info{};
    ASSERT_EQ(f_stat(path.c_str(), &info), FR_OK) << path;
    EXPECT_EQ((info.fattrib & AM_RDO) != 0, e.readOnly) << path;
    EXPECT_EQ((info.fattrib & AM_DIR) != 0, e.folder) << path;
    if (e.folder) continue;
    // The stamp to FAT's two seconds (the manifest's are even), in the card's local time: UTC.
    std::time_t t = std::time_t(e.stamp);
    std::tm tm = *std::gmtime(&t);
    // FAT counts years from 1980 and tm_year from 1900, hence the 80: 5 March 2024 gives 44 << 9 |
    // 3 << 5 | 5 = 22629.
    EXPECT_EQ(info.fdate, ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday) << path;
    EXPECT_EQ(info.ftime, (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2)) << path;

    const std::string want = hostFile(e.path);
    EXPECT_EQ(info.fsize, want.size()) << path;
    FileHandle* f = sdFs->open(path.c_str(), 0);
    ASSERT_NE(f, nullptr) << path;
    std::string got;
    char buf[4096];
    // Signed, so that a negative result ends the loop like the end of the file does; the
    // comparison below then shows what is missing.
    ssize_t n;
    while ((n = f->read(buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    f->close();
    // A plain truth check keeps a mismatch from printing both files' whole contents.
    EXPECT_TRUE(got == want) << path << ": " << got.size() << " bytes read, " << want.size()
                             << " written";
  }
}
