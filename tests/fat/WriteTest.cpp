// Every kind of write through the application's interface, judged by fsck.fat -n, mdir and
// mtype after each step.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "CardSession.h"
#include "platform/ff.h"

namespace {

std::string bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>('a' + rng() % 26);
  return s;
}

class Writes : public ::testing::TestWithParam<int> {
 protected:
  // What the card must hold: files with their bytes, and folders.
  std::map<std::string, std::string> files_;
  std::set<std::string> folders_ = {""};

  void judge(CardSession& card, const std::string& step) {
    SCOPED_TRACE("after " + step);
    int rc;
    std::string out = card.image().fsck(&rc);
    EXPECT_EQ(rc, 0) << out;
    for (const std::string& folder : folders_) {
      std::set<std::string> want;
      for (const auto& [p, b] : files_) {
        if (p.substr(0, p.rfind('/')) == folder) want.insert(p.substr(p.rfind('/') + 1));
      }
      for (const auto& f : folders_) {
        if (!f.empty() && f.substr(0, f.rfind('/')) == folder)
          want.insert(f.substr(f.rfind('/') + 1));
      }
      std::set<std::string> seen;
      std::istringstream in(card.image().mtools("mdir -a -b " + CardImage::quote("::" + folder)));
      std::string line;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '/') line.pop_back();
        std::string name = line.substr(line.rfind('/') + 1);
        if (name != "." && name != ".." && !name.empty()) seen.insert(name);
      }
      EXPECT_EQ(seen, want) << "folder " << folder;
    }
    for (const auto& [p, b] : files_) {
      std::string got = card.image().mtools("mtype " + CardImage::quote("::" + p));
      EXPECT_EQ(got.size(), b.size()) << p;
      EXPECT_TRUE(got == b) << p;
    }
  }
};

TEST_P(Writes, EveryKindOfWriteLeavesASoundVolume) {
  int fat = GetParam();
  CardSession card(fat, fat == 32 ? 40 : fat == 16 ? 20 : 2, false, fat == 32 ? 1 : 2);

  // Create and write.
  ASSERT_TRUE(CardSession::put("/Notes.txt", "hello", 0x201));
  files_["/Notes.txt"] = "hello";
  judge(card, "create");

  // 0x201 keeps the contents and starts at 0; grow past several clusters from the end.
  FileHandle* f = sdFs->open("/Notes.txt", 0x201);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->write("J", 1), 1);
  EXPECT_EQ(f->lseek(0, 2), 5);
  std::string more = bytes(9000, 1);
  EXPECT_EQ(f->write(more.data(), more.size()), 9000);
  EXPECT_EQ(f->flen(), 9005);
  EXPECT_EQ(f->close(), 0);
  files_["/Notes.txt"] = "Jello" + more;
  judge(card, "grow");

  // 0x602 empties it.
  ASSERT_TRUE(CardSession::put("/Notes.txt", "short", 0x602));
  files_["/Notes.txt"] = "short";
  judge(card, "truncate");

  // Folders, and a folder that outgrows its first cluster.
  ASSERT_EQ(f_mkdir("/Saves"), FR_OK);
  ASSERT_EQ(f_mkdir("/Saves/Deep"), FR_OK);
  folders_.insert("/Saves");
  folders_.insert("/Saves/Deep");
  for (int i = 0; i < 40; ++i) {
    std::string p = "/Saves/Save game number " + std::to_string(i) + ".sav";
    ASSERT_TRUE(CardSession::put(p, bytes(100 + i, i)));
    files_[p] = bytes(100 + i, i);
  }
  const std::string longest = "/Saves/" + std::string(251, 'L') + ".txt";  // 255 characters
  ASSERT_TRUE(CardSession::put(longest, "longest"));
  files_[longest] = "longest";
  EXPECT_EQ(sdFs->open(("/Saves/" + std::string(256, 'L')).c_str(), 0x201), nullptr);
  ASSERT_TRUE(CardSession::put("/Saves/Deep/x.bin", bytes(3000, 99)));
  files_["/Saves/Deep/x.bin"] = bytes(3000, 99);
  judge(card, "mkdir and many files");

  // Rename in place, move a file, move a folder with its contents to the root.
  ASSERT_EQ(f_rename("/Notes.txt", "/Notes renamed.txt"), FR_OK);
  files_["/Notes renamed.txt"] = files_["/Notes.txt"];
  files_.erase("/Notes.txt");
  ASSERT_EQ(f_rename("/Notes renamed.txt", "/Saves/Notes.txt"), FR_OK);
  files_["/Saves/Notes.txt"] = files_["/Notes renamed.txt"];
  files_.erase("/Notes renamed.txt");
  ASSERT_EQ(f_rename("/Saves/Deep", "/Deeper"), FR_OK);
  folders_.erase("/Saves/Deep");
  folders_.insert("/Deeper");
  files_["/Deeper/x.bin"] = files_["/Saves/Deep/x.bin"];
  files_.erase("/Saves/Deep/x.bin");
  judge(card, "rename and move");
  // The moved folder's ".." leads back to the root.
  EXPECT_EQ(CardSession::get("/Deeper/x.bin"), files_["/Deeper/x.bin"]);
  ASSERT_TRUE(CardSession::put("/Deeper/y.txt", "y"));
  files_["/Deeper/y.txt"] = "y";

  // Unlink files and an empty folder.
  for (int i = 0; i < 40; i += 3) {
    std::string p = "/Saves/Save game number " + std::to_string(i) + ".sav";
    ASSERT_EQ(f_unlink(p.c_str()), FR_OK);
    files_.erase(p);
  }
  ASSERT_EQ(f_mkdir("/Gone"), FR_OK);
  ASSERT_EQ(f_unlink("/Gone"), FR_OK);
  judge(card, "unlink");
  // Freed entries and clusters are used again.
  ASSERT_TRUE(CardSession::put("/Saves/Reused slot with a long name.txt", bytes(5000, 7)));
  files_["/Saves/Reused slot with a long name.txt"] = bytes(5000, 7);
  judge(card, "reuse");
}

