// The result codes users see, and the rules of names, case and time stamps.
#include <gtest/gtest.h>

#include "CardSession.h"
#include "platform/fat/FatName.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "platform/host/fat/CardSlot.h"

#include <cctype>
#include <set>

namespace {

// Checks what callers see when an operation is refused or a name is unusual. Each test of the
// fixture gets a fresh card with two nested folders and a file in each, and reaches it through
// CardSession's helpers, the f_* calls and sdFs. mtools changes attributes on the image itself, so
// reload follows each such change. Where fsck runs at the end of a test, it must return 0. Slot
// does without the fixture, as it starts with an empty slot.
class Rules : public ::testing::Test {
 protected:
  // Folders are made before the files in them. A failed assertion here skips the test's body, so
  // the tests can rely on these four paths.
  void SetUp() override {
    card_ = std::make_unique<CardSession>(16, 20, false, 4);
    ASSERT_EQ(f_mkdir("/Games"), FR_OK);
    ASSERT_EQ(f_mkdir("/Games/Arcade"), FR_OK);
    ASSERT_TRUE(CardSession::put("/Games/pong.bin", "pong"));
    ASSERT_TRUE(CardSession::put("/Games/Arcade/Space Invaders.pop", "pop"));
  }
  std::unique_ptr<CardSession> card_;
};

TEST_F(Rules, ResultCodes) {
  struct Case {
    const char* what;
    int got;
    int want;
  };
  ASSERT_TRUE(CardSession::put("/locked.txt", "x"));
  card_->image().mtools("mattrib +r ::/locked.txt");
  card_->reload();
  FILINFO info{};
  Case cases[] = {
      {"stat root", f_stat("", &info), FR_INVALID_NAME},
      {"stat /", f_stat("/", &info), FR_INVALID_NAME},
      {"stat missing", f_stat("/Games/none.txt", &info), FR_NO_FILE},
      {"stat missing folder", f_stat("/None/x.txt", &info), FR_NO_PATH},
      {"stat through a file", f_stat("/Games/pong.bin/x", &info), FR_NO_PATH},
      {"stat other case", f_stat("/GAMES/ARCADE/space invaders.POP", &info), FR_OK},
      {"stat backslashes", f_stat("\\Games\\pong.bin", &info), FR_OK},
      {"unlink root", f_unlink(""), FR_INVALID_NAME},
      {"unlink missing", f_unlink("/nothing"), FR_NO_FILE},
      {"unlink full folder", f_unlink("/Games/Arcade"), FR_DENIED},
      {"unlink read-only", f_unlink("/locked.txt"), FR_DENIED},
      {"mkdir existing", f_mkdir("/Games"), FR_EXIST},
      {"mkdir existing file", f_mkdir("/Games/PONG.BIN"), FR_EXIST},
      {"mkdir root", f_mkdir(""), FR_EXIST},
      {"mkdir missing parent", f_mkdir("/No/Where"), FR_NO_PATH},
      {"rename onto existing", f_rename("/Games/pong.bin", "/locked.txt"), FR_EXIST},
      {"rename to itself", f_rename("/Games/pong.bin", "/Games/pong.bin"), FR_EXIST},
      {"rename missing", f_rename("/Games/none", "/Games/other"), FR_NO_FILE},
      {"rename into missing folder", f_rename("/Games/pong.bin", "/No/pong.bin"), FR_NO_PATH},
      {"move folder into itself", f_rename("/Games", "/Games/Games"), FR_DENIED},
      {"move folder below itself", f_rename("/Games", "/Games/Arcade/Games"), FR_DENIED},
      {"rename root", f_rename("", "/x"), FR_INVALID_NAME},
      {"rename read-only", f_rename("/locked.txt", "/still locked.txt"), FR_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Folders are listed in place after the refused moves.
  EXPECT_EQ(CardSession::list("/Games"), "Arcade|pong.bin");
  EXPECT_EQ(CardSession::list("/Games/Arcade"), "Space Invaders.pop");
  int rc;
  std::string out = card_->image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
}

// Attributes and times set as given, on files and folders, judged by mtools; a file open for
// writing keeps its own (its close writes them back).
TEST_F(Rules, AttributesAndTimesAreSetAsGiven) {
  FILINFO stamp{};
  stamp.fdate = uint16_t((2021 - 1980) << 9 | 3 << 5 | 4);  // 2021-03-04
  stamp.ftime = uint16_t(5 << 11 | 6 << 5 | 8 / 2);         // 05:06:08
  EXPECT_EQ(f_chmod("/Games/pong.bin", AM_RDO | AM_HID | AM_DIR, AM_RDO | AM_HID | AM_DIR), FR_OK);
  EXPECT_EQ(f_utime("/Games/pong.bin", &stamp), FR_OK);
  EXPECT_EQ(f_chmod("/Games/Arcade", AM_SYS, AM_SYS | AM_ARC), FR_OK);
  EXPECT_EQ(f_utime("/Games/Arcade", &stamp), FR_OK);
  EXPECT_EQ(f_chmod("/Games/none", AM_RDO, AM_RDO), FR_NO_FILE);
  EXPECT_EQ(f_utime("", &stamp), FR_INVALID_NAME);
  FileHandle* open = sdFs->open("/Games/Arcade/Space Invaders.pop", 0x201);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(f_chmod("/Games/Arcade/Space Invaders.pop", AM_RDO, AM_RDO), FR_LOCKED);
  EXPECT_EQ(f_utime("/Games/Arcade/Space Invaders.pop", &stamp), FR_LOCKED);
  EXPECT_EQ(open->close(), 0);
  FILINFO info{};
  ASSERT_EQ(f_stat("/Games/pong.bin", &info), FR_OK);
  EXPECT_EQ(info.fattrib & (AM_RDO | AM_HID | AM_DIR), AM_RDO | AM_HID);  // never a folder
  EXPECT_EQ(f_unlink("/Games/pong.bin"), FR_DENIED);
  card_->reload();
  const std::string attributes = card_->image().mtools("mattrib -/ ::/Games");
  EXPECT_NE(attributes.find("  A   HR     ::/Games/pong.bin"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("     S       ::/Games/Arcade\n"), std::string::npos) << attributes;
  const std::string listing = card_->image().mtools("mdir -a ::/Games");
  EXPECT_NE(listing.find("pong     bin         4 2021-03-04   5:06"), std::string::npos) << listing;
  EXPECT_NE(listing.find("ARCADE       <DIR>     2021-03-04   5:06"), std::string::npos) << listing;
  int rc;
  std::string out = card_->image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(Rules, InvalidNames) {
  const char* names[] = {"/a\"b",    "/a*b",      "/a:b",   "/a<b", "/a>b",
                         "/a?b",     "/a|b",      "/a\x01", "/.",   "/..",
                         "/Games/.", "/Games/..", "/...",   "/ ",   "/Games/\x7f"};
  FILINFO info{};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(f_mkdir(n), FR_INVALID_NAME);
    EXPECT_EQ(f_stat(n, &info), FR_INVALID_NAME);
    EXPECT_EQ(sdFs->open(n, 0x201), nullptr);
  }
  EXPECT_EQ(f_rename("/Games/pong.bin", "/Games/po?ng"), FR_INVALID_NAME);
  // Characters an 8.3 name cannot hold are fine in a long name.
  EXPECT_TRUE(CardSession::put("/a+b,c;d=e[f]g.txt", "ok"));
  EXPECT_TRUE(
      CardSession::put("/Gr\xc3\xbc\xc3\x9f"
                       "e.txt",
                       "ok"));
  EXPECT_EQ(CardSession::get("/GR\xc3\x9c\xc3\x9f"
                             "E.TXT"),
            "ok");
  // Paths of any length.
  std::string deep;
  for (int i = 0; i < 12; ++i) {
    deep += "/A folder with a rather long name " + std::to_string(i);
    ASSERT_EQ(f_mkdir(deep.c_str()), FR_OK) << deep.size();
  }
  EXPECT_TRUE(CardSession::put(deep + "/file.txt", "deep"));
  EXPECT_EQ(CardSession::get(deep + "/file.txt"), "deep");
  int rc;
  std::string out = card_->image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(Rules, ShortNamesCaseAndStamps) {
  struct Case {
    const char* name;
    const char* shortName;  // as FILINFO shows it
    const char* mdirShort;  // as mdir shows the 8.3 slot ("NAME    EXT", case bits applied)
    bool longEntry;
  };
  // A long entry is needed when upper and lower case mix within the name or within the extension:
  // Readme2.txt needs one, NOTES.txt does not, as each part has its own case bit. Names that do
  // not fit 8.3 lose spaces and extra dots and get a tail: "A Long File Name.text" keeps ALONGF,
  // then ~1, then TEX.
  Case cases[] = {
      {"A Long File Name.text", "ALONGF~1.TEX", "ALONGF~1 TEX", true},
      {"readme.txt", "readme.txt", "readme   txt", false},
      {"NOTES.txt", "NOTES.txt", "NOTES    txt", false},
      {"Readme2.txt", "README2.TXT", "README2  TXT", true},
      {"UPPER.TXT", "UPPER.TXT", "UPPER    TXT", false},
      {"noext", "noext", "noext       ", false},
      {"two.dots.txt", "TWODOT~1.TXT", "TWODOT~1 TXT", true},
      {".hidden", "HIDDEN~1", "HIDDEN~1    ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CardSession::put(std::string("/") + c.name, "x"));
    FILINFO info{};
    ASSERT_EQ(f_stat((std::string("/") + c.name).c_str(), &info), FR_OK);
    EXPECT_STREQ(info.fname, c.shortName);
    EXPECT_EQ(info.fattrib, AM_ARC);
    // 2026-03-14 15:09:26
    EXPECT_EQ(info.fdate, ((2026 - 1980) << 9) | (3 << 5) | 14);
    // Seconds are kept in steps of two, so 26 is stored as 13.
    EXPECT_EQ(info.ftime, (15 << 11) | (9 << 5) | 13);
  }
  // The 8.3 slots on the card, and which names have a long-name entry, as mdir sees them.
  std::string dir = card_->image().mtools("mdir -a ::/");
  for (const Case& c : cases) {
    size_t at = dir.find(c.mdirShort);
    ASSERT_NE(at, std::string::npos) << c.name << "\n" << dir;
    std::string line = dir.substr(at, dir.find('\n', at) - at);
    // The search starts at column 40, behind the 8.3 name, size and date; from column 0 noext
    // would be found in its own 8.3 slot and pass for a long name.
    EXPECT_EQ(line.size() > 40 && line.find(c.name, 40) != std::string::npos, c.longEntry) << line;
  }
  // The name keeps the case it was created with.
  ASSERT_TRUE(CardSession::put("/README.TXT", "again"));
  EXPECT_EQ(CardSession::list("").find("README.TXT"), std::string::npos);
  EXPECT_EQ(CardSession::get("/readme.txt"), "again");
  // Numeric tails: sequential first, then made from a hash; all distinct.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(CardSession::put("/Same basis " + std::to_string(i) + ".dat", "x"));
  }
  FILINFO info{};
  ASSERT_EQ(f_stat("/Same basis 0.dat", &info), FR_OK);
  EXPECT_STREQ(info.fname, "SAMEBA~1.DAT");
  ASSERT_EQ(f_stat("/Same basis 4.dat", &info), FR_OK);
  EXPECT_STREQ(info.fname, "SAMEBA~5.DAT");
  ASSERT_EQ(f_stat("/Same basis 5.dat", &info), FR_OK);
  // The sixth name takes the hashed form, so only the three letters kept and the place of the
  // tilde are checked.
  EXPECT_EQ(std::string(info.fname).substr(0, 3), "SAM");
  EXPECT_EQ(std::string(info.fname).find('~'), 3u);
  // A folder has the directory attribute alone; a moved file keeps attributes and stamp.
  ASSERT_EQ(f_stat("/Games", &info), FR_OK);
  EXPECT_EQ(info.fattrib, AM_DIR);
  card_->image().mtools("mattrib +h ::/UPPER.TXT");
  card_->reload();
  FILINFO before{}, after{};
  ASSERT_EQ(f_stat("/UPPER.TXT", &before), FR_OK);
  ASSERT_EQ(f_rename("/UPPER.TXT", "/Games/Moved Upper.txt"), FR_OK);
  ASSERT_EQ(f_stat("/Games/Moved Upper.txt", &after), FR_OK);
  EXPECT_EQ(after.fattrib, before.fattrib);
  EXPECT_EQ(after.fdate, before.fdate);
  EXPECT_EQ(after.ftime, before.ftime);
  EXPECT_EQ(after.fsize, before.fsize);
  int rc;
  std::string out = card_->image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
}

// A rename to a name that differs from the entry's own in case only (or that is its 8.3 name)
// finds the entry itself as the target: the entry takes the new spelling, and no second
// entry is left behind. The same spelling is refused as before.
TEST_F(Rules, RenameChangingCaseOnly) {
  ASSERT_EQ(f_mkdir("/Case"), FR_OK);
  struct Case {
    const char* from;
    const char* to;
    const char* mdirShort;  // the 8.3 slot afterwards, as mdir shows it
    bool longEntry;         // whether the new spelling needs a long-name entry
  };
  Case cases[] = {
      {"Rename me.txt", "Rename me.TXT", "RENAME~2 TXT", true},  // ~1 is the old entry's
      {"readme.txt", "README.TXT", "README   TXT", false},
      {"NOTES.TXT", "Notes.txt", "NOTES    TXT", true},
      {"Mixed.Txt", "mixed.txt", "mixed    txt", false},
      {"A long name.dat", "ALONGN~1.DAT", "ALONGN~1 DAT", false},  // its own 8.3 name
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CardSession::put(std::string("/Case/") + c.from, c.from)) << c.from;
  }
  ASSERT_EQ(f_mkdir("/Case/Saves"), FR_OK);
  ASSERT_TRUE(CardSession::put("/Case/Saves/slot1.sav", "slot one"));
  for (const Case& c : cases) {
    EXPECT_EQ(
        f_rename((std::string("/Case/") + c.from).c_str(), (std::string("/Case/") + c.to).c_str()),
        FR_OK)
        << c.from;
  }
  EXPECT_EQ(f_rename("/Case/Saves", "/case/SAVES"), FR_OK);
  // Each entry once, under its new name (the new entry may take other slots than the old one).
  std::string listed = CardSession::list("/Case") + "|";
  std::multiset<std::string> names;
  for (size_t at = 0, bar; (bar = listed.find('|', at)) != std::string::npos; at = bar + 1) {
    names.insert(listed.substr(at, bar - at));
  }
  EXPECT_EQ(names, (std::multiset<std::string>{"Rename me.TXT", "README.TXT", "Notes.txt",
                                               "mixed.txt", "ALONGN~1.DAT", "SAVES"}))
      << listed;
  for (const Case& c : cases)
    EXPECT_EQ(CardSession::get(std::string("/Case/") + c.to), c.from) << c.to;
  EXPECT_EQ(CardSession::get("/Case/SAVES/slot1.sav"), "slot one");

  // The same spelling, the entry's own or the source path's, is a name that exists: nothing
  // is written.
  ASSERT_TRUE(CardSession::put("/Case/Kept name.txt", "kept"));
  BlockDevice& dev = CardSlot::instance().device();
  const uint64_t writes = dev.writesDone();
  EXPECT_EQ(f_rename("/Case/Kept name.txt", "/Case/Kept name.txt"), FR_EXIST);
  EXPECT_EQ(f_rename("/Case/KEPTNA~1.TXT", "/Case/KEPTNA~1.TXT"), FR_EXIST);
  EXPECT_EQ(f_rename("/Case/kept NAME.txt", "/Case/Kept name.txt"), FR_EXIST);
  EXPECT_EQ(dev.writesDone(), writes);
  // Another entry of the name is still refused, whatever the case.
  EXPECT_EQ(f_rename("/Case/README.TXT", "/Case/notes.TXT"), FR_EXIST);

  // mtools sees each entry once, under its new spelling, and fsck.fat finds the card clean.
  std::string dir = card_->image().mtools("mdir -a ::/Case");
  auto lower = [](std::string t) {
    for (auto& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return t;
  };
  const std::string low = lower(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    size_t at = dir.find(c.mdirShort);
    ASSERT_NE(at, std::string::npos) << dir;
    EXPECT_EQ(low.find(lower(c.mdirShort), low.find(lower(c.mdirShort)) + 1), std::string::npos)
        << dir;
    std::string line = dir.substr(at, dir.find('\n', at) - at);
    EXPECT_EQ(line.size() > 40 && line.find(c.to, 40) != std::string::npos, c.longEntry) << line;
    EXPECT_EQ(dir.find(c.from), std::string::npos) << dir;
  }
  EXPECT_EQ(dir.find("A long name.dat"), std::string::npos) << dir;
  EXPECT_NE(dir.find("SAVES        <DIR>"), std::string::npos) << dir;
  EXPECT_EQ(dir.find("Saves"), std::string::npos) << dir;
  EXPECT_NE(dir.find(" 9 files"), std::string::npos) << dir;  // with "." and ".."
  int rc;
  std::string out = card_->image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
}

TEST_F(Rules, HandlesSeekAndModes) {
  ASSERT_TRUE(CardSession::put("/data.bin", "0123456789"));
  FileHandle* f = sdFs->open("/data.bin", 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->flen(), 10);
  EXPECT_EQ(f->write("x", 1), -1);  // read only
  EXPECT_EQ(f->lseek(-1, 0), -1);   // before the start: refused, position kept
  // Origin 2 counts from the end: 10 - 4 = 6, so the read of 8 gets only the four bytes left.
  // Origin 1 counts from the position, by then 10, so -2 gives 8.
  EXPECT_EQ(f->lseek(-4, 2), 6);
  char buf[8] = {};
  EXPECT_EQ(f->read(buf, 8), 4);
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(f->read(buf, 8), 0);
  EXPECT_EQ(f->lseek(-2, 1), 8);
  EXPECT_EQ(f->lseek(100, 0), 10);  // read only: no further than the end
  EXPECT_EQ(f->lseek(0, 7), -1);
  f->close();
  // Writing past the end fills the gap with zeros.
  f = sdFs->open("/data.bin", 0x201);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->read(buf, 1), -1);  // write only
  EXPECT_EQ(f->lseek(2000, 0), 2000);
  EXPECT_EQ(f->write("end", 3), 3);
  EXPECT_EQ(f->flen(), 2003);
  f->close();
  // The gap runs from byte 10 to byte 1999, which is 1990 zeros; with the three bytes of "end"
  // that makes 2003. Opening with 0x201 kept the old ten digits.
  std::string want = "0123456789" + std::string(1990, '\0') + "end";
  EXPECT_TRUE(CardSession::get("/data.bin") == want);
  // A folder is no file; a missing file is not created without the create flag.
  EXPECT_EQ(sdFs->open("/Games", 0), nullptr);
  EXPECT_EQ(sdFs->open("/missing.txt", 0), nullptr);
  EXPECT_EQ(sdFs->open("/Games/none/x.txt", 0x201), nullptr);
  EXPECT_EQ(sdFs->opendir("/data.bin"), nullptr);
  EXPECT_EQ(sdFs->opendir("/Nowhere"), nullptr);
  // A file open for writing is not deleted, moved or opened for writing again under it.
  f = sdFs->open("/data.bin", 0x201);
  ASSERT_NE(f, nullptr);
  // f stays open for these checks: a writer blocks unlink, rename and a second writer, but not a
  // reader. Once both handles are closed the unlink goes through.
  EXPECT_EQ(f_unlink("/data.bin"), FR_LOCKED);
  EXPECT_EQ(f_rename("/data.bin", "/other.bin"), FR_LOCKED);
  EXPECT_EQ(sdFs->open("/data.bin", 0x602), nullptr);
  FileHandle* r = sdFs->open("/data.bin", 0);
  EXPECT_NE(r, nullptr);
  r->close();
  f->close();
  EXPECT_EQ(f_unlink("/data.bin"), FR_OK);
  // A read-only file is not opened for writing.
  ASSERT_TRUE(CardSession::put("/ro.txt", "x"));
  card_->image().mtools("mattrib +r ::/ro.txt");
  card_->reload();
  EXPECT_EQ(sdFs->open("/ro.txt", 0x201), nullptr);
  EXPECT_EQ(CardSession::get("/ro.txt"), "x");
}

TEST(Slot, NoCardAndBlankCard) {
  SDFileSystem fs(P0_9, P0_8, P0_6, P0_7, "sd");
  sdFs = &fs;
  HostCard::remove();
  EXPECT_EQ(fs.card_type(), 4);
  EXPECT_EQ(sdFs->opendir(""), nullptr);
  std::string error;
  // A failed insert fills in error and leaves the slot empty, so the type stays 4.
  EXPECT_FALSE(HostCard::insertImage("/nonexistent/card.img", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(fs.card_type(), 4);
  // An image without a FAT volume initialises, and every operation gives 13.
  CardImage blank(16, 20, false);
  // notrunc overwrites the first 64 sectors, 32768 bytes, in place and keeps the image's size, so
  // the card still gets a type but has no boot sector to mount.
  CardImage::shell("dd if=/dev/zero of=" + CardImage::quote(blank.path()) +
                       " bs=512 count=64 conv=notrunc status=none",
                   nullptr);
  ASSERT_TRUE(HostCard::insertImage(blank.path(), &error)) << error;
  EXPECT_EQ(fs.card_type(), 2);
  FILINFO info{};
  EXPECT_EQ(f_stat("/x", &info), FR_NO_FILESYSTEM);
  EXPECT_EQ(f_mkdir("/x"), FR_NO_FILESYSTEM);
  EXPECT_EQ(f_unlink("/x"), FR_NO_FILESYSTEM);
  EXPECT_EQ(f_rename("/x", "/y"), FR_NO_FILESYSTEM);
  EXPECT_EQ(sdFs->open("/x", 0x602), nullptr);
  EXPECT_EQ(sdFs->opendir(""), nullptr);
  // The card goes out before blank is destroyed, and sdFs is cleared before fs is.
  HostCard::remove();
  sdFs = nullptr;
}

}  // namespace

namespace {

TEST_F(Rules, NinetyNineTakenTailsGiveDenied) {
  // Every 8.3 name that "Same basis.dat" could get is taken already.
  std::u16string name = u"Same basis.dat";
  uint8_t basis[11], tailed[11], caseBits;
  bool needsLong;
  ASSERT_FALSE(FatName::toShort(name, basis, &caseBits, &needsLong));
  std::set<std::string> taken;
  for (int n = 1; n < 100; ++n) {
    FatName::withTail(basis, name, n, tailed);
    std::string s = FatName::shortText(tailed, 0);
    taken.insert(s);
    ASSERT_TRUE(CardSession::put("/Games/" + s, "")) << s;
  }
  // A repeated name would only have rewritten an existing file, so the count shows that the 99
  // tails are all different and all taken.
  EXPECT_EQ(taken.size(), 99u);
  FileHandle* f = sdFs->open("/Games/Same basis.dat", 0x201);
  EXPECT_EQ(f, nullptr);
  // open can only give null; mkdir and rename show the code. pong.bin exists, so the rename is
  // refused because of its new name.
  EXPECT_EQ(f_mkdir("/Games/Same basis.dat"), FR_DENIED);
  EXPECT_EQ(f_rename("/Games/pong.bin", "/Games/Same basis.dat"), FR_DENIED);
  // One tail given back is used.
  ASSERT_EQ(f_unlink(("/Games/" + *taken.begin()).c_str()), FR_OK);
  EXPECT_EQ(f_mkdir("/Games/Same basis.dat"), FR_OK);
  int rc;
  std::string out = card_->image().fsck(&rc);
  EXPECT_EQ(rc, 0) << out;
}

}  // namespace
