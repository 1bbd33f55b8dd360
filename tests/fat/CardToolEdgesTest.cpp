// quernfold-card at its edges, through its command line: argument errors and their limits,
// an existing volume kept, what an import leaves out and says so, a card that fills up, the
// host modification times, and images that are no files. The cards are judged by fsck.fat
// and mtools.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fat/CardToolRun.h"
#include "tests/support/CardImage.h"

using cardtool::card;
using cardtool::mtools;
using cardtool::q;
using cardtool::Result;
using support::CardImage;
namespace fs = std::filesystem;

namespace {

class CardToolEdges : public cardtool::CardToolRun {};

// Nothing in the first table may touch the disk: the image does not exist before it, and the check
// after it wants it still absent. That also covers the help row of ls, which answers although
// there is no image to open.
TEST_F(CardToolEdges, CreateSaysWhatIsWrongWithItsArguments) {
  const std::string img = q(dir + "/c.img");
  const struct {
    std::string args;
    int rc;
    const char* says;
  } cases[] = {
      {"create " + img + " 0", 2, "the size must be at least 1 MiB"},
      {"create " + img + " 8 --fat 8", 2, "--fat 8: the type is 12, 16 or 32"},
      {"create " + img + " 8 --fat", 2, "--fat needs a type"},
      {"create " + img + " 2 --fat 16", 2, "a FAT16 card takes 3 to 4095 MiB: 2 MiB is too small"},
      {"create " + img + " 4096 --fat 16", 2,
       "a FAT16 card takes 3 to 4095 MiB: 4096 MiB is too large"},
      {"create " + img + " 256 --fat 12", 2,
       "a FAT12 card takes 1 to 255 MiB: 256 MiB is too large"},
      {"create " + img + " 32 --fat 32", 2,
       "a FAT32 card takes 33 to 1048576 MiB: 32 MiB is too small"},
      {"create " + img + " 1048577", 2, "the size must be at most 1048576 MiB"},
      {"create " + img + " 8MB", 2, "the size '8MB' is not a whole number of MiB"},
      {"create " + img + " -1", 2, "the size '-1' is not a whole number of MiB"},
      {"create " + img, 2, "create needs an IMAGE and a SIZE_MIB"},
      {"create " + img + " 8 --quick", 2, "unknown option '--quick'"},
      {"format " + img, 2, "unknown command 'format'"},
      {"", 2, "usage: quernfold-card"},
      {"--help", 0, "usage: quernfold-card create"},
      {"create --help", 0, "usage: quernfold-card create IMAGE SIZE_MIB"},
      {"ls " + img + " -h", 0, "usage:"},
  };
  // Only a part of the output is looked for here, as the message may stand anywhere in it. The
  // usage text appears with two exit codes: 0 when help was asked for, 2 when the command line was
  // empty.
  for (const auto& c : cases) {
    const Result r = card(c.args);
    EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_FALSE(fs::exists(dir + "/c.img"));

  // The limits themselves are made, of the type asked for, as fsck.fat counts the clusters.
  const struct {
    // The smallest size of each type and the largest FAT12. The upper limits of FAT16 and FAT32
    // are not made here; the table above only shows the next size up being refused.
    const char* size;
    int fat;
  } edges[] = {{"1", 12}, {"255", 12}, {"3", 16}, {"33", 32}};
  for (const auto& e : edges) {
    const Result r =
        card("create " + img + " " + e.size + " --fat " + std::to_string(e.fat) + " --force");
    ASSERT_EQ(r.rc, 0) << e.size << "\n" << r.out;
    int rc = -1;
    // The tool's own word for the type is not enough. A FAT's type follows from its number of
    // clusters, and fsck.fat -v prints the width it worked out, such as "12 bit entries".
    const std::string verbose = CardImage::shell("fsck.fat -n -v " + img, &rc);
    EXPECT_EQ(rc, 0) << verbose;
    EXPECT_NE(verbose.find(std::to_string(e.fat) + " bit entries"), std::string::npos)
        << e.size << verbose;
  }
}

TEST_F(CardToolEdges, CreateKeepsAVolumeUnlessForced) {
  const std::string img = dir + "/c.img";
  ASSERT_EQ(card("create " + q(img) + " 8").rc, 0);
  write("host/keep.txt", "kept\n");
  ASSERT_EQ(card("import " + q(img) + " " + q(dir + "/host")).rc, 0);

  // Asks for another size on purpose: had the refusal come after the file was resized, it would be
  // 16 MiB instead of 8 MiB below.
  Result r = card("create " + q(img) + " 16");
  EXPECT_EQ(r.rc, 1) << r.out;
  EXPECT_NE(r.out.find(img + " already holds a FAT volume; --force replaces it"), std::string::npos)
      << r.out;
  EXPECT_EQ(fs::file_size(img), 8u << 20);
  EXPECT_EQ(mtools("mtype -i " + q(img) + " ::/keep.txt"), "kept\n");

  r = card("create " + q(img) + " 16 --force");
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(fs::file_size(img), 16u << 20);
  EXPECT_TRUE(CardImage::consistent(img));
  // Starts as a success, so only an exit code that mtype really reported can satisfy the check
  // that the old file is gone.
  int rc = 0;
  mtools("mtype -i " + q(img) + " ::/keep.txt", &rc);
  EXPECT_NE(rc, 0);
  // Nothing is left beside it.
  size_t files = 0;
  // Counts the regular files directly in the folder. The host folder is no file and is not
  // entered, so the image alone makes 1, and a temporary file left by create would make 2.
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(CardToolEdges, CreateKeepsAnyFileWithSomethingInItUnlessForced) {
  // A file without a volume is no less the user's; only an empty one is taken as it is.
  std::string volume(1 << 20, '\0');
  {
    // Keeps a real 1 MiB volume in memory, as the source of both the whole and the cut copy below.
    ASSERT_EQ(card("create " + q(dir + "/v.img") + " 1").rc, 0);
    std::ifstream in(dir + "/v.img", std::ios::binary);
    in.read(volume.data(), std::streamsize(volume.size()));
  }
  // cut.img starts with a real boot sector but ends after 100000 bytes of a 1 MiB volume, so it
  // must be reported as holding none. zeros.img shows that a file of zero bytes still counts as
  // having something in it.
  const struct {
    const char* name;
    std::string bytes;
    const char* says;  // "" when the file is taken without --force
  } cases[] = {
      {"note.txt", "a note of mine\n",
       " is not empty and holds no FAT volume; --force replaces it"},
      {"zeros.img", std::string(4096, '\0'),
       " is not empty and holds no FAT volume; --force replaces it"},
      {"cut.img", volume.substr(0, 100000),
       " is not empty and holds no FAT volume; --force replaces it"},
      {"whole.img", volume, " already holds a FAT volume; --force replaces it"},
      {"empty.img", "", ""},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/" + c.name;
    write(c.name, c.bytes);
    Result r = card("create " + q(path) + " 2");
    if (*c.says) {
      EXPECT_EQ(r.rc, 1) << c.name << "\n" << r.out;
      EXPECT_NE(r.out.find(path + c.says), std::string::npos) << c.name << "\n" << r.out;
      // The refusal must leave the file as it was, byte for byte, and not merely at its old size.
      std::ifstream in(path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes) << c.name;
      // Replaces the refused result, so the checks below judge a successful create for each row:
      // the forced one here, the plain one for empty.img.
      r = card("create " + q(path) + " 2 --force");
    }
    EXPECT_EQ(r.rc, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(fs::file_size(path), 2u << 20) << c.name;
    EXPECT_TRUE(CardImage::consistent(path)) << c.name;
  }
}

TEST_F(CardToolEdges, ImportLeavesOutWhatTheCardCannotHoldAndSaysSo) {
  const std::string host = dir + "/host", img = dir + "/c.img";
  write("host/a:b.txt", "colon\n");
  write("host/dot.", "trailing dot\n");
  // Two files on a host that tells case apart, but one name on FAT, which does not. README is the
  // one that is kept.
  write("host/README", "upper\n");
  write("host/readme", "lower\n");
  write("host/Sub/inner.txt", "inner\n");
  // The target of a link is relative to the folder the link is in, so this one points to
  // host/Sub/inner.txt.
  fs::create_symlink("Sub/inner.txt", host + "/file link");
  fs::create_symlink("Sub", host + "/folder link");
  // This link and the next lead back to their own folder and to its parent; an import that
  // followed them would go round without end.
  fs::create_symlink(".", host + "/Sub/self");
  fs::create_symlink("..", host + "/Sub/parent");
  fs::create_symlink("nowhere", host + "/broken");
  // Opening a FIFO to read waits for a writer, and none comes here, so the import has to tell its
  // kind without opening it that way.
  ASSERT_EQ(mkfifo((host + "/fifo").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = host + "/sock";
  // sun_path is a short fixed array. A longer path would be cut by snprintf, and the socket would
  // be bound under another name than the one checked below.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sockPath.c_str());
  // bind() is what creates the entry in the file system; nobody has to listen on it.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  ASSERT_EQ(card("create " + q(img) + " 8").rc, 0);
  const Result r = card("import " + q(img) + " " + q(host));
  EXPECT_EQ(r.rc, 1) << r.out;
  const struct {
    const char* entry;
    const char* why;
  } skipped[] = {
      {"a:b.txt", "a FAT name cannot hold this name"},
      {"dot.", "a FAT name cannot hold this name"},
      {"readme", "on the card it would be the same name as README"},
      {"folder link", "a link to a folder is not followed"},
      {"Sub/self", "a link to a folder is not followed"},
      {"Sub/parent", "a link to a folder is not followed"},
      {"broken", "a broken link"},
      {"fifo", "a FIFO"},
      {"sock", "a socket"},
  };
  for (const auto& s : skipped) {
    const std::string path = host + "/" + s.entry;
    // Each entry is named twice: in a warning with its reason, and again, indented with the reason
    // in brackets, in the list of what was not copied.
    EXPECT_NE(r.out.find("warning: " + path + " skipped: " + s.why), std::string::npos)
        << s.entry << "\n"
        << r.out;
    EXPECT_NE(r.out.find("  " + path + " (" + s.why + ")"), std::string::npos) << s.entry << "\n"
                                                                               << r.out;
  }
  EXPECT_NE(r.out.find("9 entries were not copied:"), std::string::npos) << r.out;
  close(sock);

  // Everything else is there; the link to a file holds the file.
  EXPECT_TRUE(CardImage::consistent(img));
  EXPECT_EQ(mtools("mdir -b -i " + q(img) + " ::/"), "::/README\n::/Sub/\n::/file link\n");
  // Neither self nor parent has left an entry here, not even an empty folder.
  EXPECT_EQ(mtools("mdir -b -i " + q(img) + " ::/Sub"), "::/Sub/inner.txt\n");
  EXPECT_EQ(mtools("mtype -i " + q(img) + " ::/README"), "upper\n");
  EXPECT_EQ(mtools("mtype -i " + q(img) + " '::/file link'"), "inner\n");

  // A host folder that is none.
  const Result none = card("import " + q(img) + " " + q(host + "/README"));
  EXPECT_EQ(none.rc, 1);
  EXPECT_NE(none.out.find(host + "/README is not a folder"), std::string::npos) << none.out;
}

TEST_F(CardToolEdges, AFileTheCardHasNoRoomForIsRemovedAndTheImportGoesOn) {
  const std::string img = dir + "/c.img";
  write("host/a.bin", std::string(300000, 'a'));
  write("host/big.bin", std::string(2000000, 'b'));
  write("host/c.txt", "after\n");
  // Made empty first, because resize_file() only changes a file that exists.
  write("host/huge.bin", "");
  // Sparse: 4 GiB on the host cost nothing, and FAT cannot hold them on any card.
  fs::resize_file(dir + "/host/huge.bin", uintmax_t(4) << 30);
  // Exit code 1 and the count of 2 below stand for big.bin, which failed while it was written, and
  // huge.bin, one byte over FAT's limit of 4294967295.
  ASSERT_EQ(card("create " + q(img) + " 1").rc, 0);
  const Result r = card("import " + q(img) + " " + q(dir + "/host"));
  EXPECT_EQ(r.rc, 1) << r.out;
  EXPECT_NE(r.out.find("the card is full: /big.bin does not fit (the part written is removed)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("huge.bin skipped: FAT holds files up to 4 GiB - 1 byte"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("2 entries were not copied"), std::string::npos) << r.out;
  EXPECT_TRUE(CardImage::consistent(img));
  // No big.bin in the listing: the part that had been written is gone, and its clusters are free
  // again for c.txt.
  EXPECT_EQ(mtools("mdir -b -i " + q(img) + " ::/"), "::/a.bin\n::/c.txt\n");
  EXPECT_EQ(mtools("mtype -i " + q(img) + " ::/a.bin"), std::string(300000, 'a'));
}

TEST_F(CardToolEdges, AFullRootIsSaidOnceAndTheImportGoesOnWithTheNextFolder) {
  const std::string img = dir + "/c.img";
  // The folder comes first in name order and is copied whole; a FAT16 root of 512 entries
  // takes 510 more of the short names.
  write("host/A folder/inside.txt", "in\n");
  // F000 to F599 are short names in capitals and take one entry each, while "A folder" needs two,
  // one for its long name and one for its short one. With 512 - 2 = 510 entries left, F509 is the
  // last that fits and 90 files remain.
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "host/F%03d", i % 1000);
    write(name, "x");
  }
  // 16 MiB are plenty for 600 files of one byte, so it is the entries of the root that run out and
  // not the space.
  ASSERT_EQ(card("create " + q(img) + " 16 --fat 16").rc, 0);
  const Result r = card("import " + q(img) + " " + q(dir + "/host"));
  EXPECT_EQ(r.rc, 1) << r.out;
  EXPECT_NE(r.out.find("the root folder is full (a FAT12 or FAT16 root holds a fixed number of "
                       "entries), and so are the "),
            std::string::npos)
      << r.out;
  // The 90 files left over are reported together and counted as one entry, so the user does not
  // get 90 warnings with the same cause.
  EXPECT_NE(r.out.find("1 entry was not copied"), std::string::npos) << r.out;
  EXPECT_TRUE(CardImage::consistent(img));
  EXPECT_EQ(mtools("mtype -i " + q(img) + " '::/A folder/inside.txt'"), "in\n");
}

TEST_F(CardToolEdges, ImportKeepsTheHostModificationTimes) {
  const std::string host = dir + "/host", img = dir + "/c.img";
  write("host/Folder/file.txt", "dated\n");
  // 2024-03-05 14:37:41 UTC: 15:37:41 in Berlin, kept as 15:37:40 (two-second steps).
  const std::string fileTime = "@1709649461",
                    folderTime = "@1672628645";  // 2023-01-02 03:04:05 UTC
  // Set after the files are written, since creating file.txt gave the folder a new time of its
  // own.
  CardImage::shell("touch -d " + fileTime + " " + q(host + "/Folder/file.txt") + " && touch -d " +
                       folderTime + " " + q(host + "/Folder"),
                   nullptr);
  ASSERT_EQ(card("create " + q(img) + " 8").rc, 0);
  const std::string berlin = "TZ=Europe/Berlin";
  // FAT stores no time zone, so writer and reader must use the same one; the zone is therefore
  // given to the tool here and to both mtools calls below.
  ASSERT_EQ(card("import " + q(img) + " " + q(host), berlin).rc, 0);
  EXPECT_TRUE(CardImage::consistent(img));

  // mtools reads the FAT fields as local time too.
  const std::string back = dir + "/back";
  fs::create_directories(back);
  int rc = -1;
  mtools(berlin + " mcopy -m -i " + q(img) + " ::/Folder/file.txt " + q(back), &rc);
  ASSERT_EQ(rc, 0);
  struct stat st {};
  ASSERT_EQ(stat((back + "/file.txt").c_str(), &st), 0);
  // One second less than the host's 1709649461: the odd second is rounded down, not up.
  EXPECT_EQ(st.st_mtime, 1709649460);
  const std::string listing = mtools(berlin + " mdir -i " + q(img) + " ::/");
  // 03:04:05 UTC is 04:04:05 in Berlin in winter. mdir prints no seconds and pads the hour with a
  // blank.
  EXPECT_NE(listing.find("2023-01-02   4:04"), std::string::npos) << listing;
}

// A FIFO with no writer would hold up a tool that simply opened it, so the refusal has to come
// from looking at what the path is. The last row shows that a folder gets the same answer.
TEST_F(CardToolEdges, ImagesThatAreNoFilesAreRefusedAtOnce) {
  const std::string fifo = dir + "/card.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  write("host/x.txt", "x");
  const struct {
    std::string args;
    std::string says;
  } cases[] = {
      {"ls " + q(fifo), "card image " + fifo + " is not a regular file"},
      {"import " + q(fifo) + " " + q(dir + "/host"), "is not a regular file"},
      {"create " + q(fifo) + " 8", "is not a regular file"},
      {"ls " + q(dir), "is not a regular file"},
  };
  for (const auto& c : cases) {
    const Result r = card(c.args);
    EXPECT_EQ(r.rc, 1) << c.args << "\n" << r.out;  // timeout's 124 if it waited
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

}  // namespace
