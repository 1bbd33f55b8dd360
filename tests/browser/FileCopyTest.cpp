// The file menu's two-step copy, as a user meets it: mark with "Copy", walk, C in the target
// folder. The copies are judged by mtools (bytes, names, attributes, times) and fsck.fat.
#include <gtest/gtest.h>

#include "BrowserRun.h"
#include "browser/FileCopy.h"
#include "browser/FolderListing.h"
#include "browser/SDBrowse.h"
#include "platform/Pokitto.h"
#include "platform/host/fat/CardSlot.h"
#include "platform/kit/HeapBudget.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

using namespace Pokitto;
using support::shellOutput;

namespace {

constexpr int rowY(int row) { return 27 + 30 * row; }
// 2021-03-04 05:06:08 and 2019-12-31 23:58:00 UTC: times the copies must keep.
constexpr long kStamp1 = 1614834368;
constexpr long kStamp2 = 1577836680;

Bytes pattern(size_t size, unsigned seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return b;
}

class FileCopyRun : public BrowserRun {
 protected:
  static std::string menu(int item) {
    std::string s = "wait 1\npress C\n";
    for (int i = 0; i < item; i++) s += "press DOWN\n";
    return s + "press A\n";
  }
  // Marks the highlighted entry for copying.
  static std::string copyMark() { return menu(2) + "wait 1\n"; }
  std::string mt(const std::string& command) {
    return shellOutput("MTOOLS_SKIP_CHECK=1 " + command + " -i '" + image + "' " + "2>&1");
  }
  // What mdir says of a folder's entries (names, sizes, dates, times), without its head and
  // its free-space line.
  std::string entries(const std::string& folder) {
    const std::string out =
        shellOutput("MTOOLS_SKIP_CHECK=1 mdir -i '" + image + "' '::" + folder + "' 2>&1");
    std::string kept;
    size_t at = 0;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(at, end - at);
      at = end + 1;
      if (line.find("Directory for") != std::string::npos ||
          line.find("bytes free") != std::string::npos ||
          line.find(" files ") != std::string::npos || line.find(" file ") != std::string::npos ||
          line.find("Volume ") != std::string::npos || line.empty() || line[0] == '.')
        continue;
      kept += line + "\n";
    }
    return kept;
  }
  static std::string lineOf(const std::string& lines, const std::string& start) {
    const size_t at = lines.find("\n" + start);
    if (at == std::string::npos)
      return lines.rfind(start, 0) == 0 ? lines.substr(0, lines.find('\n') + 1) : "";
    return lines.substr(at + 1, lines.find('\n', at + 1) - at);
  }
  std::string attributes(const std::string& path) {
    std::string out =
        shellOutput("MTOOLS_SKIP_CHECK=1 mattrib -i '" + image + "' '::" + path + "' 2>&1");
    return out.substr(0, out.find("::"));
  }
  std::string bytes(const std::string& path) {
    return shellOutput("MTOOLS_SKIP_CHECK=1 mtype -i '" + image + "' '::" + path + "'");
  }
};

::testing::AssertionResult secondLine(const Shot& s, const std::string& text, uint8_t colour) {
  return probe::textAt(s, text.substr(2), 12, 78, colour, font5x7, 1, 0);
}

void expectError(const Shot& s, const std::string& title, const std::string& line1,
                 const std::string& line2) {
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, 11));
  EXPECT_TRUE(probe::textAt(s, title, 110 - 3 * int(title.size()), 45, 11)) << title;
  EXPECT_TRUE(probe::textAt(s, line1, 16, 70, 11, font5x7, 1, 0)) << line1;
  EXPECT_TRUE(secondLine(s, line2, 11)) << line2;
}

