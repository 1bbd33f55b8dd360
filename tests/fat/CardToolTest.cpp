// The quernfold-card tool's contract, and a card made from a host folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "tests/support/CardImage.h"

using support::CardImage;

namespace {

// Checks the card tool from outside, through its exit codes and printed text, and the in-process
// route that turns a host folder into a card. Both tests start from the same small scratch tree.
// The first builds an image with shell commands and lets fsck.fat and mtools judge it; the second
// mounts the folder through HostCard and reads it with the FatFs calls.
std::string tool() { return CardImage::quote(QUERNFOLD_CARD_TOOL); }

struct HostTree {
  std::string root;
  HostTree() {
    // mkdtemp writes the unique suffix into this buffer, so it must be a writable array and not a
    // literal.
    char tmpl[] = "/tmp/quernfold-tree-XXXXXX";
    root = mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/Games/Arcade");
    std::filesystem::create_directories(root + "/Empty");
    write("/Games/Arcade/Space Invaders.pop", "POP!");
    write("/readme.txt", "read me\n");
    // 70000 bytes is over 65535, so a size cut to 16 bits would show up as 4464.
    write("/Games/big.bin", std::string(70000, 'b'));
  }
  ~HostTree() { std::filesystem::remove_all(root); }
  // rel starts with a slash and its folder must already exist, since ofstream creates none.
  void write(const std::string& rel, const std::string& bytes) {
    std::ofstream(root + rel, std::ios::binary) << bytes;
  }
};

TEST(CardTool, CreateImportList) {
  HostTree tree;
  // Beside the tree, not in it, so the import doesn't pick up the image; the tree's destructor
  // therefore leaves it behind and the test removes it itself.
  std::string img = tree.root + ".img";
  int rc;
  std::string out =
      CardImage::shell(tool() + " create " + CardImage::quote(img) + " 40 --fat 32", &rc);
  ASSERT_EQ(rc, 0) << out;
  out = CardImage::shell(
      tool() + " import " + CardImage::quote(img) + " " + CardImage::quote(tree.root), &rc);
  ASSERT_EQ(rc, 0) << out;
  out = CardImage::shell(tool() + " ls " + CardImage::quote(img), &rc);
  EXPECT_EQ(rc, 0);
  // The tree's contents land in the card's root without the folder's own name; the 8 is the length
  // of "read me" and its newline.
  EXPECT_EQ(out,
            "D----\t0\tEMPTY\tEmpty\n"
            "D----\t0\tGAMES\tGames\n"
            "----A\t8\treadme.txt\treadme.txt\n");
  out = CardImage::shell(tool() + " ls " + CardImage::quote(img) + " /Games", &rc);
  EXPECT_EQ(out, "D----\t0\tARCADE\tArcade\n----A\t70000\tbig.bin\tbig.bin\n");
  // Into a folder of the card; judged by fsck.fat and mtools.
  out = CardImage::shell(tool() + " import " + CardImage::quote(img) + " " +
                             CardImage::quote(tree.root + "/Games") + " /Empty",
                         &rc);
  ASSERT_EQ(rc, 0) << out;
  out = CardImage::shell("fsck.fat -n " + CardImage::quote(img), &rc);
  EXPECT_EQ(rc, 0) << out;
  out = CardImage::shell("MTOOLS_SKIP_CHECK=1 mtype -i " + CardImage::quote(img) +
                             " '::/Empty/Arcade/Space Invaders.pop'",
                         &rc);
  EXPECT_EQ(out, "POP!");
  // Errors: no image, no such folder, bad size, bad type.
  CardImage::shell(tool() + " ls /nonexistent.img", &rc);
  EXPECT_NE(rc, 0);
  CardImage::shell(tool() + " ls " + CardImage::quote(img) + " /Nowhere", &rc);
  EXPECT_NE(rc, 0);
  // The suffix gives the refused sizes and types a path of their own, away from the good image.
  CardImage::shell(tool() + " create " + CardImage::quote(img + "2") + " 0", &rc);
  EXPECT_NE(rc, 0);
  CardImage::shell(tool() + " create " + CardImage::quote(img + "2") + " 8 --fat 7", &rc);
  EXPECT_NE(rc, 0);
  std::filesystem::remove(img);
}

TEST(CardTool, FolderBecomesTemporaryCard) {
  HostTree tree;
  std::string error;
  ASSERT_TRUE(HostCard::insertFolder(tree.root, &error)) << error;
  SDFileSystem fs(P0_9, P0_8, P0_6, P0_7, "sd");
  sdFs = &fs;
  EXPECT_NE(fs.card_type(), 4);
  FILINFO info{};
  ASSERT_EQ(f_stat("/Games/big.bin", &info), FR_OK);
  EXPECT_EQ(info.fsize, 70000u);
  EXPECT_EQ(f_mkdir("/Quernfold"), FR_OK);
  HostCard::remove();
  // fs is a local, so the global pointer is cleared before it goes out of scope.
  sdFs = nullptr;
  // Nothing went back to the folder.
  EXPECT_FALSE(std::filesystem::exists(tree.root + "/Quernfold"));
  EXPECT_FALSE(HostCard::insertFolder(tree.root + "/missing", &error));
}

}  // namespace
