// quernfold-card's commands through its command line: a table of command lines with their exit
// code and first line of output, the README's commands in order on a fresh card, round trips
// (put/get, import/get) judged by mtools and fsck.fat, cards with a label and a partition
// table, and an import of entries the user may not read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/fat/CardToolRun.h"
#include "tests/support/CardImage.h"

using cardtool::card;
using cardtool::mtools;
using cardtool::q;
using cardtool::Result;
using cardtool::run;
using support::CardImage;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In whole seconds since the epoch; -1 stands for a path that stat() cannot reach.
time_t mtime(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

class CardToolCommands : public cardtool::CardToolRun {};

// The rows are one story on one image, run from top to bottom, so their order matters. For
// example, /Saves is made, refused a second time, filled with random.bin and other.bin, renamed to
// /saves and removed; other.bin has left it by then and lives on as /Games/Renamed.bin. A row
// added or moved changes what the later rows and the checks after the loop see.
TEST_F(CardToolCommands, EachCommandLineGivesItsExitCodeAndFirstLine) {
  const std::string img = q(dir + "/c.img"), host = q(dir + "/host");
  // The time is 2024-03-05 14:37:40 UTC, which the ls -l row below expects. Its second is even, so
  // FAT's two-second steps keep it whole.
  write("host/Games/Space Invaders.pop", "POP!", "@1709649460");
  write("host/readme.txt", "read me\n", "@1709649460");
  // These ten bytes serve twice: as a file that holds no FAT volume when named as an image, and as
  // the payload of the put rows, where ls shows their size as 10.
  write("random.bin", "not a card");
  ASSERT_EQ(card("create " + img + " 16 --fat 16").rc, 0);
  ASSERT_EQ(card("import " + img + " " + host).rc, 0);
  const std::string missing = q(dir + "/none.img"), notCard = q(dir + "/random.bin");
  // In these rows, 2 is the exit code for a command line that is itself wrong (an unknown option,
  // a missing argument), 1 for a well-formed command that could not be carried out.
  const struct {
    std::string args;
    int rc;
    std::string first;  // the first line of stdout and stderr together
  } cases[] = {
      // ls: a folder, a file, options never taken for paths.
      {"ls " + img, 0, "D----\t0\tGAMES\tGames"},
      {"ls " + img + " /readme.txt", 0, "----A\t8\treadme.txt\treadme.txt"},
      {"ls " + img + " -l /readme.txt", 0, "----A\t8\t2024-03-05 14:37:40\treadme.txt\treadme.txt"},
      {"ls " + img + " / -R", 0, "/:"},
      {"ls " + img + " -lR /Games", 0, "/Games:"},
      {"ls " + img + " -lx", 2, "quernfold-card: unknown option '-lx'"},
      {"ls " + img + " --long", 2, "quernfold-card: unknown option '--long'"},
      {"ls " + img + " /Nowhere", 1,
       "quernfold-card: cannot list /Nowhere: there is no such file or folder on the card"},
      {"ls " + missing, 1,
       "quernfold-card: there is no card image " + dir +
           "/none.img; make one with: "
           "quernfold-card create " +
           dir + "/none.img 64"},
      {"ls " + notCard, 1,
       "quernfold-card: " + dir +
           "/random.bin holds no FAT volume; make a "
           "new card there with: quernfold-card create " +
           dir + "/random.bin 64 --force"},
      // Files and folders.
      {"cat " + img + " /readme.txt", 0, "read me"},
      {"cat " + img + " /Games", 1, "quernfold-card: /Games is a folder, not a file (ls lists it)"},
      {"cat " + img + " /none.txt", 1,
       "quernfold-card: cannot read /none.txt: there is no such file or folder on the card"},
      {"mkdir " + img + " /Saves", 0, ""},
      {"mkdir " + img + " /Saves", 1, "quernfold-card: /Saves is already there, as a folder"},
      {"mkdir " + img + " /No/Saves", 1,
       "quernfold-card: cannot make /No/Saves: a folder on its way is not on the card"},
      {"mkdir " + img + " /readme.txt/Saves", 1,
       "quernfold-card: cannot make /readme.txt/Saves: /readme.txt is a file, not a folder"},
      {"put " + img + " " + q(dir + "/random.bin") + " /readme.txt/x.bin", 1,
       "quernfold-card: cannot put " + dir +
           "/random.bin to /readme.txt/x.bin: /readme.txt is a "
           "file, not a folder"},
      {"mkdir " + img + " '/a:b'", 1,
       "quernfold-card: cannot make /a:b: a FAT name cannot be that"},
      // A control byte in a name reaches the terminal escaped, never as itself.
      {"mkdir " + img + " " + q("/a\x1b[31mb"), 1,
       "quernfold-card: cannot make /a\\x1B[31mb: a FAT name cannot be that"},
      {"put " + img + " " + q(dir + "/random.bin") + " /Saves", 0, ""},
      {"put " + img + " " + q(dir + "/random.bin") + " /Saves/other.bin", 0, ""},
      {"put " + img + " " + host + " /", 1,
       "quernfold-card: " + dir + "/host is a folder (import copies a folder)"},
      {"put " + img + " " + q(dir + "/gone.bin") + " /", 1,
       "quernfold-card: there is no file " + dir + "/gone.bin"},
      {"ls " + img + " /Saves", 0, "----A\t10\trandom.bin\trandom.bin"},
      {"import " + img + " " + host + " /readme.txt", 1,
       "quernfold-card: /readme.txt is a file, not a folder"},
      {"import " + img + " " + q(dir + "/random.bin"), 1,
       "quernfold-card: " + dir + "/random.bin is not a folder (put copies one file)"},
      {"mv " + img + " /Saves/other.bin /Games", 0, ""},
      {"mv " + img + " /Games/other.bin /Games/Renamed.bin", 0, ""},
      {"mv " + img + " /Games/Renamed.bin /readme.txt", 1,
       "quernfold-card: cannot move /Games/Renamed.bin: /readme.txt is already there"},
      {"mv " + img + " /Games /Games/Inner", 1,
       "quernfold-card: cannot move /Games to /Games/Inner: the card refuses it (the card or its "
       "folder is full, or a folder would go into itself)"},
      {"mv " + img + " /Saves /saves", 0, ""},
      {"ls " + img + " /Games/Renamed.bin", 0, "----A\t10\tRENAMED.BIN\tRenamed.bin"},
      {"rm " + img + " /saves", 1,
       "quernfold-card: /saves is a folder; rm -r removes it with all "
       "it holds"},
      {"rm " + img + " -r /saves", 0, ""},
      {"rm " + img + " /", 1, "quernfold-card: the root folder cannot be removed"},
      {"rm " + img + " /saves", 1,
       "quernfold-card: cannot remove /saves: there is no such file or folder on the card"},
      {"rm " + img, 2, "quernfold-card: rm needs an IMAGE and a CARDPATH"},
      // A path that starts with "-" after "--".
      {"put " + img + " " + q(dir + "/random.bin") + " -- -dash.bin", 0, ""},
      {"cat " + img + " -- -dash.bin", 0, "not a card"},
      {"info " + img, 0, "FAT type:      FAT16"},
      // No temporary name in a message.
      {"create " + q(dir + "/no/z.img") + " 8", 1,
       "quernfold-card: cannot create " + dir + "/no/z.img: No such file or directory"},
      // Each command's help.
      {"get --help", 0, "usage: quernfold-card get IMAGE CARDPATH HOSTPATH"},
      {"rm -h", 0, "usage: quernfold-card rm IMAGE CARDPATH [-r]"},
      {"info --help", 0, "usage: quernfold-card info IMAGE"},
      {"mv " + img + " /a", 2, "quernfold-card: mv needs an IMAGE, a FROM and a TO"},
  };
  for (const auto& c : cases) {
    const Result r = card(c.args);
    EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.out;
    // The whole first line is compared, not a part of it, so any change to the tool's wording, or
    // an extra line printed before it, shows up here.
    EXPECT_EQ(r.first(), c.first) << c.args << "\n" << r.out;
    // No FAT result number reaches the user.
    EXPECT_EQ(r.out.find("result"), std::string::npos) << c.args << "\n" << r.out;
  }
  // Refused commands must leave no trace either, so the card is judged once more after the whole
  // table has run.
  EXPECT_TRUE(CardImage::consistent(dir + "/c.img"));
  // Three root entries remain: /Saves is gone, the refused mkdir rows added nothing, and the file
  // put after "--" kept its leading dash.
  EXPECT_EQ(mtools("mdir -b -i " + img + " ::/"), "::/Games/\n::/readme.txt\n::/-dash.bin\n");
  // The file went in as /Saves/other.bin, moved to another folder and was then renamed there. Its
  // bytes are still those of random.bin, and the refused move onto /readme.txt left it in place.
  EXPECT_EQ(mtools("mtype -i " + img + " ::/Games/Renamed.bin"), "not a card");
}

// The commands are read from the README itself, so an example that no longer works fails here.
// Their text has to stay in a form this parser knows: a line that starts with the section's title,
// then a block between bare ``` lines, with one command on each line.
TEST_F(CardToolCommands, TheReadmeCommandsWorkInOrderOnAFreshCard) {
  std::ifstream readme(std::string(QUERNFOLD_SOURCE_DIR) + "/README.md");
  std::string line;
  // Skips ahead to the section; find() gives 0 only when the line starts with the title. The loop
  // has no body because the condition itself takes the lines. Without such a line the stream runs
  // to its end and the loops below find nothing.
  while (std::getline(readme, line) && line.find("Card images for the simulator") != 0) {
  }
  // Goes on to the opening fence, which must be exactly ``` with no language name after it.
  while (std::getline(readme, line) && line != "```") {
  }
  // These two host files are the input of the README's commands; the checks at the end expect both
  // again under back/.
  write("some/folder/Games/a.pop", "POP!");
  write("notes.txt", "notes\n");
  // Counted because a loop over no lines would pass without having tested anything; at least three
  // commands must have run.
  int commands = 0;
  while (std::getline(readme, line) && line != "```") {
    // Cuts off a trailing shell comment. Without a '#' find() gives npos, and substr() then takes
    // the whole line.
    const std::string command = line.substr(0, line.find('#'));
    const std::string tool = "build/quernfold-card";
    ASSERT_EQ(command.find(tool), 0u) << line;
    // Runs in the test's own folder, so relative paths such as card.img end up there. Only the
    // tool's name is exchanged, for the built binary; the arguments reach the shell just as a
    // reader would type them.
    const Result r =
        run("cd " + q(dir) + " && " + q(QUERNFOLD_CARD_TOOL) + command.substr(tool.size()));
    EXPECT_EQ(r.rc, 0) << line << "\n" << r.out;
    ++commands;
  }
  EXPECT_GE(commands, 3);
  EXPECT_TRUE(CardImage::consistent(dir + "/card.img"));
  EXPECT_EQ(contents(dir + "/back/Games/a.pop"), "POP!");
  EXPECT_EQ(contents(dir + "/back/notes.txt"), "notes\n");
}

TEST_F(CardToolCommands, RoundTripsKeepBytesAndTimesAsMtoolsReadsThem) {
  // Away from UTC, where a time read as the wrong kind shows (FAT keeps local time).
  setenv("TZ", "Europe/Berlin", 1);
  const std::string img = dir + "/c.img";
  // 300001 bytes are 585 sectors of 512 and 481 bytes more, so the file ends inside a sector. The
  // i / 511 term keeps neighbouring sectors apart: i * 7 alone repeats every 256 bytes, but byte 0
  // is 0 while byte 512 is 3584 + 1, which is 1 modulo 256. A sector copied to the wrong place
  // would therefore show.
  std::string big(300001, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 511);
  write("host/Big file with a long name.bin", big, "@1709649460");
  // The name has letters outside ASCII, so it has to survive the way from the host's encoding into
  // a long FAT name and back.
  write("host/Folder/Ünïcode näme.txt", "umlauts\n", "@1672628644");
  // An empty file has no data to copy, yet its name and its time must still make the trip.
  write("host/Folder/Deeper/empty.txt", "", "@1600000000");
  write("single.dat", "one file\n", "@1500000000");
  // Comes after the files are written, because making an entry in a folder sets that folder's
  // modification time.
  CardImage::shell("touch -d @1672628644 " + q(dir + "/host/Folder"), nullptr);
  ASSERT_EQ(card("create " + q(img) + " 8").rc, 0);
  ASSERT_EQ(card("import " + q(img) + " " + q(dir + "/host")).rc, 0);
  // /Folder is already on the card, so the file goes into it under its own name, as
  // /Folder/single.dat.
  ASSERT_EQ(card("put " + q(img) + " " + q(dir + "/single.dat") + " /Folder").rc, 0);
  EXPECT_TRUE(CardImage::consistent(img));

  // get copies the whole card back; mtools' own copy is the judge of bytes and times.
  ASSERT_EQ(card("get " + q(img) + " / " + q(dir + "/back")).rc, 0);
  // mcopy needs a folder that exists as the target for several files; the tool's own get made
  // back/ by itself.
  fs::create_directories(dir + "/judge");
  // Starts as a failure, so that only a reported exit code of 0 passes the assertion.
  int rc = -1;
  // -s takes the folders too and -m keeps the modification times. The pattern is quoted so that
  // mtools expands it on the card and the shell leaves it alone.
  mtools("mcopy -s -m -i " + q(img) + " '::/*' " + q(dir + "/judge"), &rc);
  ASSERT_EQ(rc, 0);
  const char* files[] = {"Big file with a long name.bin", "Folder/Ünïcode näme.txt",
                         "Folder/Deeper/empty.txt", "Folder/single.dat"};
  for (const char* f : files) {
    // Reads the same card in two ways. If the two copies agree but differ from the host's time,
    // the card was written wrongly; if they disagree, get read it differently from mtools.
    const std::string ours = dir + "/back/" + f, theirs = dir + "/judge/" + f;
    EXPECT_EQ(contents(ours), contents(theirs)) << f;
    EXPECT_EQ(mtime(ours), mtime(theirs)) << f;
    // FAT keeps two-second steps: the host times were even.
    EXPECT_EQ(mtime(ours),
              mtime(dir + "/" +
                    (std::string(f) == "Folder/single.dat" ? std::string("single.dat")
                                                           : "host/" + std::string(f))))
        << f;
  }
  // The loop only showed that both copies agree with each other; this ties them to the bytes that
  // went in.
  EXPECT_EQ(contents(dir + "/back/Big file with a long name.bin"), big);
  // The put into /Folder after the import has not moved the folder's time on the card, and get
  // sets it on the host although it also writes files into that folder.
  EXPECT_EQ(mtime(dir + "/back/Folder"), 1672628644);

  // A single file, into a host folder under its own name, and a folder by name.
  fs::create_directories(dir + "/one");
  ASSERT_EQ(card("get " + q(img) + " /Folder/single.dat " + q(dir + "/one")).rc, 0);
  EXPECT_EQ(contents(dir + "/one/single.dat"), "one file\n");
  EXPECT_EQ(mtime(dir + "/one/single.dat"), 1500000000);
  // The target does not exist yet, so it becomes the copy of /Folder/Deeper itself: the file is
  // deeper/empty.txt, with no Deeper level in between.
  ASSERT_EQ(card("get " + q(img) + " /Folder/Deeper " + q(dir + "/deeper")).rc, 0);
  EXPECT_TRUE(fs::exists(dir + "/deeper/empty.txt"));
  const Result none = card("get " + q(img) + " /none " + q(dir + "/x"));
  EXPECT_EQ(none.rc, 1);
  EXPECT_EQ(none.first(),
            "quernfold-card: cannot get /none: there is no such file or folder on the card");
}

// Each pass writes a new card over the last one at the same path, hence --force. The first row
// names no type, so the tool chooses FAT12 for 8 MiB on its own.
TEST_F(CardToolCommands, ALabelAndAPartitionTableAsCardMakersFormatThem) {
  const std::string img = dir + "/c.img";
  const struct {
    const char* args;
    const char* fat;
    const char* type;
  } cases[] = {
      {"8 --mbr", "FAT12", "0x01"},
      {"64 --fat 16 --mbr", "FAT16", "0x06"},
      {"40 --fat 32 --mbr", "FAT32", "0x0C"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(card("create " + q(img) + " " + c.args + " --label 'my card' --force").rc, 0)
        << c.args;
    // The label went in as 'my card' and must come back in capitals. 2048 sectors of 512 bytes are
    // 1024 KiB, the same 1 MiB that the mtools calls below use as their offset.
    const Result info = card("info " + q(img));
    EXPECT_EQ(info.rc, 0);
    EXPECT_NE(info.out.find(std::string("FAT type:      ") + c.fat), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("label:         MY CARD"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(std::string("partition:     MBR partition 1 from sector 2048 (1024 "
                                        "KiB on)")),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find(std::string("type ") + c.type), std::string::npos) << info.out;
    // mtools finds the volume at 1 MiB with its label, fsck.fat the partition clean.
    EXPECT_NE(mtools("mlabel -s -i " + q(img) + "@@1M ::").find("MY CARD"), std::string::npos);
    write("x.txt", "x\n");
    // Writes through the tool and reads with mtools at the offset, which shows that put finds the
    // volume behind the partition table.
    ASSERT_EQ(card("put " + q(img) + " " + q(dir + "/x.txt") + " /").rc, 0);
    EXPECT_EQ(mtools("mtype -i " + q(img) + "@@1M ::/x.txt"), "x\n");
    // Leaves out the first MiB, so that the volume begins at byte 0 of its own file, where the
    // check expects it.
    CardImage::shell(
        "dd if=" + q(img) + " of=" + q(dir + "/part.img") + " bs=1M skip=1 status=none", nullptr);
    EXPECT_TRUE(CardImage::consistent(dir + "/part.img")) << c.args;
  }
  // Without --mbr and --label the new card must keep neither from the partitioned one it replaces.
  const Result bare = card("create " + q(img) + " 8 --force");
  ASSERT_EQ(bare.rc, 0);
  const Result info = card("info " + q(img));
  EXPECT_NE(info.out.find("label:         (none)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("partition:     none"), std::string::npos) << info.out;
  // A bad label is an argument error, so the exit code is 2.
  const Result badLabel = card("create " + q(img) + " 8 --label 'a.b' --force");
  EXPECT_EQ(badLabel.rc, 2);
  EXPECT_NE(badLabel.out.find("--label 'a.b': a label holds"), std::string::npos) << badLabel.out;
}

TEST_F(CardToolCommands, EntriesThatCannotBeReadAreSkippedWithTheSystemsReason) {
  // The user must not be able to read them: root reads everything, so the tool runs as
  // nobody then.
  const std::string as =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Lets the other user make the image in this folder when the tests run as root.
  fs::permissions(dir, fs::perms::all);
  write("host/a.txt", "a\n");
  write("host/secret.txt", "s\n");
  write("host/Locked/inner.txt", "i\n");
  write("host/z.txt", "z\n");
  // The modes are taken away only after the files are written; an ordinary user could not create
  // inner.txt in a closed folder.
  chmod((dir + "/host/secret.txt").c_str(), 0);
  chmod((dir + "/host/Locked").c_str(), 0);
  const std::string img = dir + "/c.img", tool = as + q(QUERNFOLD_CARD_TOOL);
  // The same user makes the card and imports into it, so the image itself is readable and writable
  // for the tool.
  ASSERT_EQ(run(tool + " create " + q(img) + " 8").rc, 0);
  const Result r = run(tool + " import " + q(img) + " " + q(dir + "/host"));
  // Opened again before the checks, so that even an ordinary user can list the folder and delete
  // what is in it.
  chmod((dir + "/host/Locked").c_str(), 0755);
  EXPECT_EQ(r.rc, 1) << r.out;
  for (const char* entry : {"Locked", "secret.txt"}) {
    EXPECT_NE(r.out.find("warning: " + dir + "/host/" + entry +
                         " skipped: cannot be read: Permission denied"),
              std::string::npos)
        << r.out;
  }
  // Locked and secret.txt make the two: inner.txt is not counted, since the tool never sees it
  // inside the closed folder.
  EXPECT_NE(r.out.find("2 entries were not copied:"), std::string::npos) << r.out;
  // What comes after them is copied; no empty folder stands for the unreadable one.
  EXPECT_EQ(mtools("mdir -b -i " + q(img) + " ::/"), "::/a.txt\n::/z.txt\n");
  EXPECT_TRUE(CardImage::consistent(img));
}

}  // namespace