// A folder with files and folders in it, attributes and times of their own, copied whole into
// another folder: every name, byte, attribute and time as in the source, which is unchanged.
TEST_F(FileCopyRun, FolderIsCopiedWholeWithItsAttributesAndTimes) {
  start(CardImage(testDir())
            .folder("/SRC")
            .file("/SRC/a.txt", pattern(3000, 1), kStamp1)
            .file("/SRC/empty.txt", Bytes{}, kStamp2)
            .folder("/SRC/Sub folder")
            .file("/SRC/Sub folder/b with a long name.bin", pattern(1536, 2), kStamp2)
            .folder("/SRC/Sub folder/DEEP")
            .file("/SRC/Sub folder/DEEP/c.dat", pattern(513, 3), kStamp1)
            .file("/SRC/last.txt", pattern(512, 4), kStamp1)
            .attrib("/SRC/a.txt", "+r")
            .attrib("/SRC/Sub folder/b with a long name.bin", "+h")
            .attrib("/SRC/Sub folder/DEEP", "+s")
            .folder("/DST")
            .build());
  const std::string sourceBefore = entries("/SRC") + entries("/SRC/Sub folder") +
                                   entries("/SRC/Sub folder/DEEP") + bytes("/SRC/a.txt");
  run(copyMark() + fb("marked") + "press DOWN\npress A\nwait 1\npress C\nwait 1\n" + fb("ask") +
      "press A\nwait 1\n" + fb("copied"));
  const Shot marked = fbOf("marked");
  EXPECT_TRUE(probe::filled(marked, 191, 10, 2, 12, Palette::kSurface));
  EXPECT_TRUE(probe::bitmapAt(marked, Icons::Actions::Copy, 193, 12));
  EXPECT_TRUE(probe::pixelIs(marked, 207, 12, Palette::kDarkGrey));  // no move mark
  const Shot ask = fbOf("ask");
  EXPECT_TRUE(probe::textAt(ask, "Are you sure?", 110 - 3 * 13, 45, 0));
  EXPECT_TRUE(probe::textAt(ask, "Do you want to copy file here:", 16, 70, 0, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(ask, "/SRC", 16, 86, 0, font5x7, 1, 0));

  const Shot copied = fbOf("copied");
  EXPECT_TRUE(probe::textAt(copied, "/DST/", 15, 12, 3));
  EXPECT_TRUE(probe::textAt(copied, "SRC", 35, rowY(0), 3));
  EXPECT_TRUE(probe::pixelIs(copied, 193, 12, Palette::kDarkGrey));  // the mark is gone
  EXPECT_FALSE(browser->copyPending);
  EXPECT_EQ(browser->entryCount, 1u);

  for (const char* folder : {"", "/Sub folder", "/Sub folder/DEEP"})
    EXPECT_EQ(entries(std::string("/DST/SRC") + folder), entries(std::string("/SRC") + folder))
        << folder;
  for (const char* file :
       {"/a.txt", "/empty.txt", "/Sub folder/b with a long name.bin", "/Sub folder/DEEP/c.dat",
        "/last.txt", "/Sub folder", "/Sub folder/DEEP"}) {
    EXPECT_EQ(attributes(std::string("/DST/SRC") + file), attributes(std::string("/SRC") + file))
        << file;
  }
  EXPECT_EQ(bytes("/DST/SRC/a.txt"), bytes("/SRC/a.txt"));
  const Bytes c = pattern(513, 3);
  EXPECT_EQ(bytes("/DST/SRC/Sub folder/DEEP/c.dat"), std::string(c.begin(), c.end()));
  EXPECT_NE(attributes("/DST/SRC/a.txt").find('R'), std::string::npos);
  // The folder's own entry in the target: its name, and the time of the source's.
  EXPECT_EQ(entries("/DST"), lineOf(entries("/"), "SRC "));
  EXPECT_EQ(entries("/SRC") + entries("/SRC/Sub folder") + entries("/SRC/Sub folder/DEEP") +
                bytes("/SRC/a.txt"),
            sourceBefore);
  EXPECT_TRUE(CardImage::consistent(image));
  EXPECT_LE(peakHeap, HeapBudget::kBytes);
}

// A file of many steps, copied into another folder with its time.
TEST_F(FileCopyRun, FileCopyKeepsItsBytesAndTime) {
  start(CardImage(testDir()).file("/notes.txt", pattern(70000, 5), kStamp2).folder("/DIR").build());
  run(copyMark() + "press DOWN\npress A\nwait 1\n");
  const CardCounters before = CardSlot::instance().device().counters();
  run("press C\nwait 1\npress A\nwait 1\n" + fb("copied"));
  const CardCounters cost = CardSlot::instance().device().counters() - before;
  // 137 sectors of data each way, with the folders', the FAT's and the entry's sectors and
  // the listing drawn again: a copy reads and writes each of the file's sectors once.
  std::printf("copy of 70,000 bytes: %llu sectors read, %llu written, %.1f ms\n",
              (unsigned long long)cost.reads, (unsigned long long)cost.writes, cost.us / 1000.0);
  EXPECT_LE(cost.reads, 137u + 16);
  EXPECT_LE(cost.writes, 137u + 24);
  EXPECT_TRUE(probe::textAt(fbOf("copied"), "notes.txt", 35, rowY(0), 3));
  EXPECT_EQ(bytes("/DIR/notes.txt"), bytes("/notes.txt"));
  EXPECT_EQ(entries("/DIR"), entries("/").substr(0, entries("/").find('\n') + 1));
  // C with the copy done asks nothing: the file menu comes back.
  run("press C\nwait 1\n" + fb("menu") + "press B\n");
  EXPECT_TRUE(probe::textAt(fbOf("menu"), "File menu", 20, 41, 0));
  EXPECT_TRUE(CardImage::consistent(image));
}

// Refused before anything is written, the copy kept pending: a target that exists (8), a
// folder into itself or one of its folders (7), a folder of the copy past the path limit (6).
TEST_F(FileCopyRun, RefusalsWriteNothingAndKeepTheCopyPending) {
  const std::string longName(200, 'n');
  std::string longFolder;
  while (longFolder.size() < 60) longFolder += ".f";
  start(CardImage(testDir())
            .file("/a.txt", Bytes(10, 'a'))
            .folder("/DIR")
            .folder("/DIR/SUB")
            .folder("/L")
            .folder("/L/" + longName)
            .folder("/" + longFolder)
            .build());
  const Bytes before = readHostFile(image);
  struct Case {
    const char* name;
    std::string keys;  // from the root's top row: mark, walk, C, yes
    std::string code, line2;
  } cases[] = {
      {"into its own folder", copyMark() + "press C\nwait 1\npress A\nwait 1\n", "Error  8",
       "/a.txt"},
      {"folder into itself",
       "press DOWN\n" + copyMark() + "press A\nwait 1\npress C\nwait 1\npress A\nwait 1\n",
       "Error  7", "/DIR/DIR"},
      {"folder into its folder",
       "press DOWN\n" + copyMark() +
           "press A\nwait 1\npress A\nwait 1\npress C\nwait 1\npress A\nwait 1\n",
       "Error  7", "/DIR/SUB/DIR"},
      {"past the path limit",
       "press DOWN\npress DOWN\n" + copyMark() +
           "press DOWN\npress A\nwait 1\npress C\nwait 1\npress A\nwait 1\n",
       "Error  6", "/" + longFolder + "/L/" + longName},
  };
  for (const Case& c : cases) {
    start(image);
    run(c.keys + fb("refused") + "press A\nwait 1\n" + fb("after"));
    // The path's first characters share the message's second line with nothing else.
    SCOPED_TRACE(c.name);
    expectError(fbOf("refused"), c.code, "copying file", c.line2.substr(0, 18));
    EXPECT_TRUE(probe::bitmapAt(fbOf("after"), Icons::Actions::Copy, 193, 12)) << c.name;
    EXPECT_TRUE(browser->copyPending) << c.name;
    EXPECT_TRUE(readHostFile(image) == before) << c.name;
  }
}

// The card fills up during a folder copy: the file being copied goes, the one copied before it
// stays and is listed, the copy stays pending, and the card is consistent.
TEST_F(FileCopyRun, FullCardStopsTheCopyAndRemovesTheUnfinishedFile) {
  start(CardImage(testDir())
            .folder("/BIG")
            .file("/BIG/first.txt", pattern(2000, 6))
            .file("/BIG/huge.bin", pattern(9 << 20, 7))
            .folder("/DST")
            .build());
  const std::string freeBefore = mt("minfo");
  run(copyMark() + "press DOWN\npress A\nwait 1\npress C\nwait 1\npress A\nwait 1\n" +
      fb("failed") + "press A\nwait 1\n" + fb("after") + "press A\nwait 1\n" + fb("inside"));
  expectError(fbOf("failed"), "Error  7", "copying file", "/DST/BIG/huge.bin");
  EXPECT_TRUE(browser->copyPending);
  EXPECT_TRUE(probe::textAt(fbOf("after"), "BIG", 35, rowY(0), 3));
  EXPECT_TRUE(probe::bitmapAt(fbOf("after"), Icons::Actions::Copy, 193, 12));
  EXPECT_TRUE(probe::textAt(fbOf("inside"), "first.txt", 35, rowY(0), 3));
  EXPECT_EQ(browser->entryCount, 1u);
  EXPECT_EQ(bytes("/DST/BIG/first.txt"), bytes("/BIG/first.txt"));
  EXPECT_TRUE(CardImage::consistent(image));
}

// The longest paths the browser goes to: a file of a 200-character name copied from one folder
// at the path limit into another, within the heap's budget.
TEST_F(FileCopyRun, TheLongestPathsStayWithinTheHeap) {
  const std::string a = "/X" + std::string(120, 'a'), b = a + "/" + std::string(131, 'b');
  const std::string c = "/Y" + std::string(120, 'c'), d = c + "/" + std::string(131, 'd');
  const std::string name = std::string(196, 'n') + ".txt";
  ASSERT_LE(b.size(), FolderListing::kPathMost);
  ASSERT_LE(d.size(), FolderListing::kPathMost);
  start(CardImage(testDir())
            .folder(a)
            .folder(b)
            .file(b + "/" + name, pattern(5000, 8))
            .folder(c)
            .folder(d)
            .build());
  run("wait 1\npress A\nwait 1\npress A\nwait 1\n" + copyMark() +
      "press B\nwait 1\npress B\nwait 1\npress DOWN\npress A\nwait 1\npress A\nwait 1\n"
      "press C\nwait 1\npress A\nwait 1\n");
  EXPECT_EQ(browser->path, d);
  EXPECT_FALSE(browser->copyPending);
  EXPECT_EQ(bytes(d + "/" + name), bytes(b + "/" + name));
  EXPECT_LE(peakHeap, HeapBudget::kBytes);
  std::printf("copy between folders at the path limit: heap peak %llu of %u bytes\n",
              (unsigned long long)peakHeap, unsigned(HeapBudget::kBytes));
  EXPECT_TRUE(CardImage::consistent(image));
}

}  // namespace
