// Random creates, renames, deletes and moves in one folder, with everything the card layer
// remembers (the entry last listed or found, the chain of the folder, the search that prepares
// a creation) warm: after each step the listing is checked against what the folder must hold,
// and now and then against a freshly mounted card, which remembers nothing, and against
// mtools and fsck.fat. A place in the listing taken before a step is refused after it, and one
// taken after it goes on as the listing does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "CardSession.h"
#include "platform/ff.h"

namespace {

std::vector<std::string> split(const std::string& listing) {
  std::vector<std::string> out;
  std::stringstream in(listing);
  std::string name;
  while (std::getline(in, name, '|')) out.push_back(name);
  return out;
}

// mtools' bare listing of a folder, as "a|b|c" in on-card order.
std::string mtoolsList(CardImage& img, const std::string& folder) {
  int rc;
  std::string out = img.mtools("mdir -b ::" + folder, &rc);
  EXPECT_EQ(rc, 0) << out;
  std::string joined;
  std::stringstream in(out);
  std::string line;
  const std::string prefix = "::" + folder + "/";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string name = line.substr(prefix.size());
    if (!name.empty() && name.back() == '/') name.pop_back();  // a folder
    joined += (joined.empty() ? "" : "|") + name;
  }
  return joined;
}

class FolderChanges : public ::testing::TestWithParam<int> {};

TEST_P(FolderChanges, ListingFollowsEveryChange) {
  const int fat = GetParam();
  CardSession card(fat, fat == 32 ? 40 : 16, false, fat == 32 ? 1 : 4);
  ASSERT_EQ(f_mkdir("/Big"), FR_OK);
  ASSERT_EQ(f_mkdir("/Other"), FR_OK);
  std::mt19937 rng(fat * 7919u);
  std::map<std::string, std::string> model;  // name in /Big -> contents
  int made = 0;
  auto freshName = [&] {
    ++made;
    switch (rng() % 4) {
      case 0:
        return "Same start of a long name " + std::to_string(made) + ".txt";  // tails
      case 1:
        return "F" + std::to_string(made) + ".TXT";  // 8.3 only
      case 2:
        return "MiXed" + std::to_string(made) + ".txt";  // case kept
      default:
        return std::string(5 + rng() % 60, 'a' + char(made % 26)) + std::to_string(made);
    }
  };
  auto pick = [&] {
    auto it = model.begin();
    std::advance(it, rng() % model.size());
    return it->first;
  };
  for (int i = 0; i < 60; ++i) {
    std::string name = freshName();
    ASSERT_TRUE(CardSession::put("/Big/" + name, name)) << name;
    model[name] = name;
  }
  // A place in the listing before each change, which the change must make the card refuse.
  DirPosition before{};
  bool held = false;
  std::mt19937 placeRng(fat);
  auto check = [&](int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<std::string> listed = split(CardSession::list("/Big"));
    // A place from before the change is refused; one taken now goes on as the plain walk.
    DirHandle* d = sdFs->opendir("/Big");
    ASSERT_NE(d, nullptr);
    if (held) {
      EXPECT_FALSE(d->seek(before));
    }
    const size_t at = placeRng() % (listed.size() + 1);
    for (size_t k = 0; k < at; ++k) ASSERT_NE(d->readdir(), nullptr);
    before = d->tell();
    held = true;
    d->closedir();
    d = sdFs->opendir("/Big");
    ASSERT_TRUE(d->seek(before));
    std::vector<std::string> rest;
    while (struct dirent* e = d->readdir()) rest.emplace_back(e->d_name);
    d->closedir();
    EXPECT_EQ(rest, std::vector<std::string>(listed.begin() + long(at), listed.end()));
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> want;
    for (const auto& [name, bytes] : model) want.push_back(name);
    ASSERT_EQ(sorted, want);  // nothing stale, nothing missing, nothing twice
    // Each name leads to its own file, right after the listing and after a lookup elsewhere.
    for (int k = 0; k < 3 && !listed.empty(); ++k) {
      const std::string& name = listed[rng() % listed.size()];
      FILINFO info{};
      ASSERT_EQ(f_stat(("/Big/" + name).c_str(), &info), FR_OK) << name;
      EXPECT_EQ(info.fsize, model[name].size()) << name;
    }
  };
  for (int step = 0; step < 300; ++step) {
    int what = static_cast<int>(rng() % 5);
    if (model.size() < 20) what = 0;
    if (what == 0) {
      std::string name = freshName();
      ASSERT_TRUE(CardSession::put("/Big/" + name, name + "!")) << name;
      model[name] = name + "!";
    } else if (what == 1) {
      std::string name = pick();
      ASSERT_EQ(f_unlink(("/Big/" + name).c_str()), FR_OK) << name;
      model.erase(name);
    } else if (what == 2) {
      std::string from = pick(), to = freshName();
      ASSERT_EQ(f_rename(("/Big/" + from).c_str(), ("/Big/" + to).c_str()), FR_OK) << from;
      model[to] = model[from];
      model.erase(from);
    } else if (what == 3) {
      // Out to another folder and back under a new name.
      std::string from = pick(), to = freshName();
      ASSERT_EQ(f_rename(("/Big/" + from).c_str(), ("/Other/" + from).c_str()), FR_OK) << from;
      CardSession::list("/Other");
      ASSERT_EQ(f_rename(("/Other/" + from).c_str(), ("/Big/" + to).c_str()), FR_OK) << from;
      model[to] = model[from];
      model.erase(from);
    } else {
      // Rewritten in place.
      std::string name = pick();
      ASSERT_TRUE(CardSession::put("/Big/" + name, "new")) << name;
      model[name] = "new";
    }
    check(step);
    if (HasFatalFailure()) return;
    if (step % 60 == 59) {
      // The same listing from a card that remembers nothing, and from mtools.
      std::string warm = CardSession::list("/Big");
      card.reload();
      EXPECT_EQ(CardSession::list("/Big"), warm);
      EXPECT_EQ(mtoolsList(card.image(), "/Big"), warm);
      int rc;
      std::string out = card.image().fsck(&rc);
      EXPECT_EQ(rc, 0) << out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fat, FolderChanges, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Fat" + std::to_string(info.param);
                         });

}  // namespace
