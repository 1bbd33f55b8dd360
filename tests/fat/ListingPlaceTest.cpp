// Places in a listing (DirHandle::tell and seek): a listing taken back to any place goes on as
// the plain walk does, over entries that span sectors and clusters of a folder grown over many
// clusters; a place from before the card was written, from another folder or from before the
// card was mounted again is refused, and the listing stays where it was. Every place of a
// folder has the same stamp until the card changes.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CardSession.h"
#include "platform/ff.h"

namespace {

// Names of 1 to 12 long-name slots (and 8.3 names alone), so that entries run over sector and
// cluster boundaries at every offset.
std::string nameOf(int i, std::mt19937& rng, unsigned longest) {
  if (i % 7 == 3) return "E" + std::to_string(i) + ".TXT";
  return "Entry " + std::to_string(i) + " " + std::string(rng() % longest, char('a' + i % 26));
}

// Each entry's place before it is read, and the name it then gives; the end's place last.
struct Walk {
  std::vector<DirPosition> places;
  std::vector<std::string> names;
};

Walk walk(const char* folder) {
  Walk w;
  DirHandle* d = sdFs->opendir(folder);
  EXPECT_NE(d, nullptr);
  if (!d) return w;
  for (;;) {
    w.places.push_back(d->tell());
    struct dirent* e = d->readdir();
    if (!e) break;
    w.names.emplace_back(e->d_name);
  }
  d->closedir();
  return w;
}

// The names a new listing gives after going back to `place` (empty when it is refused).
std::vector<std::string> from(const char* folder, const DirPosition& place, bool* taken) {
  std::vector<std::string> names;
  DirHandle* d = sdFs->opendir(folder);
  EXPECT_NE(d, nullptr);
  if (!d) return names;
  *taken = d->seek(place);
  if (*taken) {
    while (struct dirent* e = d->readdir()) names.emplace_back(e->d_name);
  }
  d->closedir();
  return names;
}

struct Layout {
  int fat;
  int sizeMiB;
  int sectorsPerCluster;
  const char* folder;
};

class ListingPlace : public ::testing::TestWithParam<Layout> {};

TEST_P(ListingPlace, EveryPlaceGoesOnAsThePlainWalk) {
  const Layout c = GetParam();
  CardSession card(c.fat, c.sizeMiB, false, c.sectorsPerCluster);
  const bool root = std::string(c.folder) == "/";
  if (!root) {
    ASSERT_EQ(f_mkdir(c.folder), FR_OK);
  }
  const std::string prefix = root ? "/" : std::string(c.folder) + "/";
  std::mt19937 rng(c.fat * 31 + c.sectorsPerCluster);
  // Some deleted on the way, so that the walk skips free slots between entries. The fixed
  // root of FAT16 holds 512 slots.
  for (int i = 0; i < 110; ++i) {
    ASSERT_TRUE(CardSession::put(prefix + nameOf(i, rng, root ? 40 : 140), "x")) << i;
  }
  for (int i = 5; i < 110; i += 9) {
    DirHandle* d = sdFs->opendir(c.folder);
    std::string name;
    for (int k = 0; k <= i / 2; ++k) name = d->readdir()->d_name;
    d->closedir();
    ASSERT_EQ(f_unlink((prefix + name).c_str()), FR_OK);
  }
  card.reload();
  const Walk w = walk(c.folder);
  ASSERT_GT(w.names.size(), 90u);
  for (size_t k = 0; k < w.places.size(); ++k) {
    SCOPED_TRACE("place " + std::to_string(k));
    // One stamp for the whole folder while the card stays as it is: a keeper of many places
    // keeps it once.
    EXPECT_TRUE(w.places[k].stamp == w.places.front().stamp);
    bool taken = false;
    std::vector<std::string> rest = from(c.folder, w.places[k], &taken);
    EXPECT_TRUE(taken);
    EXPECT_EQ(rest, std::vector<std::string>(w.names.begin() + long(k), w.names.end()));
  }
  // A place taken in a listing that went back to a place is as good as the walk's.
  DirHandle* d = sdFs->opendir(c.folder);
  ASSERT_TRUE(d->seek(w.places[40]));
  for (int k = 0; k < 10; ++k) ASSERT_NE(d->readdir(), nullptr);
  const DirPosition later = d->tell();
  d->closedir();
  EXPECT_TRUE(later.stamp == w.places.front().stamp);
  bool taken = false;
  EXPECT_EQ(from(c.folder, later, &taken).front(), w.names[50]);
  EXPECT_TRUE(taken);
}

INSTANTIATE_TEST_SUITE_P(Card, ListingPlace,
                         ::testing::Values(Layout{16, 16, 4, "/Big"}, Layout{32, 40, 1, "/Big"},
                                           Layout{12, 2, 1, "/Big"}, Layout{16, 16, 4, "/"},
                                           Layout{32, 40, 1, "/"}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return "Fat" + std::to_string(info.param.fat) + "_" +
                                  std::to_string(info.param.sectorsPerCluster * 512) +
                                  (std::string(info.param.folder) == "/" ? "_root" : "");
                         });

// A place from before any write to the card is refused, whatever was written where; the
// listing then reads on from where it was (here: its start).
TEST(ListingPlaceRefused, AfterAWriteInAnotherFolderOrACardTakenOut) {
  struct Change {
    const char* what;
    std::function<void(CardSession&)> make;
  };
  const std::vector<Change> changes = {
      {"a file created in the folder",
       [](CardSession&) { EXPECT_TRUE(CardSession::put("/Big/new.txt", "n")); }},
      {"one deleted", [](CardSession&) { EXPECT_EQ(f_unlink("/Big/b.txt"), FR_OK); }},
      {"one renamed", [](CardSession&) { EXPECT_EQ(f_rename("/Big/b.txt", "/Big/z.txt"), FR_OK); }},
      {"one moved out", [](CardSession&) { EXPECT_EQ(f_rename("/Big/b.txt", "/Other/b"), FR_OK); }},
      {"a file written elsewhere",
       [](CardSession&) { EXPECT_TRUE(CardSession::put("/Other/o.txt", "more")); }},
      {"a folder made elsewhere", [](CardSession&) { EXPECT_EQ(f_mkdir("/Other/Sub"), FR_OK); }},
      {"the card out and in again", [](CardSession& card) { card.reload(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    CardSession card(16, 16, false, 4);
    ASSERT_EQ(f_mkdir("/Big"), FR_OK);
    ASSERT_EQ(f_mkdir("/Other"), FR_OK);
    for (const char* name : {"/Big/a.txt", "/Big/b.txt", "/Big/c.txt", "/Other/o.txt"}) {
      ASSERT_TRUE(CardSession::put(name, "x"));
    }
    DirHandle* d = sdFs->opendir("/Big");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->readdir(), nullptr);
    const DirPosition second = d->tell();
    d->closedir();
    // Nothing written: taken; a place of another folder: refused.
    bool taken = false;
    EXPECT_EQ(from("/Big", second, &taken).size(), 2u);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(from("/Other", second, &taken).empty());
    EXPECT_FALSE(taken);

    change.make(card);
    d = sdFs->opendir("/Big");
    ASSERT_NE(d, nullptr);
    // The stamp tells the change too: a keeper of one stamp sees that its places are old.
    EXPECT_FALSE(d->tell().stamp == second.stamp);
    EXPECT_FALSE(d->seek(second));
    struct dirent* e = d->readdir();
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->d_name, "a.txt");
    d->closedir();
  }
}

// A listing that a write overtook gives places that are refused, though it reads on as before.
TEST(ListingPlaceRefused, APlaceOfAListingAWriteOvertook) {
  CardSession card(32, 40, false, 1);
  ASSERT_EQ(f_mkdir("/Big"), FR_OK);
  for (const char* name : {"/Big/a.txt", "/Big/b.txt", "/Big/c.txt"}) {
    ASSERT_TRUE(CardSession::put(name, "x"));
  }
  DirHandle* d = sdFs->opendir("/Big");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->readdir(), nullptr);
  ASSERT_TRUE(CardSession::put("/Big/0.txt", "x"));
  ASSERT_NE(d->readdir(), nullptr);
  const DirPosition third = d->tell();
  d->closedir();
  bool taken = true;
  EXPECT_TRUE(from("/Big", third, &taken).empty());
  EXPECT_FALSE(taken);
}

}  // namespace

// The folder listed last is opened again by its path without a walk, but never once the path
// may lead elsewhere: folders swapped, or a file where the folder was.
TEST(ListingPlaceRefused, TheFolderListedLastIsOpenedAgainOnlyWhileItIsThere) {
  CardSession card(16, 16, false, 4);
  ASSERT_EQ(f_mkdir("/Big"), FR_OK);
  ASSERT_EQ(f_mkdir("/Other"), FR_OK);
  ASSERT_TRUE(CardSession::put("/Big/big.txt", "b"));
  ASSERT_TRUE(CardSession::put("/Other/other.txt", "o"));
  EXPECT_EQ(CardSession::list("/Big"), "big.txt");
  EXPECT_EQ(CardSession::list("/BIG/"), "big.txt");
  ASSERT_EQ(f_rename("/Big", "/Old"), FR_OK);
  ASSERT_EQ(f_rename("/Other", "/Big"), FR_OK);
  EXPECT_EQ(CardSession::list("/Big"), "other.txt");
  ASSERT_EQ(f_rename("/Big", "/Gone"), FR_OK);
  ASSERT_TRUE(CardSession::put("/Big", "now a file"));
  EXPECT_EQ(sdFs->opendir("/Big"), nullptr);
}
