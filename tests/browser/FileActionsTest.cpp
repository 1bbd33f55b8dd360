// The browser's file menu and the two-step move, as a user meets them: scripted keys in, the
// screen buffer and the card out, the card judged by mtools and fsck.fat.
#include <gtest/gtest.h>

#include "BrowserRun.h"
#include "browser/FileActions.h"
#include "browser/SDBrowse.h"
#include "platform/Pokitto.h"
#include "platform/host/HostCard.h"
#include "tests/support/KeyboardScript.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

using namespace Pokitto;
using support::KeyboardScript;
using support::shellOutput;

namespace {

constexpr int rowY(int row) { return 27 + 30 * row; }

class FileMenu : public BrowserRun {
 protected:
  // C, then the menu item by its index.
  static std::string menu(int item) {
    std::string s = "wait 1\npress C\n";
    for (int i = 0; i < item; i++) s += "press DOWN\n";
    return s + "press A\n";
  }
  bool onCard(const std::string& path) {
    int status = 0;
    shellOutput("mdir -b -i '" + image + "' '::" + path + "' 2>/dev/null", &status);
    return status == 0;
  }
};

// The second line of a dialog's message starts at x = 0, on the frame's left edge: it is
// checked from its third character (x = 12) on.
::testing::AssertionResult secondLine(const Shot& s, const std::string& text, uint8_t colour) {
  return probe::textAt(s, text.substr(2), 12, 78, colour, font5x7, 1, 0);
}

// The error dialog: its title with the code, the first line of the message and the second.
void expectError(const Shot& s, const std::string& title, const std::string& line1,
                 const std::string& line2 = "") {
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, 11));
  EXPECT_TRUE(probe::textAt(s, title, 110 - 3 * int(title.size()), 45, 11)) << title;
  EXPECT_TRUE(probe::textAt(s, line1, 16, 70, 11, font5x7, 1, 0)) << line1;
  if (!line2.empty()) {
    EXPECT_TRUE(secondLine(s, line2, 11)) << line2;
  }
}
// The question with its two lines; a first line that fills the dialog's width puts the second
// one after an empty line, at the margin.
void expectQuestion(const Shot& s, const std::string& line1, const std::string& line2,
                    bool wrapped = false) {
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, 0));
  EXPECT_TRUE(probe::textAt(s, "Are you sure?", 110 - 3 * 13, 45, 0));
  EXPECT_TRUE(probe::textAt(s, line1, 16, 70, 0, font5x7, 1, 0)) << line1;
  if (wrapped) {
    EXPECT_TRUE(probe::textAt(s, line2, 16, 86, 0, font5x7, 1, 0)) << line2;
  } else {
    EXPECT_TRUE(secondLine(s, line2, 0)) << line2;
  }
}

TEST_F(FileMenu, TitleEntriesAndIcons) {
  start(CardImage(testDir()).file("/a.txt", Bytes(10, 'a')).build());
  run("wait 1\npress C\nwait 1\n" + fb("menu") + "press B\nwait 1\n" + fb("back"));
  const Shot m = fbOf("menu");
  // Eight entries: the frame's top at 88 - 5 * 8 - 10.
  const int top = 48;
  EXPECT_TRUE(probe::textAt(m, "File menu", 20, top - 7, 0));
  const char* texts[] = {"Info",   "Open as", "Copy",     "Move",
                         "Delete", "Rename",  "New file", "New folder"};
  const unsigned char* icons[] = {Icons::Actions::Info,       Icons::Actions::Open,
                                  Icons::Actions::Copy,       Icons::Actions::Move,
                                  Icons::Actions::DeleteFile, Icons::Actions::Rename,
                                  Icons::Actions::NewFile,    Icons::Actions::NewFolder};
  for (int i = 0; i < 8; i++) {
    EXPECT_TRUE(probe::textAt(m, texts[i], 35, top + 7 + 10 * i, i == 0 ? 3 : 0)) << texts[i];
    EXPECT_TRUE(probe::bitmapAt(m, icons[i], 20, top + 7 + 10 * i)) << texts[i];
  }
  // B leaves the menu; the listing comes back and nothing changed.
  EXPECT_TRUE(probe::textAt(fbOf("back"), "a.txt", 35, rowY(0), 3));
  EXPECT_FALSE(browser->movePending);
}