TEST_P(Writes, AFullCardGivesShortWritesAndStaysSound) {
  int fat = GetParam();
  CardSession card(fat, fat == 32 ? 34 : fat == 16 ? 9 : 1, false, fat == 32 ? 1 : 2);
  ASSERT_TRUE(CardSession::put("/keep.txt", "keep me"));
  FileHandle* f = sdFs->open("/fill.bin", 0x602);
  ASSERT_NE(f, nullptr);
  std::string chunk = bytes(7000, 3);
  uint64_t total = 0;
  for (;;) {
    ssize_t n = f->write(chunk.data(), chunk.size());
    ASSERT_GE(n, 0);
    total += static_cast<uint64_t>(n);
    if (n < static_cast<ssize_t>(chunk.size())) break;
  }
  EXPECT_EQ(f->write("x", 1), 0);
  EXPECT_EQ(static_cast<uint64_t>(f->flen()), total);
  EXPECT_EQ(f->close(), 0);
  // A new file can be made while entries are free, but gets no data.
  FileHandle* g = sdFs->open("/empty.txt", 0x201);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->write("abc", 3), 0);
  g->close();
  EXPECT_EQ(f_mkdir("/NoRoom"), FR_DENIED);
  int rc;
  std::string out = card.image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(card.image().mtools("mtype ::/keep.txt"), "keep me");
  FILINFO info{};
  ASSERT_EQ(f_stat("/fill.bin", &info), FR_OK);
  EXPECT_EQ(info.fsize, total);
  std::string all = card.image().mtools("mtype ::/fill.bin");
  EXPECT_EQ(all.size(), total);
  // Space comes back.
  ASSERT_EQ(f_unlink("/fill.bin"), FR_OK);
  out = card.image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_TRUE(CardSession::put("/after.txt", "room again"));
  out = card.image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Fat, Writes, ::testing::Values(12, 16, 32),
                         [](const auto& info) { return "FAT" + std::to_string(info.param); });

}  // namespace

namespace {

TEST(FixedRoot, AFullRootFolderRefusesNewEntries) {
  CardSession card(16, 20, false, 4);
  int made = 0;
  for (;; ++made) {
    char name[24];
    std::snprintf(name, sizeof name, "/F%05d.TXT", made);
    FileHandle* f = sdFs->open(name, 0x201);
    if (!f) break;
    f->close();
    ASSERT_LT(made, 5000);
  }
  EXPECT_EQ(made, 512);  // the root of a FAT16 volume has a fixed number of slots
  EXPECT_EQ(f_mkdir("/More"), FR_DENIED);
  EXPECT_EQ(f_rename("/F00000.TXT", "/A longer name than before.txt"), FR_DENIED);
  ASSERT_EQ(f_unlink("/F00007.TXT"), FR_OK);
  EXPECT_EQ(f_mkdir("/More"), FR_DENIED);  // one free slot; the mixed-case name needs two
  EXPECT_EQ(f_mkdir("/MORE"), FR_OK);
  int rc;
  std::string out = card.image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
}

}  // namespace
