// Entries that other systems left with damaged names, on an image made by mkfs.fat and mtools
// and then patched: what each lists as, that every name handed out leads back to its own entry
// (and to nothing else), that an entry without such a name is never handed out, and that
// reading leaves the card as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "CardSession.h"
#include "platform/fat/FatLayout.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"

namespace {

using namespace FatLayout;
using Image = std::vector<uint8_t>;

Image load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Image(std::istreambuf_iterator<char>(in), {});
}

void save(const std::string& path, const Image& b) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The byte offset of the 8.3 slot named `name` (11 bytes); the names used here are unique
// on the image and appear nowhere in file data.
size_t slotOf(const Image& b, const char* name) {
  for (size_t at = 0; at + kDirEntrySize <= b.size(); at += kDirEntrySize) {
    if (std::memcmp(&b[at], name, kDirNameSize) == 0 && b[at + kDirAttr] != kAttrLongName) {
      return at;
    }
  }
  ADD_FAILURE() << "no slot " << name;
  return 0;
}

// Marks the entry with this 8.3 slot deleted, with the long-name slots in front of it.
void erase(Image& b, size_t at) {
  b[at] = kDirDeleted;
  for (size_t p = at; p >= kDirEntrySize && b[p - kDirEntrySize + kLfnAttr] == kAttrLongName;
       p -= kDirEntrySize) {
    b[p - kDirEntrySize] = kDirDeleted;
  }
}

std::string cardTool(const std::string& image) {
  int rc;
  std::string out = CardImage::shell(
      CardImage::quote(QUERNFOLD_CARD_TOOL) + " ls " + CardImage::quote(image), &rc);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

TEST(Nameless, DamagedNamesListAsTheyLeadBack) {
  CardSession card(16, 16);
  CardImage& img = card.image();
  // Files of distinct sizes, so that a name that led to another entry would show.
  const char* files[] = {"first.txt",
                         "NAME1.BIN",
                         "NAME2.BIN",
                         "NAME3.BIN",
                         "NAME4.BIN",
                         "NAME5.BIN",
                         "NAME6.BIN",
                         "A long name here.txt",
                         "Another long one.txt",
                         "last.txt"};
  std::string copy = "mcopy";
  for (size_t i = 0; i < std::size(files); ++i) {
    copy += ' ' + CardImage::quote(img.hostFile(files[i], std::string(i + 1, 'x')));
  }
  int rc;
  std::string out = img.mtools(copy + " ::/", &rc);
  ASSERT_EQ(rc, 0) << out;
  ASSERT_EQ(img.mtools("mmd ::/Box", &rc), "");
  out =
      img.mtools("mcopy " + CardImage::quote(img.hostFile("NAME7.BIN", "seven")) + " ::/Box/", &rc);
  ASSERT_EQ(rc, 0) << out;

  Image b = load(img.path());
  struct Patch {
    const char* slot;
    const char* becomes;   // 11 bytes
    const char* listedAs;  // "" = not listed
  };
  const Patch patches[] = {
      {"NAME1   BIN", "           ", ""},           // all blanks: no name at all
      {"NAME2   BIN", " AME2   BIN", " AME2.BIN"},  // a blank in front is part of the name
      {"NAME3   BIN", "        BIN", ".BIN"},       // no name part, an extension
      {"NAME4   BIN", "N>ME4   BIN", "N>ME4.BIN"},  // a character FAT forbids in 8.3 names
      {"NAME5   BIN", "NA E5   BIN", "NA E5.BIN"},  // a blank inside: not "NA.BIN"
      {"NAME6   BIN", "NA/E6   BIN", ""},           // a separator: would lead to NA/E6.BIN
  };
  for (const Patch& p : patches) std::memcpy(&b[slotOf(b, p.slot)], p.becomes, kDirNameSize);
  // A long name whose checksum does not match its 8.3 slot lists as the 8.3 name; so does one
  // holding a "/" (it would lead into a folder "Another").
  size_t longOne = slotOf(b, "ALONGN~1TXT");
  b[longOne - kDirEntrySize + kLfnChecksum] ^= 0x55;
  size_t another = slotOf(b, "ANOTHE~1TXT");
  ASSERT_EQ(b[another - kDirEntrySize + kLfnUnit[7]],
            ' ');  // "Another long": unit 7 of the first 13
  b[another - kDirEntrySize + kLfnUnit[7]] = '/';
  std::memcpy(&b[slotOf(b, "NAME7   BIN")], "           ", kDirNameSize);
  save(img.path(), b);

  // The same image without the entries that have no usable name.
  Image without = b;
  erase(without, slotOf(without, "           "));
  erase(without, slotOf(without, "NA/E6   BIN"));
  erase(without, slotOf(without, "           "));  // the one in /Box
  std::string withoutPath = img.dir() + "/without.img";
  save(withoutPath, without);

  int fsckBefore;
  const std::string reportBefore = img.fsck(&fsckBefore);
  EXPECT_NE(fsckBefore, 0);  // fsck.fat does see the damage (and with -n leaves it)

  card.reload();
  const std::string listing = CardSession::list("");
  EXPECT_EQ(listing,
            "first.txt| AME2.BIN|.BIN|N>ME4.BIN|NA E5.BIN|ALONGN~1.TXT|ANOTHE~1.TXT|last.txt|Box");
  // Every name leads back to its own entry: the file with its size, not the folder.
  std::set<std::string> seen;
  const std::pair<const char*, uint32_t> sizes[] = {
      {"first.txt", 1}, {" AME2.BIN", 3},    {".BIN", 4},         {"N>ME4.BIN", 5},
      {"NA E5.BIN", 6}, {"ALONGN~1.TXT", 8}, {"ANOTHE~1.TXT", 9}, {"last.txt", 10}};
  for (const auto& [name, size] : sizes) {
    SCOPED_TRACE(name);
    FILINFO info{};
    ASSERT_EQ(f_stat(('/' + std::string(name)).c_str(), &info), FR_OK);
    EXPECT_EQ(info.fsize, size);
    EXPECT_FALSE(info.fattrib & AM_DIR);
    EXPECT_TRUE(seen.insert(name).second);
  }
  // Such names are found, but no new entry takes one.
  EXPECT_EQ(f_mkdir("/N>ME9"), FR_INVALID_NAME);
  EXPECT_EQ(f_rename("/first.txt", "/fi>st.txt"), FR_INVALID_NAME);
  EXPECT_EQ(CardSession::list("/Box"), "");
  // A folder that lists empty but holds a nameless entry is not given back with its clusters.
  EXPECT_EQ(f_unlink("/Box"), FR_DENIED);
  // The count and the card tool agree with the image without those entries.
  HostCard::remove();
  const std::string toolListing = cardTool(img.path());
  EXPECT_EQ(toolListing, cardTool(withoutPath));
  std::string error;
  ASSERT_TRUE(HostCard::insertImage(withoutPath, &error)) << error;
  EXPECT_EQ(CardSession::list(""), listing);
  HostCard::remove();

  // Nothing was repaired on the way: the same image, the same verdict.
  EXPECT_TRUE(load(img.path()) == b);
  int fsckAfter;
  EXPECT_EQ(img.fsck(&fsckAfter), reportBefore);
  EXPECT_EQ(fsckAfter, fsckBefore);
  card.reload();
}

}  // namespace
