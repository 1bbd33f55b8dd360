// The icon set: sizes per family and the colours the small icons may use.
#include <gtest/gtest.h>

#include <set>

#include "ui/Icons.h"

namespace {

// One row of the table the first test walks. Members are bare bitmap pointers without names, so a
// failure reports the family's name and the member's index, and "Files 3" means the fourth pointer
// listed for Files.
struct Family {
  const char* name;
  int size;  // width and height
  std::vector<const unsigned char*> members;
  std::set<int> colours;  // empty: any
};

// Collects the palette indices a bitmap uses. After the width and height bytes, each byte holds
// two 4-bit pixels, the left one in the high half, so an 8x8 icon has 8 * 8 / 2 = 32 bytes to read
// from bitmap[2]. The halving assumes an even number of pixels.
std::set<int> coloursOf(const unsigned char* bitmap) {
  std::set<int> used;
  const int n = bitmap[0] * bitmap[1] / 2;
  for (int i = 0; i < n; ++i) {
    used.insert(bitmap[2 + i] >> 4);
    used.insert(bitmap[2 + i] & 0x0F);
  }
  return used;
}

TEST(Icons, FamiliesHaveTheirSizeAndColours) {
  using namespace Icons;
  const Family families[] = {
      {"MainMenu",
       48,
       {MainMenu::SDCard, MainMenu::EEPROM, MainMenu::Settings, MainMenu::Help, MainMenu::About},
       {}},
      {"Files",
       24,
       {Files::Folder, Files::File, Files::Bin, Files::PokiBin, Files::Snd, Files::Wav, Files::Txt,
        Files::Rom, Files::Der, Files::Bmp, Files::Pop},
       {}},
      {"EEPROM",
       16,
       {EEPROM::CookiesManager, EEPROM::Backup, EEPROM::Restore, EEPROM::Format, EEPROM::HexEdit},
       {0, 9}},
      {"Cookie", 16, {EEPROM::Cookie}, {0, 9, 11}},
      {"Settings",
       16,
       {Settings::Pokitto, Settings::Quernfold, Settings::JumpToLoader, Settings::SDBenchmark},
       {0, 9}},
      {"Actions",
       8,
       {Actions::Info, Actions::Open, Actions::Copy, Actions::Move, Actions::DeleteFile,
        Actions::Rename, Actions::NewFile, Actions::NewFolder, Actions::Restore, Actions::Backup,
        Actions::Delete},
       {0, 9}},
  };
  for (const Family& f : families) {
    for (size_t i = 0; i < f.members.size(); ++i) {
      const unsigned char* b = f.members[i];
      EXPECT_EQ(b[0], f.size) << f.name << " " << i;
      EXPECT_EQ(b[1], f.size) << f.name << " " << i;
      const std::set<int> used = coloursOf(b);
      // Every icon has a transparent background and something drawn on it.
      EXPECT_TRUE(used.count(9)) << f.name << " " << i;
      EXPECT_GT(used.size(), 1u) << f.name << " " << i;
      // The set is an upper limit: an icon may leave out a listed colour but use no other. Cookie
      // has its own row because it may also use 11.
      if (!f.colours.empty()) {
        for (int c : used) EXPECT_TRUE(f.colours.count(c)) << f.name << " " << i << " colour " << c;
      }
    }
  }
}

TEST(Icons, AboutIconIsOpaqueAndTheLogoFitsTheSplash) {
  EXPECT_EQ(Icons::About::Icon36[0], 36);
  EXPECT_EQ(Icons::About::Icon36[1], 36);
  // Index 9 is the transparent one, so its absence makes the icon cover its whole 36x36 square.
  EXPECT_FALSE(coloursOf(Icons::About::Icon36).count(9));
  EXPECT_EQ(authorLogo[0], 64);
  EXPECT_EQ(authorLogo[1], 12);
  EXPECT_TRUE(coloursOf(authorLogo).count(9));
}

}  // namespace
