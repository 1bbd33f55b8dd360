// Cards made and filled by dosfstools and mtools read back exactly through SDFileSystem and
// the f_* calls: names, order, sizes, contents, attributes, 8.3 names and dates.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "tests/support/CardImage.h"

using support::CardImage;

namespace {

// One card shape for the test: both fields go to CardImage when it makes the image, and both
// appear in the name of the test case.
struct Layout {
  int fat;
  bool partitioned;
};

// std::mt19937 gives the same sequence for the same seed everywhere, so the test can call this
// again with the same arguments, as with bytes(3000, 5), and get the expected content back.
std::string bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// Keeps the order and any duplicates that readdir gives. A folder that does not open yields a
// marker, so it cannot pass for an empty one.
std::vector<std::string> listing(const char* path) {
  std::vector<std::string> names;
  DirHandle* d = sdFs->opendir(path);
  if (!d) return {"<no folder>"};
  while (struct dirent* e = d->readdir()) names.push_back(e->d_name);
  d->closedir();
  return names;
}

std::string readAll(const std::string& path) {
  FileHandle* f = sdFs->open(path.c_str(), 0);
  if (!f) return "<cannot open>";
  std::string out;
  char buf[700];  // not a multiple of the sector size
  // Signed, because a failing read returns -1. That ends the loop as the end of the file does, and
  // the short text then fails the caller's comparison.
  ssize_t n;
  while ((n = f->read(buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  f->close();
  return out;
}

// mdir's view of a folder: for each long (else short) name the 8.3 text (case applied),
// and the date and time as "YYYY-MM-DD HH:MM".
struct MdirLine {
  std::string shortName;
  std::string stamp;
};

std::map<std::string, MdirLine> mdir(const CardImage& img, const std::string& folder) {
  std::map<std::string, MdirLine> out;
  std::istringstream in(img.mtools("mdir -a " + CardImage::quote("::" + folder)));
  std::string line;
  while (std::getline(in, line)) {
    // A file line without a long name is exactly 40 characters, as in "pong     bin         4
    // 2021-03-04   5:06", so it is kept; shorter lines, indented ones and the heading go.
    if (line.size() < 40 || line[0] == ' ' || line.rfind("Directory", 0) == 0) continue;
    std::string base = line.substr(0, 8);
    std::string ext = line.substr(9, 3);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    if (base == "." || base == "..") continue;
    std::string sn = ext.empty() ? base : base + "." + ext;
    // From column 12 on come size, date, time and perhaps a long name. A folder has "<DIR>" as its
    // size, so the same three words are read; the long name may hold blanks, hence getline.
    std::istringstream rest(line.substr(12));
    std::string size, date, time;
    rest >> size >> date >> time;
    std::string longName;
    std::getline(rest, longName);
    size_t s = longName.find_first_not_of(' ');
    longName = s == std::string::npos ? "" : longName.substr(s);
    // mdir pads the hour with a blank, so "5:06" becomes "05:06" to match the "%02u" the test
    // prints with.
    if (time.size() == 4) time = "0" + time;
    out[longName.empty() ? sn : longName] = {sn, date + " " + time};
  }
  return out;
}

std::vector<std::string> mdirOrder(const CardImage& img, const std::string& folder) {
  std::vector<std::string> names;
  std::istringstream in(img.mtools("mdir -a -b " + CardImage::quote("::" + folder)));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '/') line.pop_back();
    // "::/Games/Arcade/" has lost its final slash by now and gives "Arcade". Without any slash,
    // npos + 1 is 0 and the whole line is the name.
    size_t slash = line.rfind('/');
    std::string name = line.substr(slash + 1);
    if (name == "." || name == ".." || name.empty()) continue;
    names.push_back(name);
  }
  return names;
}

// The letters must come in the order that mattrib() uses, since the two strings are compared
// whole. The directory bit adds no letter.
std::string attrLetters(uint8_t a) {
  std::string s;
  if (a & AM_ARC) s += 'A';
  if (a & AM_SYS) s += 'S';
  if (a & AM_HID) s += 'H';
  if (a & AM_RDO) s += 'R';
  return s;
}

// Whatever stands before "::" is the flags: "  A   HR     ::/Games/pong.bin" gives "AHR" under
// "pong.bin".
std::map<std::string, std::string> mattrib(const CardImage& img, const std::string& folder) {
  std::map<std::string, std::string> out;
  std::istringstream in(img.mtools("mattrib " + CardImage::quote("::" + folder + "/*")));
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find("::");
    if (at == std::string::npos) continue;
    std::string flags;
    for (size_t i = 0; i < at; ++i) {
      if (line[i] != ' ') flags += line[i];
    }
    std::string letters;
    for (char c : std::string("ASHR")) {
      if (flags.find(c) != std::string::npos) letters += c;
    }
    out[line.substr(line.rfind('/') + 1)] = letters;
  }
  return out;
}

class ReadBack : public ::testing::TestWithParam<Layout> {};

TEST_P(ReadBack, MtoolsCardReadsBackExactly) {
  const Layout l = GetParam();
  CardImage img(l.fat, l.fat == 32 ? 40 : l.fat == 16 ? 20 : 2, l.partitioned, l.fat == 32 ? 1 : 4);
  // Keys are full card paths and values the expected contents. The name of 200 + 1 + 54 = 255
  // characters is the longest that FAT long names allow, and UPPER.TXT covers a file of no bytes.
  std::map<std::string, std::string> files = {
      {"/A Long File Name.text", "a long name\n"},
      {"/readme.txt", "lower-case 8.3 name\n"},
      {"/Mixed.Txt", "mixed case\n"},
      {"/UPPER.TXT", ""},
      {"/Games/Arcade/Space Invaders Deluxe Edition.pop", bytes(5000, 1)},
      {"/Games/Arcade/PONG.BIN", bytes(2048, 2)},
      {"/Music/a.raw", bytes(1, 3)},
      {"/Games/" + std::string(200, 'n') + "." + std::string(54, 'e'), "longest name"},
      {"/Games/a+b,c;d=e[f]g.txt", "characters an 8.3 name cannot hold"},
  };
  int rc;
  std::string out = img.mtools("mmd ::/Games ::/Games/Arcade ::/Music ::/Empty", &rc);
  ASSERT_EQ(rc, 0) << out;
  // A fragmented file: it fills the gap that a deleted file leaves, then goes on after
  // the file behind the gap.
  std::string fragment = bytes(30000, 4);
  std::string hf = img.hostFile("f1", bytes(3000, 5));
  std::string hg = img.hostFile("g", bytes(5000, 6));
  std::string hh = img.hostFile("h", bytes(3000, 7));
  img.mtools("mcopy " + CardImage::quote(hf) + " ::/first.bin");
  img.mtools("mcopy " + CardImage::quote(hg) + " ::/gap.bin");
  img.mtools("mcopy " + CardImage::quote(hh) + " ::/after.bin");
  img.mtools("mdel ::/gap.bin");
  files["/first.bin"] = bytes(3000, 5);
  files["/after.bin"] = bytes(3000, 7);
  files["/Fragmented File.bin"] = fragment;
  // The map runs in key order, so only "/A Long File Name.text" is copied ahead of "/Fragmented
  // File.bin". A new path sorting between or before them could use up the gap.
  for (const auto& [p, b] : files) {
    if (p == "/first.bin" || p == "/after.bin") continue;
    std::string h = img.hostFile("src", b);
    out = img.mtools("mcopy -o " + CardImage::quote(h) + " " + CardImage::quote("::" + p), &rc);
    ASSERT_EQ(rc, 0) << out;
  }
  img.mtools("mattrib +r ::/readme.txt");
  img.mtools("mattrib +h ::/Mixed.Txt");
  img.mtools("mattrib +s ::/UPPER.TXT");
  // The backslashes keep the shell from splitting the name at its blanks.
  img.mtools("mattrib -a ::/A\\ Long\\ File\\ Name.text");
  img.mtools("mattrib +h ::/Music");

  std::string error;
  ASSERT_TRUE(HostCard::insertImage(img.path(), &error)) << error;
  SDFileSystem fs(P0_9, P0_8, P0_6, P0_7, "sd");
  // The helpers reach the card through this global, which points at a local object and so is
  // cleared before the test returns.
  sdFs = &fs;
  EXPECT_NE(fs.card_type(), 4);

  // The root is "" rather than "/", so that folder + "/" + name matches the keys of files.
  for (std::string folder : {"", "/Games", "/Games/Arcade", "/Music", "/Empty"}) {
    SCOPED_TRACE("folder " + folder);
    EXPECT_EQ(listing(folder.c_str()), mdirOrder(img, folder));
    auto oracle = mdir(img, folder);
    auto attrs = mattrib(img, folder);
    for (const std::string& name : listing(folder.c_str())) {
      SCOPED_TRACE(name);
      std::string full = folder + "/" + name;
      FILINFO info{};
      ASSERT_EQ(f_stat(full.c_str(), &info), FR_OK);
      // A name mdir did not report gets an empty entry from operator[], so the comparison fails
      // instead of crashing.
      EXPECT_EQ(info.fname, oracle[name].shortName);
      char stamp[32];
      // The date packs years since 1980, month and day: 2021-03-04 is 41 << 9 | 3 << 5 | 4.
      // Seconds are left out because mdir shows none.
      snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u", 1980 + (info.fdate >> 9),
               (info.fdate >> 5) & 15, info.fdate & 31, info.ftime >> 11, (info.ftime >> 5) & 63);
      EXPECT_EQ(stamp, oracle[name].stamp);
      std::string letters = attrLetters(info.fattrib);
      EXPECT_EQ(letters, attrs[name]);
      if (info.fattrib & AM_DIR) continue;
      ASSERT_TRUE(files.count(full)) << full;
      EXPECT_EQ(info.fsize, files[full].size());
      EXPECT_EQ(readAll(full), files[full]);
    }
  }
  // The lower-case 8.3 name has no long-name entry: mdir shows it without one.
  EXPECT_NE(img.mtools("mdir -a ::/").find("readme   txt"), std::string::npos);
  sdFs = nullptr;
  HostCard::remove();
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReadBack,
                         ::testing::Values(Layout{12, false}, Layout{16, false}, Layout{32, false},
                                           Layout{12, true}, Layout{16, true}, Layout{32, true}),
                         [](const auto& info) {
                           // Test names must be unique and without blanks or punctuation, for
                           // example "FAT32Partitioned".
                           return "FAT" + std::to_string(info.param.fat) +
                                  (info.param.partitioned ? "Partitioned" : "Bare");
                         });

}  // namespace