TEST_F(FileMenu, InfoAndOpenAs) {
  start(CardImage(testDir()).file("/a.txt", Bytes(1536, 'a')).build());
  run(menu(0) + "wait 1\n" + fb("info") + "press A\n" + menu(1) + "wait 1\n" + fb("open") +
      "press B\nwait 1\n" + fb("after"));
  EXPECT_TRUE(probe::textAt(fbOf("info"), "/a.txt", 16, 25, 4));
  EXPECT_TRUE(probe::textAt(fbOf("open"), "Open as", 20, 71, 0));
  EXPECT_TRUE(probe::textAt(fbOf("after"), "a.txt", 35, rowY(0), 3));
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST_F(FileMenu, MoveMarksTheEntryAndCompletesInAnotherFolder) {
  start(CardImage(testDir())
            .file("/a.txt", Bytes(3000, 'a'))
            .folder("/DIR")
            .folder("/DIR/SUB")
            .build());
  // Mark, then C in the folder the file lies in: code 8, still pending.
  run(menu(3) + "wait 1\n" + fb("marked") + "press C\nwait 1\n" + fb("askHere") +
      "press A\nwait 1\n" + fb("here") + "press A\nwait 1\n" + fb("stillMarked"));
  EXPECT_TRUE(probe::bitmapAt(fbOf("marked"), Icons::Actions::Move, 207, 12));
  EXPECT_EQ(browser->movePath, "/a.txt");
  expectQuestion(fbOf("askHere"), "Do you want to move file here:", "/a.txt", true);
  expectError(fbOf("here"), "Error  8", "moving file", "/a.txt");
  EXPECT_TRUE(probe::bitmapAt(fbOf("stillMarked"), Icons::Actions::Move, 207, 12));
  // No in DIR, then yes in DIR/SUB: the question names the same source both times.
  run("press DOWN\npress A\nwait 1\npress C\nwait 1\n" + fb("askDir") + "press B\nwait 1\n" +
      fb("no") + "press A\nwait 1\npress C\nwait 1\n" + fb("askSub") + "press A\nwait 1\n" +
      fb("moved"));
  expectQuestion(fbOf("askDir"), "Do you want to move file here:", "/a.txt", true);
  EXPECT_TRUE(probe::bitmapAt(fbOf("no"), Icons::Actions::Move, 207, 12));
  expectQuestion(fbOf("askSub"), "Do you want to move file here:", "/a.txt", true);
  const Shot moved = fbOf("moved");
  EXPECT_TRUE(probe::textAt(moved, "/DIR/SUB/", 15, 12, 3));
  EXPECT_TRUE(probe::textAt(moved, "a.txt", 35, rowY(0), 3));
  EXPECT_TRUE(probe::pixelIs(moved, 207, 12, 1));  // the mark is gone
  EXPECT_FALSE(browser->movePending);
  EXPECT_EQ(browser->entryCount, 1u);
  EXPECT_FALSE(onCard("/a.txt"));
  EXPECT_EQ(shellOutput("mtype -i '" + image + "' ::/DIR/SUB/a.txt"), std::string(3000, 'a'));
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST_F(FileMenu, FolderIsNeverMovedIntoItselfOrItsOwnFolders) {
  start(CardImage(testDir())
            .folder("/DIR")
            .folder("/DIR/SUB")
            .file("/DIR/SUB/x.txt", Bytes(5, 'x'))
            .build());
  const Bytes before = readHostFile(image);
  run(menu(3) + "wait 1\npress A\nwait 1\npress C\nwait 1\npress A\nwait 1\n" + fb("itself") +
      "press A\nwait 1\npress A\nwait 1\npress C\nwait 1\npress A\nwait 1\n" + fb("inside") +
      "press A\nwait 1\n" + fb("after"));
  EXPECT_EQ(browser->movePath, "/DIR");
  expectError(fbOf("itself"), "Error  7", "moving file", "/DIR/DIR");
  expectError(fbOf("inside"), "Error  7", "moving file", "/DIR/SUB/DIR");
  EXPECT_TRUE(probe::bitmapAt(fbOf("after"), Icons::Actions::Move, 207, 12));
  EXPECT_TRUE(browser->movePending);
  EXPECT_TRUE(readHostFile(image) == before);  // nothing was written
}

TEST(FileActionsRules, WithinAFolderAndItsOwnFolders) {
  struct Case {
    const char* folder;
    const char* entry;
    bool within;
  } cases[] = {
      {"/DIR", "/DIR", true},        {"/DIR/SUB", "/DIR", true}, {"/dir/sub", "/DIR", true},
      {"/DIRECTORY", "/DIR", false}, {"", "/DIR", false},        {"/OTHER/DIR", "/DIR", false},
      {"/DIR", "/DIR/SUB", false},   {"/A/B/C", "/A/B", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileActions::within(c.folder, c.entry), c.within) << c.folder << " " << c.entry;
}

TEST(FileActionsRules, NamesThatAreNotOneEntry) {
  const char* good[] = {"a", "New Folder", "a.b.c", ".hidden", "x..y", "[1];'=,-", "!@#$%^&()_+{}"};
  const char* bad[] = {"",    ".",   "..",  "...",  " ",   ". .", "a/b", "/",        "a\\b",
                       "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "tab\there"};
  for (const char* n : good) EXPECT_TRUE(FileActions::validName(n)) << n;
  for (const char* n : bad) EXPECT_FALSE(FileActions::validName(n)) << n;
  // A long name is offered cut, never inside a character of several bytes.
  EXPECT_EQ(FileActions::editable("short.txt", 30), "short.txt");
  EXPECT_EQ(FileActions::editable(std::string(40, 'n'), 30), std::string(30, 'n'));
  EXPECT_EQ(FileActions::editable(std::string(29, 'n') + "\xc3\xa9zz", 30), std::string(29, 'n'));
}

TEST_F(FileMenu, DeleteAsksThenDeletesOrShowsTheRefusal) {
  start(CardImage(testDir())
            .file("/a.txt", Bytes(10, 'a'))
            .folder("/FULL")
            .file("/FULL/x.txt", Bytes(5, 'x'))
            .file("/locked.txt", Bytes(5, 'l'))
            .attrib("/locked.txt", "+r")
            .file("/b.txt", Bytes(10, 'b'))
            .build());
  // No keeps the file; yes deletes it.
  run(menu(4) + "wait 1\n" + fb("ask") + "press B\nwait 1\n" + menu(4) + "press A\nwait 1\n" +
      fb("deleted"));
  expectQuestion(fbOf("ask"), "Do you want to delete:", "/a.txt");
  EXPECT_FALSE(onCard("/a.txt"));
  EXPECT_EQ(browser->entryCount, 3u);
  EXPECT_TRUE(probe::textAt(fbOf("deleted"), "FULL", 35, rowY(0), 3));
  // A folder with entries and a read-only file are refused; nothing changes.
  run(menu(4) + "press A\nwait 1\n" + fb("full") + "press A\npress DOWN\n" + menu(4) +
      "press A\nwait 1\n" + fb("locked") + "press A\n");
  expectError(fbOf("full"), "Error  7", "deleting file", "/FULL");
  expectError(fbOf("locked"), "Error  7", "deleting file", "/locked.txt");
  EXPECT_TRUE(onCard("/FULL/x.txt"));
  EXPECT_TRUE(onCard("/locked.txt"));
  EXPECT_EQ(browser->entryCount, 3u);
  EXPECT_TRUE(CardImage::consistent(image));
}

// A move out of a folder, completed in one of its folders, leaves it shorter: B back into it
// puts the cursor on its new last entry when the saved row lies past it, as after a delete.
TEST_F(FileMenu, BackIntoAFolderAMoveLeftShorterHighlightsItsNewLastEntry) {
  CardImage card(testDir());
  for (int i = 0; i < 6; i++) card.file("/f" + std::to_string(i) + ".txt", Bytes(10, 'f'));
  start(card.folder("/DIR").build());
  // f5 marked on the second page, DIR entered from the row below it, f5 moved in there.
  run("wait 1\npress RIGHT\n" + menu(3) +
      "press DOWN\npress A\nwait 1\npress C\nwait 1\npress A\nwait 1\n" + fb("moved") +
      "press B\nwait 1\n" + fb("back") + "press UP\nwait 1\n" + fb("up"));
  EXPECT_TRUE(probe::textAt(fbOf("moved"), "f5.txt", 35, rowY(0), 3));
  EXPECT_FALSE(browser->movePending);
  const Shot back = fbOf("back");
  EXPECT_TRUE(probe::textAt(back, "/", 15, 12, 3));
  EXPECT_TRUE(probe::filled(back, 5, rowY(0) - 2, 210, 2, Palette::kHighlight));
  EXPECT_TRUE(probe::textAt(back, "DIR", 35, rowY(0), Palette::kTextOnDark));
  EXPECT_TRUE(
      probe::filled(back, 5, rowY(1) - 2, 210, 4 * 30, Palette::kListBackground));  // nothing below
  EXPECT_EQ(browser->entryCount, 6u);
  EXPECT_TRUE(probe::textAt(fbOf("up"), "f4.txt", 35, rowY(4), 3));
  EXPECT_TRUE(onCard("/DIR/f5.txt"));
  EXPECT_FALSE(onCard("/f5.txt"));
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST_F(FileMenu, DeletingTheLastEntryOfAPageMovesTheCursorToTheNewLast) {
  CardImage card(testDir());
  for (int i = 0; i < 6; i++) card.file("/f" + std::to_string(i) + ".txt", Bytes(10, 'f'));
  start(card.build());
  run("wait 1\npress RIGHT\n" + menu(4) + "press A\nwait 1\n" + fb("after") + "press UP\nwait 1\n" +
      fb("up"));
  EXPECT_EQ(browser->entryCount, 5u);  // f5 deleted, then UP from f4 to f3
  const Shot after = fbOf("after");
  EXPECT_TRUE(probe::textAt(after, "f4.txt", 35, rowY(4), 3));
  EXPECT_TRUE(probe::filled(after, 217, 26, 2, 145, 1));  // one page: no slider
  EXPECT_TRUE(probe::textAt(fbOf("up"), "f3.txt", 35, rowY(3), 3));
  // The only entry of a folder: the cursor stays at the top of the empty listing.
  start(CardImage(testDir() + "/one").file("/only.txt", Bytes(1, 'o')).build());
  run(menu(4) + "press A\nwait 1\n");
  EXPECT_EQ(browser->entryCount, 0u);
  EXPECT_EQ(browser->first + browser->cursor, 0u);
}

TEST_F(FileMenu, RenameTypesTheNewNameAndRefusesWhatIsNotAName) {
  start(CardImage(testDir())
            .file("/a.txt", Bytes(700, 'a'))
            .file("/other.txt", Bytes(1, 'o'))
            .build());
  // The keyboard offers the current name; B twice removes "xt", then "md" makes a.tmd.
  run(menu(5) + "wait 1\n" + fb("keyboard") +
      KeyboardScript().back().back().type("md").enter().script() + "wait 1\n" + fb("renamed"));
  EXPECT_TRUE(probe::textAt(fbOf("keyboard"), "enter file name", 17, 46, 3));
  EXPECT_TRUE(probe::textAt(fbOf("keyboard"), "a.txt", 7, 58, 0, font5x7, 2, 0));
  EXPECT_FALSE(onCard("/a.txt"));
  EXPECT_EQ(shellOutput("mtype -i '" + image + "' ::/a.tmd"), std::string(700, 'a'));
  // The renamed entry went to the end of the folder; the cursor kept its row. Unchanged: the
  // card says 8. With "/", a colon or only dots: 6, and the card is not touched.
  EXPECT_TRUE(probe::textAt(fbOf("renamed"), "other.txt", 35, rowY(0), 3));
  EXPECT_TRUE(probe::textAt(fbOf("renamed"), "a.tmd", 35, rowY(1), 0));
  run("press DOWN\n" + menu(5) + KeyboardScript().enter().script() + "wait 1\n" + fb("same") +
      "press A\n");
  expectError(fbOf("same"), "Error  8", "renaming file", "/a.tmd");
  const Bytes before = readHostFile(image);
  run(menu(5) + KeyboardScript().type("/x").enter().script() + "wait 1\n" + fb("slash") +
      "press A\n" + menu(5) + KeyboardScript().type(":").enter().script() + "wait 1\n" +
      fb("colon") + "press A\n" + menu(5) +
      KeyboardScript().back().back().back().back().back().type("..").enter().script() + "wait 1\n" +
      fb("dots") + "press A\n");
  expectError(fbOf("slash"), "Error  6", "renaming file", "/a.tmd");
  expectError(fbOf("colon"), "Error  6", "renaming file", "/a.tmd");
  expectError(fbOf("dots"), "Error  6", "renaming file", "/a.tmd");
  EXPECT_TRUE(readHostFile(image) == before);
  // Exit on the keyboard renames nothing.
  run(menu(5) + KeyboardScript().type("zz").exit().script() + "wait 1\n");
  EXPECT_TRUE(readHostFile(image) == before);
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST_F(FileMenu, ANameLongerThanTheKeyboardIsOfferedCut) {
  const std::string longName = "A name of forty characters, to be cut.txt";
  start(CardImage(testDir()).file("/" + longName, Bytes(5, 'l')).build());
  const Bytes before = readHostFile(image);
  // Taken back unedited: no rename to the shorter name, no dialog.
  run(menu(5) + "wait 1\n" + fb("offered") + KeyboardScript().enter().script() + "wait 1\n" +
      fb("after"));
  EXPECT_TRUE(readHostFile(image) == before);
  EXPECT_TRUE(probe::textAt(fbOf("after"), longName.substr(0, 20), 35, rowY(0), 3, font5x7, 1, 0));
  // Edited, the shorter name is what the user typed.
  run(menu(5) + KeyboardScript().back().type("!").enter().script() + "wait 1\n");
  EXPECT_TRUE(onCard('/' + longName.substr(0, 29) + "!"));
  EXPECT_FALSE(onCard("/" + longName));
}

TEST_F(FileMenu, NewFileAndNewFolder) {
  start(CardImage(testDir()).folder("/EMPTY").file("/keep.txt", Bytes(20, 'k')).build());
  // In an empty folder: the actions on an entry have none; a new file and folder can be made.
  run("wait 1\npress A\n" + menu(0) + "wait 1\n" + fb("noEntry") + "press A\n" + menu(6) +
      KeyboardScript().type("notes.txt").enter().script() + "wait 1\n" + fb("newFile") + menu(7) +
      "wait 1\n" + fb("proposed") + KeyboardScript().enter().script() + "wait 1\n" +
      fb("newFolder"));
  expectError(fbOf("noEntry"), "Error 0", "No file selected");
  EXPECT_TRUE(probe::textAt(fbOf("newFile"), "notes.txt", 35, rowY(0), 3));
  EXPECT_EQ(shellOutput("mdir -b -i '" + image + "' ::/EMPTY/notes.txt"), "::/EMPTY/notes.txt\n");
  EXPECT_TRUE(probe::textAt(fbOf("proposed"), "enter folder name", 17, 46, 3));
  EXPECT_TRUE(probe::textAt(fbOf("proposed"), "New Folder", 7, 58, 0, font5x7, 2, 0));
  EXPECT_TRUE(probe::textAt(fbOf("newFolder"), "New Folder", 35, rowY(1), 0));
  EXPECT_TRUE(CardImage::hasFolder(image, "/EMPTY/New Folder"));
  EXPECT_EQ(browser->entryCount, 2u);
  // Again: the folder exists (8); a new file on an existing name keeps its contents; a name
  // that is no name is refused (6) and makes nothing.
  run(menu(7) + KeyboardScript().enter().script() + "wait 1\n" + fb("again") +
      "press A\npress B\nwait 1\npress DOWN\n" + menu(6) +
      KeyboardScript().type("keep.txt").enter().script() + "wait 1\n" + fb("existing") + menu(6) +
      KeyboardScript().type("a\\b").enter().script() + "wait 1\n" + fb("badFile") + "press A\n" +
      menu(7) + KeyboardScript().exit().script() + "wait 1\n" + fb("cancelled"));
  EXPECT_EQ(shellOutput("mtype -i '" + image + "' ::/keep.txt"), std::string(20, 'k'));
  EXPECT_TRUE(probe::textAt(fbOf("existing"), "keep.txt", 35, rowY(1), 3));
  expectError(fbOf("again"), "Error  8", "mkdir error", "/EMPTY/New Folder");
  expectError(fbOf("badFile"), "Error  6", "file create error", "/a\\b");
  EXPECT_EQ(browser->path, "");
  EXPECT_EQ(shellOutput("mdir -/ -b -i '" + image + "' ::/ | sort"),
            "::/EMPTY/\n::/EMPTY/New Folder/\n::/EMPTY/notes.txt\n::/keep.txt\n");
  EXPECT_TRUE(CardImage::consistent(image));
}

}  // namespace
