// Damaged cards: the volume is refused with 13, or each operation gives what a user would
// expect of the damage (the data up to it, an error code); never a crash, a hang, or a
// transfer outside the card (the device counts any that is asked for).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/fat/FatCard.h"
#include "platform/fat/MemoryDevice.h"
#include "platform/ff.h"
#include "tests/support/DamagedCard.h"

using support::DamagedCard;

namespace {

std::string listing(FatCard& card, const char* dir) {
  FatDirCursor c;
  FatStat st;
  int r = card.openFolder(dir, &c);
  if (r != FR_OK) return "error " + std::to_string(r);
  std::string names;
  int i = 0;
  for (; i < 70000 && (r = card.readFolder(&c, &st)) == FR_OK; ++i)
    names += (names.empty() ? "" : "|") + st.name;
  if (r != FR_NO_FILE) names += " then error " + std::to_string(r);
  return names;
}

// Everything the application may do to a card, none of which may crash or hang, and what
// each gave: the listings, f_stat, reading the file (result, bytes, how many of them are its
// own from the start, the last read's result), appending, a new file read back, mkdir,
// rename, unlink.
std::string exercise(FatCard& card) {
  std::string out = "root: " + listing(card, "") + "\nfolder: " + listing(card, "/Folder") + "\n";
  FatStat st;
  int r = card.stat("/file.bin", &st);
  out += "stat file: " + std::to_string(r) +
         (r == FR_OK ? " size " + std::to_string(st.size) : "") + "\n";
  r = card.stat("/Folder/inner.txt", &st);
  out += "stat inner: " + std::to_string(r) + "\n";
  FatFile* f;
  r = card.open("/file.bin", 0, &f);
  out += "read file: " + std::to_string(r);
  if (r == FR_OK) {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = f->read(buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    const std::string want = DamagedCard::fileBytes();
    size_t same = 0;
    while (same < got.size() && same < want.size() && got[same] == want[same]) ++same;
    out += ", " + std::to_string(got.size()) + " bytes, " + std::to_string(same) +
           " its own, then " + std::to_string(n);
    (void)card.close(f);  // opened for reading: nothing to write back
  }
  r = card.open("/file.bin", 0x201, &f);
  out += "\nappend: " + std::to_string(r);
  if (r == FR_OK) {
    f->seek(0, 2);
    out += ", write " + std::to_string(f->write("more", 4));
    out += ", close " + std::to_string(card.close(f));
  }
  r = card.open("/new.txt", 0x602, &f);
  out += "\nnew file: " + std::to_string(r);
  const std::string fresh(20000, 'n');
  if (r == FR_OK) {
    out += ", write " + std::to_string(f->write(fresh.data(), fresh.size()));
    out += ", close " + std::to_string(card.close(f));
    std::string got;
    if (card.open("/new.txt", 0, &f) == FR_OK) {
      char buf[4096];
      ssize_t n;
      while ((n = f->read(buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
      (void)card.close(f);  // opened for reading: nothing to write back
    }
    out += got == fresh ? ", reads back"
                        : ", reads back " + std::to_string(got.size()) + " bytes wrong";
  }
  out += "\nmkdir: " + std::to_string(card.mkdir("/Folder/Sub"));
  out += "\nrename: " + std::to_string(card.rename("/Folder", "/Renamed"));
  out += "\nunlink: " + std::to_string(card.unlink("/file.bin"));
  return out;
}

TEST(BadInput, RefusedVolumes) {
  for (int fat : {12, 16, 32}) {
    const std::vector<uint8_t> good = DamagedCard::card(fat);
    for (const DamagedCard::Damage& d : DamagedCard::refusing(fat)) {
      SCOPED_TRACE(std::to_string(fat) + ": " + d.what);
      std::vector<uint8_t> b = good;
      d.apply(b, fat);
      MemoryDevice dev(b);
      FatCard card;
      int r = card.mount(&dev);
      EXPECT_TRUE(r == FR_NO_FILESYSTEM || r == FR_DISK_ERR) << r;
      FatStat st;
      EXPECT_EQ(card.stat("/file.bin", &st), FR_NO_FILESYSTEM);
      EXPECT_EQ(dev.outsideTransfers(), 0u);
    }
  }
}

TEST(BadInput, DamagedChainsAndEntries) {
  for (int fat : {12, 16, 32}) {
    const std::vector<uint8_t> good = DamagedCard::card(fat);
    const std::string cb = std::to_string(DamagedCard::geometry(good).clusterBytes);
    const std::string broken = "0, " + cb + " bytes, " + cb + " its own, then -1";
    const std::vector<std::pair<std::string, std::string>> folderBroken = {
        {"folder", "error 2"}, {"stat inner", "2"}, {"mkdir", "2"}};
    // What exercise() gives where it differs from the undamaged card's, by damage.
    const std::map<std::string, std::vector<std::pair<std::string, std::string>>> differs = {
        {"file chain loops",
         {{"read file", "0, 5000 bytes, " +
                            std::to_string(2 * DamagedCard::geometry(good).clusterBytes) +
                            " its own, then 0"}}},
        {"file chain points past the volume",
         {{"read file", broken}, {"append", "0, write -1, close 0"}}},
        {"file chain ends early", {{"read file", broken}, {"append", "0, write -1, close 0"}}},
        {"file chain runs into a free cluster",
         {{"read file", broken}, {"append", "0, write -1, close 0"}}},
        {"file size 4 GiB",
         {{"stat file", "0 size 4294967295"},
          {"read file", "0, 5120 bytes, 5000 its own, then -1"},
          {"append", "0, write 0, close 0"}}},
        {"file at cluster 1", {{"read file", "2"}, {"append", "2"}}},
        {"file past the end", {{"read file", "2"}, {"append", "2"}}},
        {"folder at cluster 0", folderBroken},
        {"folder at cluster 1", folderBroken},
        {"folder past the end", folderBroken},
        {"folder is its own child", {{"folder", "SELF|inner.txt"}}},
        {"long-name slots garbled", {{"root", "FOLDER|file.bin"}}},
    };
    for (const DamagedCard::Damage& c : DamagedCard::mounting()) {
      SCOPED_TRACE(std::to_string(fat) + ": " + c.what);
      std::vector<uint8_t> b = good;
      c.apply(b, fat);
      MemoryDevice dev(b);
      FatCard card;
      ASSERT_EQ(card.mount(&dev), FR_OK);
      std::string want;
      for (const char* line :
           {"root: Folder|file.bin", "folder: inner.txt", "stat file: 0 size 5000", "stat inner: 0",
            "read file: 0, 5000 bytes, 5000 its own, then 0", "append: 0, write 4, close 0",
            "new file: 0, write 20000, close 0, reads back", "mkdir: 0", "rename: 0",
            "unlink: 0"}) {
        std::string l = line;
        std::string key = l.substr(0, l.find(':'));
        if (const auto it = differs.find(c.what); it != differs.end()) {
          for (const auto& [k, v] : it->second) {
            if (k == key) l = k + ": " + v;
          }
        }
        want += (want.empty() ? "" : "\n") + l;
      }
      EXPECT_EQ(exercise(card), want);
      card.unmount();
      EXPECT_EQ(dev.outsideTransfers(), 0u);
    }
  }
}

TEST(BadInput, ReadsStopAtABrokenChain) {
  std::vector<uint8_t> b = DamagedCard::card(16);
  const uint32_t c = DamagedCard::firstCluster(b, DamagedCard::rootSlot(b, "FILE"));
  DamagedCard::setFat(b, 16, c, 0xFFFF);  // one cluster of a three-cluster file
  MemoryDevice dev(b);
  FatCard card;
  ASSERT_EQ(card.mount(&dev), FR_OK);
  FatFile* f;
  ASSERT_EQ(card.open("/file.bin", 0, &f), FR_OK);
  std::vector<char> buf(5000);
  ssize_t n = f->read(buf.data(), buf.size());
  EXPECT_EQ(n, 1024);  // the data the chain holds, then an error
  EXPECT_EQ(f->read(buf.data(), buf.size()), -1);
  (void)card.close(f);  // opened for reading: nothing to write back
}

}  // namespace
