// The card browser as a user meets it: scripted keys in, the screen buffer and the LCD out.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "BrowserFixture.h"
#include "BrowserRun.h"
#include "PopWriter.h"
#include "browser/FileInfo.h"
#include "browser/Pop.h"
#include "browser/SDBrowse.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "platform/host/VirtualTime.h"
#include "platform/host/fat/CardSlot.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace {

// Row tops of the five rows of a page.
constexpr int rowY(int row) { return 27 + 30 * row; }

// The browser run as the application runs it (BrowserRun), with the LCD's captures too.
class Browser : public BrowserRun {
 protected:
  // A script line that captures the LCD under a name, and the capture.
  std::string lcd(const std::string& name) { return "lcd " + testDir() + "/" + name + ".lcd\n"; }
  Shot lcdOf(const std::string& name) { return readLcd(testDir() + "/" + name + ".lcd"); }

  // The row that is highlighted, or -1.
  static int highlighted(const Shot& fb) {
    int found = -1;
    for (int row = 0; row < 5; row++)
      if (fb.at(6, rowY(row) - 2) == 7 && fb.at(213, rowY(row) + 25) == 7) found = row;
    return found;
  }

  Shot shown() const { return probe::take(*harness); }
};

Bytes sized(size_t n) { return Bytes(n, 0x41); }

TEST_F(Browser, ListingLayout) {
  start(CardImage(testDir())
            .folder("/GAMES")
            .file("/notes.txt", sized(1536))
            .file("/empty.dat", sized(0))
            .file("/big.raw", sized(10240))
            .file("/odd.rom", sized(2047))
            .build());
  run(fb("loading") + "wait 2\n" + fb("root") + "press DOWN\nwait 1\n" + fb("down"));
  // The waiting notice while the root is counted, until the first draw replaces it.
  EXPECT_TRUE(probe::textAt(fbOf("loading"), "Loading SD Card..", 16, 70, 5));
  Shot f = fbOf("root");
  EXPECT_FALSE(probe::query::filled(f, 0, 10, 220, 12, 1));  // the strip carries the header text
  EXPECT_TRUE(probe::pixelIs(f, 0, 10, 1));
  EXPECT_TRUE(probe::pixelIs(f, 219, 21, 1));
  EXPECT_TRUE(probe::textAt(f, "/", 15, 12, 3));
  EXPECT_TRUE(probe::pixelIs(f, 0, 22, 6));  // background
  EXPECT_TRUE(probe::pixelIs(f, 219, 175, 6));
  EXPECT_TRUE(probe::filled(f, 217, 26, 2, 145, 1));  // track without a slider
  EXPECT_TRUE(probe::pixelIs(f, 217, 25, 6));
  EXPECT_TRUE(probe::pixelIs(f, 217, 171, 6));
  // Rows: boxes, the first highlighted.
  EXPECT_EQ(highlighted(f), 0);
  EXPECT_TRUE(probe::pixelIs(f, 5, rowY(1) - 2, 3));
  EXPECT_TRUE(probe::pixelIs(f, 214, rowY(1) + 25, 3));
  EXPECT_TRUE(probe::pixelIs(f, 4, rowY(1), 6));
  EXPECT_TRUE(probe::pixelIs(f, 215, rowY(1), 6));
  EXPECT_TRUE(probe::pixelIs(f, 100, rowY(1) + 26, 6));  // the gap between rows
  // Icons, names, sizes.
  EXPECT_TRUE(probe::bitmapAt(f, Icons::Files::Folder, 7, rowY(0)));
  EXPECT_TRUE(probe::textAt(f, "GAMES", 35, rowY(0), 3));
  EXPECT_TRUE(probe::bitmapAt(f, Icons::Files::Txt, 7, rowY(1)));
  EXPECT_TRUE(probe::textAt(f, "notes.txt", 35, rowY(1), 0));
  const std::pair<int, const char*> sizes[] = {
      {1, "1.5 KB"}, {2, "0.0 KB"}, {3, "10.0 KB"}, {4, "1.9 KB"}};
  for (const auto& [row, text] : sizes) {
    int width = 4 * int(std::string(text).size());
    EXPECT_TRUE(probe::textAt(f, text, 210 - width, rowY(row) + 19, 15, font3x5)) << text;
  }
  EXPECT_TRUE(probe::bitmapAt(f, Icons::Files::Snd, 7, rowY(3)));
  EXPECT_TRUE(probe::bitmapAt(f, Icons::Files::Rom, 7, rowY(4)));
  // The folder row has no size.
  for (int x = 150; x < 212; x++) ASSERT_TRUE(probe::pixelIsNot(f, x, rowY(0) + 21, 15)) << x;

  Shot d = fbOf("down");
  EXPECT_EQ(highlighted(d), 1);
  EXPECT_TRUE(probe::textAt(d, "GAMES", 35, rowY(0), 0));
  EXPECT_TRUE(probe::textAt(d, "notes.txt", 35, rowY(1), 3));
  // A pending move shows its mark at the right end of the header.
  EXPECT_TRUE(probe::pixelIs(d, 205, 10, 1));
  browser->movePending = 1;
  browser->redraw = 1;
  run("wait 1\n" + fb("move"));
  Shot m = fbOf("move");
  EXPECT_TRUE(probe::filled(m, 205, 10, 2, 12, 3));
  EXPECT_TRUE(probe::bitmapAt(m, Icons::Actions::Move, 207, 12));
  EXPECT_TRUE(probe::pixelIs(m, 204, 10, 1));
  EXPECT_TRUE(probe::pixelIs(m, 217, 10, 1));
}

TEST_F(Browser, DrawsOnlyWhenSomethingChanged) {
  start(CardImage(testDir()).file("/a.txt", sized(1)).file("/b.txt", sized(2)).build());
  run("wait 3\n");
  // Paint over the listing: idle frames must leave it, and read nothing from the card.
  Display::setColor(13);
  Display::fillRect(0, 10, 220, 166);
  uint64_t reads = CardSlot::instance().device().readsDone();
  run("wait 10\n");
  EXPECT_TRUE(probe::filled(shown(), 0, 10, 220, 166, 13));
  EXPECT_EQ(CardSlot::instance().device().readsDone(), reads);
  // A key that changes nothing (UP on the first row) draws nothing either.
  run("press UP\nwait 2\n");
  EXPECT_TRUE(probe::filled(shown(), 0, 10, 220, 166, 13));
  run("press DOWN\nwait 1\n");
  EXPECT_EQ(highlighted(shown()), 1);
}

TEST_F(Browser, FoldersInAndOut) {
  start(CardImage(testDir())
            .file("/readme.txt", sized(5))
            .folder("/GAMES")
            .folder("/GAMES/ARCADE")
            .file("/GAMES/ARCADE/x.txt", sized(5))
            .build());
  bool left =
      run("wait 1\npress DOWN\npress A\nwait 1\n" + fb("games") + "press A\nwait 1\n" +
          fb("arcade") + "press B\nwait 1\n" + fb("back") + "press B\nwait 1\n" + fb("root"));
  EXPECT_FALSE(left);
  EXPECT_TRUE(probe::textAt(fbOf("games"), "/GAMES/", 15, 12, 3));
  EXPECT_TRUE(probe::textAt(fbOf("games"), "ARCADE", 35, rowY(0), 3));
  EXPECT_TRUE(probe::textAt(fbOf("arcade"), "/GAMES/ARCADE/", 15, 12, 3));
  EXPECT_TRUE(probe::textAt(fbOf("arcade"), "x.txt", 35, rowY(0), 3));
  EXPECT_TRUE(probe::textAt(fbOf("back"), "/GAMES/", 15, 12, 3));
  Shot root = fbOf("root");
  EXPECT_TRUE(probe::textAt(root, "/", 15, 12, 3));
  // Only one position is kept: the root gets the one GAMES had when ARCADE was entered.
  EXPECT_EQ(highlighted(root), 0);
  EXPECT_EQ(browser->path, "");
  // B at the root leaves the browser.
  EXPECT_TRUE(run("press B\n"));
}

// The header holds as much of the path as the kit prints on one line from x = 15: up to 34
// characters; a longer one stays on that line too instead of wrapping over the listing.
TEST_F(Browser, HeaderLineOfLongPaths) {
  for (const size_t length : {31, 32, 33}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    harness.reset();
    started = false;
    start(CardImage(testDir()).folder("/" + name).build());
    run("wait 1\npress A\nwait 1\n" + fb("header"));
    const Shot h = fbOf("header");
    if (length + 2 <= 34) {
      EXPECT_TRUE(probe::textAt(h, "/" + name + "/", 15, 12, 3));
    }
    EXPECT_TRUE(probe::filled(h, 0, 22, 220, 3, 6));
    delete browser;
    browser = nullptr;
  }
}

TEST_F(Browser, SixEntriesMakeTwoPages) {
  CardImage card(testDir());
  for (int i = 0; i < 6; i++) card.file("/f" + std::to_string(i) + ".txt", sized(10));
  start(card.build());
  run("wait 1\n" + fb("p1") + "press DOWN\npress DOWN\npress RIGHT\nwait 1\n" + fb("p2") +
      "press RIGHT\nwait 1\n" + fb("p2again") + "press DOWN\nwait 1\n" + "press LEFT\nwait 1\n" +
      fb("p1again") + "press LEFT\nwait 1\n" + fb("p1still"));
  Shot p1 = fbOf("p1");
  EXPECT_TRUE(probe::filled(p1, 217, 26, 2, 72, 3));  // 145 / 2 pages
  EXPECT_TRUE(probe::filled(p1, 217, 98, 2, 73, 1));
  Shot p2 = fbOf("p2");
  EXPECT_TRUE(probe::filled(p2, 217, 26, 2, 72, 1));
  EXPECT_TRUE(probe::filled(p2, 217, 98, 2, 72, 3));
  EXPECT_TRUE(probe::pixelIs(p2, 217, 170, 1));
  EXPECT_TRUE(probe::textAt(p2, "f5.txt", 35, rowY(0), 3));
  EXPECT_EQ(highlighted(p2), 0);
  EXPECT_TRUE(probe::pixelIs(p2, 100, rowY(1), 6));  // no second row
  EXPECT_TRUE(probe::sameInBox(fbOf("p2again"), p2, 0, 0, probe::kW,
                               probe::kH));  // RIGHT on the last page, DOWN on the last entry
  Shot back = fbOf("p1again");
  EXPECT_EQ(highlighted(back), 0);
  EXPECT_TRUE(probe::textAt(back, "f0.txt", 35, rowY(0), 3));
  EXPECT_TRUE(probe::sameInBox(fbOf("p1still"), back, 0, 0, probe::kW, probe::kH));
}

TEST_F(Browser, FiveEntriesIgnoreLeftAndRight) {
  CardImage card(testDir());
  for (int i = 0; i < 5; i++) card.file("/f" + std::to_string(i) + ".txt", sized(10));
  start(card.build());
  run("wait 1\n" + fb("a") + "press RIGHT\nwait 1\npress LEFT\nwait 1\n" + fb("b"));
  EXPECT_TRUE(probe::filled(fbOf("a"), 217, 26, 2, 145, 1));
  EXPECT_TRUE(probe::sameInBox(fbOf("b"), fbOf("a"), 0, 0, probe::kW, probe::kH));
  EXPECT_EQ(browser->first, 0u);
}

TEST_F(Browser, UpAndDownAcrossPages) {
  CardImage card(testDir());
  for (int i = 0; i < 10; i++) card.file("/f" + std::to_string(i) + ".txt", sized(10));
  start(card.build());
  // Row 4 to row 0 of page 2; UP back to row 4 of page 1.
  run("wait 1\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\nwait 1\n" + fb("p2") +
      "press UP\nwait 1\n" + fb("p1"));
  EXPECT_EQ(highlighted(fbOf("p2")), 0);
  EXPECT_TRUE(probe::textAt(fbOf("p2"), "f5.txt", 35, rowY(0), 3));
  EXPECT_EQ(highlighted(fbOf("p1")), 4);
  EXPECT_TRUE(probe::textAt(fbOf("p1"), "f4.txt", 35, rowY(4), 3));
  // DOWN on the last entry (row 4 of page 2) stays; there is no page 3.
  run("press RIGHT\nhold DOWN 12\nwait 1\n");
  EXPECT_EQ(browser->first, 5u);
  EXPECT_EQ(browser->cursor, 4u);
  // UP held runs back to the top and stops there.
  run("hold UP 20\nwait 1\n");
  EXPECT_EQ(browser->first, 0u);
  EXPECT_EQ(browser->cursor, 0u);
}

struct KeyCase {
  const char* keys;
  uint32_t first, cursor;
  const char* path;
};

// Held keys: LEFT and RIGHT page every fifth frame, UP and DOWN move every frame, A and B act
// once a press. The first key that applies ends the frame: paging hides DOWN, but a RIGHT
// that does not apply (5 entries or fewer, or between its repeats) leaves the frame to it.
TEST_F(Browser, HeldKeysAndTheirPrecedence) {
  CardImage card(testDir());
  card.folder("/D0").folder("/D0/D1").folder("/D0/D1/D2").file("/D0/D1/a.txt", sized(1));
  for (int i = 1; i < 20; i++) card.file("/f" + std::to_string(i) + ".txt", sized(1));
  const std::string image = card.build();
  const KeyCase cases[] = {
      {"hold RIGHT 5", 5, 0, ""},
      {"hold RIGHT 6", 10, 0, ""},
      {"hold RIGHT 30", 15, 0, ""},
      {"hold RIGHT 11\nhold LEFT 5", 10, 0, ""},
      {"hold RIGHT 11\nhold LEFT 6", 5, 0, ""},
      {"hold DOWN 7", 5, 2, ""},
      {"hold DOWN 7\nhold UP 4", 0, 3, ""},
      {"down RIGHT\nhold DOWN 1\nup RIGHT", 5, 0, ""},
      {"down RIGHT\nhold DOWN 2\nup RIGHT", 5, 1, ""},
      // LEFT on the first page moves nothing, and still ends the frame.
      {"down LEFT\nhold DOWN 1\nup LEFT", 0, 0, ""},
      {"hold A 20", 0, 0, "/D0"},
      {"press A\nwait 1\nhold A 20\nhold B 20", 0, 0, "/D0"},
      // In D0 (one entry) RIGHT does not apply, and A held with it enters D1.
      {"press A\nwait 1\ndown RIGHT\nhold A 1\nup RIGHT", 0, 0, "/D0/D1"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    harness.reset();
    started = false;
    start(image);
    run(std::string("wait 1\n") + c.keys + "\nwait 1\n");
    EXPECT_EQ(browser->first, c.first);
    EXPECT_EQ(browser->cursor, c.cursor);
    EXPECT_EQ(browser->path, c.path);
    delete browser;
    browser = nullptr;
  }
}

TEST_F(Browser, OnlyOnePositionIsRemembered) {
  CardImage card(testDir());
  for (int i = 0; i < 6; i++) card.file("/r" + std::to_string(i) + ".txt", sized(1));
  card.folder("/MIDDLE");          // index 6: page 2, row 1
  card.file("/r6.txt", sized(1));  // index 7: page 2, row 2
  for (int i = 0; i < 7; i++) card.file("/MIDDLE/m" + std::to_string(i) + ".txt", sized(1));
  card.folder("/MIDDLE/INNER");  // index 7: page 2, row 2
  card.file("/MIDDLE/INNER/i.txt", sized(1));
  start(card.build());
  run("wait 1\npress RIGHT\npress DOWN\npress A\n"              // into MIDDLE from (5, 1)
      "press RIGHT\npress DOWN\npress DOWN\npress A\nwait 1\n"  // into INNER from (5, 2)
      + fb("inner") + "press B\nwait 1\n" + fb("middle") + "press B\nwait 1\n" + fb("root"));
  EXPECT_TRUE(probe::textAt(fbOf("inner"), "/MIDDLE/INNER/", 15, 12, 3));
  EXPECT_EQ(highlighted(fbOf("middle")), 2);
  EXPECT_TRUE(probe::textAt(fbOf("middle"), "INNER", 35, rowY(2), 3));
  // The root gets the middle folder's position, page 2, row 2, not its own row 1.
  Shot root = fbOf("root");
  EXPECT_TRUE(probe::textAt(root, "/", 15, 12, 3));
  EXPECT_EQ(browser->first, 5u);
  EXPECT_EQ(browser->cursor, 2u);
  EXPECT_EQ(highlighted(root), 2);
  EXPECT_TRUE(probe::textAt(root, "MIDDLE", 35, rowY(1), 0));
  EXPECT_TRUE(probe::textAt(root, "r6.txt", 35, rowY(2), 3));
  // A root left shorter than that position (r6.txt moved into INNER) gets its last entry.
  run("press C\npress DOWN\npress DOWN\npress DOWN\npress A\n"  // Move r6.txt
      "press UP\npress A\nwait 1\npress RIGHT\npress DOWN\npress DOWN\npress A\nwait 1\n"
      "press C\nwait 1\npress A\nwait 1\npress B\nwait 1\npress B\nwait 1\n" +
      fb("shorter"));
  EXPECT_EQ(browser->entryCount, 7u);
  EXPECT_EQ(browser->first, 5u);
  EXPECT_EQ(browser->cursor, 1u);
  EXPECT_EQ(highlighted(fbOf("shorter")), 1);
  EXPECT_TRUE(probe::textAt(fbOf("shorter"), "MIDDLE", 35, rowY(1), 3));
}

TEST_F(Browser, EmptyFolder) {
  start(CardImage(testDir()).folder("/EMPTY").build());
  run("wait 1\npress A\nwait 1\n" + fb("empty") + "press A\nwait 3\npress DOWN\nwait 1\n" +
      fb("after"));
  Shot e = fbOf("empty");
  EXPECT_TRUE(probe::textAt(e, "/EMPTY/", 15, 12, 3));
  EXPECT_EQ(highlighted(e), -1);
  EXPECT_TRUE(probe::filled(e, 0, 22, 217, 154, 6));
  EXPECT_TRUE(probe::sameInBox(fbOf("after"), e, 0, 0, probe::kW, probe::kH));
  EXPECT_EQ(browser->path, "/EMPTY");
}

// The type tests go by texts anywhere in the path, all lower or all upper case.
TEST_F(Browser, TypeIcons) {
  Bytes program = {0x00, 0x80, 0x00, 0x10, 1, 2, 3, 4};
  start(CardImage(testDir())
            .file("/song.wav.txt", sized(3))  // page 1
            .folder("/game.pop")
            .file("/photo.BMP", sized(3))
            .file("/image.Bmp", sized(3))
            .file("/prog.bin", program)
            .file("/two.bin", Bytes{0x00, 0x80})  // page 2
            .file("/data.BIN", Bytes{1, 2, 3, 4, 5})
            .file("/tune.snd", sized(3))
            .file("/loader.der", sized(3))
            .file("/misc.xyz", sized(3))
            .build());
  run("wait 1\n" + fb("p1") + "press RIGHT\nwait 1\n" + fb("p2"));
  Shot p1 = fbOf("p1"), p2 = fbOf("p2");
  EXPECT_TRUE(probe::bitmapAt(p1, Icons::Files::Wav, 7, rowY(0)));
  EXPECT_TRUE(probe::bitmapAt(p1, Icons::Files::Folder, 7, rowY(1)));
  EXPECT_TRUE(probe::bitmapAt(p1, Icons::Files::Bmp, 7, rowY(2)));
  EXPECT_TRUE(probe::bitmapAt(p1, Icons::Files::File, 7, rowY(3)));
  EXPECT_TRUE(probe::bitmapAt(p1, Icons::Files::PokiBin, 7, rowY(4)));
  EXPECT_FALSE(probe::query::bitmapAt(p1, Icons::Files::Bin, 7, rowY(4)));
  EXPECT_TRUE(probe::bitmapAt(p2, Icons::Files::Bin, 7, rowY(0)));
  EXPECT_TRUE(probe::bitmapAt(p2, Icons::Files::Bin, 7, rowY(1)));
  EXPECT_FALSE(probe::query::bitmapAt(p2, Icons::Files::PokiBin, 7, rowY(1)));
  EXPECT_TRUE(probe::bitmapAt(p2, Icons::Files::Snd, 7, rowY(2)));
  EXPECT_TRUE(probe::bitmapAt(p2, Icons::Files::Der, 7, rowY(3)));
  EXPECT_TRUE(probe::bitmapAt(p2, Icons::Files::File, 7, rowY(4)));
}

// What A opens, by the open action's order of tests.
TEST_F(Browser, OpenActions) {
  Picture picture = pattern(100, 50, 3);
  Bytes bmp = imageMagickBmp(picture);
  std::string image = CardImage(testDir())
                          .file("/song.wav.txt", sized(3))
                          .folder("/game.pop")
                          .file("/photo.BMP", bmp)
                          .file("/image.Bmp", bmp)
                          .file("/game.pop/inside.txt", sized(3))
                          .build();
  start(image);
  run("wait 1\npress A\nwait 1\n" + fb("player") + "press B\nwait 1\n" + fb("list") +
      "press DOWN\npress A\nwait 1\n" + fb("folder") +
      "press B\nwait 1\n"
      "press DOWN\npress A\nwait 3\n" +
      lcd("picture") + fb("under") + "press B\nwait 2\n" + fb("listAgain") + lcd("listLcd") +
      "press DOWN\npress A\nwait 1\n" + fb("mixed"));
  // song.wav.txt (its path holds ".wav"): the sound player, left with B.
  EXPECT_TRUE(probe::textAt(fbOf("player"), "song.wav.txt", 30, 30, Palette::kWhite, font5x7, 2));
  Shot list = fbOf("list");
  EXPECT_EQ(highlighted(list), 0);
  EXPECT_TRUE(probe::textAt(fbOf("folder"), "/game.pop/", 15, 12, 3));
  // photo.BMP: the picture straight on the LCD, kept while the keys are polled.
  Shot shown = lcdOf("picture");
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 100; x++)
      ASSERT_TRUE(probe::lcdPixelIs(shown, 60 + x, 63 + y, rgb565(picture.pixel(x, y))))
          << x << "," << y;
  EXPECT_TRUE(probe::lcdPixelIs(shown, 0, 0, 0));
  // The screen buffer under the picture still holds the listing: nothing went through it.
  EXPECT_TRUE(probe::sameInBox(fbOf("under"), fbOf("listAgain"), 0, 0, probe::kW, probe::kH));
  // Then the listing again, on the LCD as well.
  Shot again = fbOf("listAgain");
  EXPECT_EQ(highlighted(again), 2);
  EXPECT_TRUE(probe::textAt(again, "photo.BMP", 35, rowY(2), 3));
  Shot listLcd = lcdOf("listLcd");
  EXPECT_TRUE(probe::lcdPixelIs(listLcd, 60, 63, popPalette[again.at(60, 63)]));
  // image.Bmp (mixed case) is no picture: its file information.
  Shot mixed = fbOf("mixed");
  EXPECT_TRUE(probe::textAt(mixed, "/image.Bmp", 16, 25, 4));
  EXPECT_TRUE(probe::textAt(mixed, "Size: " + Popup::sizeText(uint32_t(bmp.size())), 16, 33, 8));
}

struct TypeCase {
  const char* path;           // the file's full path
  const unsigned char* icon;  // its listing icon
  const char* opens;          // what A opens: player, picture, game, loader or info
};

// Every type text in both of its cases, and paths holding two of them: the listing and A each
// take the first text in their own order, found anywhere in the full path (folder names too).
// Every file holds the same picture, so what opens is decided by the path alone.
TEST_F(Browser, TypeTextsDecideIconAndOpenAction) {
  using namespace Icons::Files;
  const TypeCase cases[] = {
      {"/tune.snd", Snd, "player"},
      {"/tune.SND", Snd, "player"},
      {"/tune.RAW", Snd, "player"},
      {"/tune.WAV", Wav, "player"},
      {"/Tune.Wav", File, "info"},
      {"/notes.TXT", Txt, "info"},
      {"/eeprom.ROM", Rom, "info"},
      {"/prog.BIN", Bin, "info"},
      {"/loader.der", Der, "loader"},
      {"/LOADER.DER", Der, "loader"},
      {"/pic.bmp", Icons::Files::Bmp, "picture"},
      {"/GAME.POP", Icons::Files::Pop, "game"},
      {"/Game.Pop", File, "info"},
      {"/a.wav.pop", Icons::Files::Pop, "game"},
      {"/a.bmp.der", Der, "loader"},
      {"/a.der.raw", Snd, "loader"},
      {"/a.bmp.raw", Snd, "player"},
      {"/a.rom.txt", Txt, "info"},
      {"/a.txt.bin", Bin, "info"},
      {"/a.der.rom", Rom, "loader"},
      {"/TUNES.RAW/read.me", Snd, "player"},
  };
  const Picture picture = pattern(20, 10, 5);
  const Bytes bmp = imageMagickBmp(picture);
  auto showsPicture = [&](const Shot& lcd) {
    for (int y = 0; y < picture.height; y++)
      for (int x = 0; x < picture.width; x++)
        if (lcd.lcdAt(100 + x, 83 + y) != rgb565(picture.pixel(x, y))) return false;
    return true;
  };
  // What each viewer or dialog alone shows, looked for quietly (a look that finds nothing is
  // no failure): the texts' pixels, made before any device of this test runs.
  using Mask = std::vector<bool>;
  auto shows = [](const Shot& s, const Mask& m, uint8_t colour) {
    for (size_t i = 0; i < m.size(); i++)
      if (m[i] && s.px[i] != colour) return false;
    return true;
  };
  const Mask playing = probe::textMask("\x10 Now Playing", 30, 20);
  const Mask gameSize = probe::textMask("Size: " + Popup::sizeText(uint32_t(bmp.size())), 56, 45);
  std::vector<Mask> loaderPath, infoPath;
  for (const TypeCase& c : cases) {
    loaderPath.push_back(probe::textMask(c.path, 56, 45));
    infoPath.push_back(probe::textMask(c.path, 16, 25));
  }
  for (size_t i = 0; i < std::size(cases); i++) {
    const TypeCase& c = cases[i];
    const std::string path = c.path;
    SCOPED_TRACE(path);
    const size_t slash = path.rfind('/');
    CardImage card(testDir());
    if (slash > 0) card.folder(path.substr(0, slash));
    card.file(path, bmp);
    harness.reset();
    started = false;
    start(card.build());
    std::string enter = slash > 0 ? "press A\nwait 1\n" : "";
    run("wait 1\n" + enter + fb("list") + "press A\nwait 3\n" + fb("opened") + lcd("opened"));
    EXPECT_TRUE(probe::bitmapAt(fbOf("list"), c.icon, 7, rowY(0), 7));
    const Shot f = fbOf("opened");
    std::string opened = "nothing";
    if (shows(f, playing, Palette::kYellow))
      opened = "player";
    else if (showsPicture(lcdOf("opened")))
      opened = "picture";
    else if (shows(f, gameSize, Palette::kDetail))
      opened = "game";
    else if (shows(f, loaderPath[i], Palette::kHeadline))
      opened = "loader";
    else if (shows(f, infoPath[i], Palette::kHeadline))
      opened = "info";
    EXPECT_EQ(opened, c.opens);
    delete browser;
    browser = nullptr;
  }
}

// The listing looks for ".txt" before ".bmp", the open action for pictures before anything
// but games, loaders and sounds: a picture named like a text file shows the text icon and
// opens as a picture.
TEST_F(Browser, ListingAndOpeningTestTypesInTheirOwnOrder) {
  Picture picture = pattern(30, 20, 8);
  start(CardImage(testDir()).file("/notes.txt.bmp", imageMagickBmp(picture)).build());
  run("wait 1\n" + fb("list") + "press A\nwait 2\n" + lcd("picture"));
  EXPECT_TRUE(probe::bitmapAt(fbOf("list"), Icons::Files::Txt, 7, rowY(0)));
  EXPECT_TRUE(probe::lcdPixelIs(lcdOf("picture"), 95, 78, rgb565(picture.pixel(0, 0))));
}

TEST_F(Browser, BrokenPictureShowsItsErrorAndTheListingComesBack) {
  Bytes bad = imageMagickBmp(pattern(10, 10));
  bad[28] = 32;
  Shot expected =
      referenceScreen(6, [] { Popup::Error("ERROR", "Only 24 bits Bmp are supported", 0); });
  start(CardImage(testDir()).file("/bad.bmp", bad).file("/z.txt", sized(1)).build());
  run("wait 1\npress A\nwait 1\n" + fb("error") + "press A\nwait 1\n" + fb("list"));
  EXPECT_TRUE(probe::sameInBox(fbOf("error"), expected, 15, 43, 190, 90));
  EXPECT_EQ(highlighted(fbOf("list")), 0);
  EXPECT_TRUE(probe::textAt(fbOf("list"), "bad.bmp", 35, rowY(0), 3));
}

std::vector<uint16_t> shot(uint16_t seed) {
  std::vector<uint16_t> px(220 * 176);
  for (size_t i = 0; i < px.size(); i++) px[i] = uint16_t(seed * 4099 + i * 7);
  return px;
}

std::vector<uint8_t> icon24(uint8_t a, uint8_t b) {
  std::vector<uint8_t> px(24 * 24);
  for (size_t i = 0; i < px.size(); i++) px[i] = (i % 5) ? a : b;
  return px;
}

TEST_F(Browser, GamesWithIconsAuthorsAndScreenshots) {
  PopWriter full;
  full.addText(PopWriter::LongName, "Quern Racer");
  full.addText(PopWriter::Author, "Ada");
  full.addIcon24(icon24(12, 9));
  for (uint16_t s = 1; s <= 3; s++) full.addScreenshot(shot(s));
  full.setImage(PopWriter::programImage(256));
  PopWriter bare;
  bare.addText(PopWriter::LongName, "Bare");
  bare.setImage(PopWriter::programImage(256));
  start(CardImage(testDir())
            .file("/racer.pop", full.bytes())
            .file("/BARE.POP", bare.bytes())
            .build());
  run("wait 1\n" + fb("list") + "press A\nwait 1\n" + fb("page") + "press A\nwait 1\n" + lcd("s0") +
      "press A\nwait 1\n" + lcd("s1") + "press A\nwait 1\n" + lcd("s2") + "wait 5\n" +
      lcd("s2still") + "press A\nwait 1\n" + fb("back"));
  Shot list = fbOf("list");
  // The game's own icon, every index drawn (9 too, over the highlight).
  for (int i = 0; i < 24 * 24; i++)
    ASSERT_TRUE(probe::pixelIs(list, 7 + i % 24, rowY(0) + i / 24, (i % 5) ? 12 : 9)) << i;
  EXPECT_TRUE(probe::textAt(list, "by Ada", 35, rowY(0) + 19, 8, font3x5));
  EXPECT_TRUE(probe::bitmapAt(list, Icons::Files::Pop, 7, rowY(1)));
  EXPECT_TRUE(probe::textAt(list, "by ", 35, rowY(1) + 19, 8, font3x5, 1, 20));
  EXPECT_TRUE(probe::textAt(list, "BARE.POP", 35, rowY(1), 0));
  EXPECT_TRUE(probe::textAt(fbOf("page"), "Quern Racer", 56, 25, 4));
  for (int n = 0; n < 3; n++) {
    std::vector<uint16_t> got = lcdOf("s" + std::to_string(n)).lcd, want = shot(uint16_t(n + 1));
    ASSERT_TRUE(got == want) << "screenshot " << n;
  }
  EXPECT_TRUE(lcdOf("s2still").lcd == shot(3));
  // After the last screenshot A brings the listing back.
  EXPECT_EQ(highlighted(fbOf("back")), 0);
  EXPECT_TRUE(probe::textAt(fbOf("back"), "racer.pop", 35, rowY(0), 3));
  EXPECT_EQ(Pop::popFile, nullptr);
  // B leaves the screenshots at once.
  run("press A\nwait 1\npress A\nwait 1\npress B\nwait 1\n" + fb("afterB"));
  EXPECT_EQ(highlighted(fbOf("afterB")), 0);
  EXPECT_TRUE(probe::textAt(fbOf("afterB"), "racer.pop", 35, rowY(0), 3));
}

TEST_F(Browser, GameWithoutScreenshots) {
  PopWriter bare;
  bare.addText(PopWriter::LongName, "Bare");
  start(CardImage(testDir()).file("/bare.pop", bare.bytes()).build());
  run("wait 1\npress A\nwait 1\npress A\nwait 1\n" + fb("back"));
  EXPECT_EQ(highlighted(fbOf("back")), 0);
  EXPECT_TRUE(probe::textAt(fbOf("back"), "bare.pop", 35, rowY(0), 3));
}

TEST_F(Browser, FolderThatVanishesGoesBackUp) {
  Shot expected =
      referenceScreen(6, [] { Popup::Error("Error", "Cannot open the folder /OUTER/GONE", 0); });
  start(
      CardImage(testDir()).folder("/OUTER").folder("/OUTER/GONE").file("/z.txt", sized(1)).build());
  run("wait 1\npress A\npress A\nwait 1\n");
  ASSERT_EQ(browser->path, "/OUTER/GONE");
  ASSERT_EQ(f_unlink("/OUTER/GONE"), FR_OK);
  ASSERT_EQ(f_unlink("/OUTER"), FR_OK);
  run("press A\nwait 1\n" + fb("error") + "press A\nwait 1\n" + fb("root"));
  EXPECT_TRUE(probe::sameInBox(fbOf("error"), expected, 15, 43, 190, 90));
  EXPECT_EQ(browser->path, "");
  Shot root = fbOf("root");
  EXPECT_TRUE(probe::textAt(root, "/", 15, 12, 3));
  EXPECT_TRUE(probe::textAt(root, "z.txt", 35, rowY(0), 3));
}

TEST_F(Browser, CardPulledLeavesTheBrowser) {
  start(CardImage(testDir())
            .folder("/GAMES")
            .file("/GAMES/a.txt", sized(1))
            .file("/GAMES/b.txt", sized(1))
            .build());
  run("wait 1\npress A\nwait 1\n");
  ASSERT_EQ(browser->path, "/GAMES");
  HostCard::remove();
  bool left = run("press DOWN\nwait 1\n" + fb("error") + "press A\nwait 2\n");
  EXPECT_TRUE(left);
  Shot e = fbOf("error");
  EXPECT_TRUE(probe::pixelIs(e, 10, 80, 11));  // an error dialog's frame
}

// Sectors read and device time of drawing one page of a folder of 500 long names.
TEST_F(Browser, LargeFolderPageCost) {
  CardImage card(testDir());
  card.folder("/MANY");
  for (int i = 0; i < 500; i++) {
    char name[80];
    std::snprintf(name, sizeof name, "/MANY/A rather long file name number %03d of many.txt", i);
    card.file(name, sized(size_t(i)));
  }
  start(card.build());
  browser->path = "/MANY";
  run("wait 1\n");
  ASSERT_EQ(browser->entryCount, 500u);
  uint64_t lastSectors = 0;
  auto measure = [&](uint32_t first, const char* label) {
    browser->first = first;
    browser->cursor = 0;
    browser->redraw = 1;
    uint64_t reads = CardSlot::instance().device().readsDone();
    uint64_t t = VirtualTime::nowUs();
    browser->draw();
    uint64_t sectors = CardSlot::instance().device().readsDone() - reads;
    uint64_t us = VirtualTime::nowUs() - t;
    std::printf("%s page (entries %u..%u): %llu sectors read, %.1f ms device time\n", label, first,
                first + 4, (unsigned long long)sectors, us / 1000.0);
    RecordProperty(std::string(label) + "_sectors", int(sectors));
    RecordProperty(std::string(label) + "_us", int(us));
    lastSectors = sectors;
    return us;
  };
  uint64_t firstUs = measure(0, "first");
  uint64_t lastUs = measure(495, "last");
  Shot f = shown();
  EXPECT_TRUE(probe::textAt(f, "A rather long file name number 499 of many.txt", 35, rowY(4), 0));

  // What the card layer charges for one pass over the folder and for one status query.
  uint64_t reads = CardSlot::instance().device().readsDone();
  DirHandle* dir = sdFs->opendir("/MANY");
  while (dir->readdir()) {
  }
  dir->closedir();
  uint64_t pass = CardSlot::instance().device().readsDone() - reads;
  reads = CardSlot::instance().device().readsDone();
  FILINFO info{};
  ASSERT_EQ(f_stat("/MANY/A rather long file name number 499 of many.txt", &info), FR_OK);
  uint64_t stat = CardSlot::instance().device().readsDone() - reads;
  std::printf("one pass over the folder: %llu sectors; f_stat of its last entry: %llu sectors\n",
              (unsigned long long)pass, (unsigned long long)stat);
  // Right after the count the last page reads from the count's last mark before it, with at
  // most one sector for each row's status query: far less than a pass, within 20 ms.
  EXPECT_LE(lastSectors, pass / 4);
  EXPECT_LT(lastUs, 20000u);
  EXPECT_LE(firstUs, lastUs);
}

}  // namespace

namespace {

// An entry whose 8.3 name is all blanks (left so by another system, no long name) is not
// listed: the count, the pages and the rows are those of the same card without it, and
// browsing repairs nothing behind the user's back.
TEST_F(Browser, EntryWithoutANameIsNotListed) {
  CardImage card(testDir());
  for (const char* name :
       {"/a.txt", "/b.txt", "/c.txt", "/NONAME.BIN", "/d.txt", "/e.txt", "/f.txt"})
    card.file(name, sized(std::string(name).size() * 100));
  const std::string blank = card.build(), without = card.build();
  auto patch = [](const std::string& image, bool erase) {
    Bytes b = readHostFile(image);
    for (size_t at = 0; at + 32 <= b.size(); at += 32) {
      if (std::memcmp(&b[at], "NONAME  BIN", 11) != 0) continue;
      if (erase)
        b[at] = 0xE5;
      else
        std::memset(&b[at], ' ', 11);
      writeHostFile(image, b);
      return;
    }
    ADD_FAILURE() << "no entry NONAME.BIN in " << image;
  };
  patch(blank, false);
  patch(without, true);
  const std::string fsckBefore =
      support::shellOutput("fsck.fat -n '" + blank + "' 2>&1 | tail -n +2");
  const std::string script = "wait 1\n" + fb("p1") +
                             "press DOWN\npress DOWN\npress DOWN\nwait 1\n" + fb("row3") +
                             "press RIGHT\nwait 1\n" + fb("p2") + "press UP\nwait 1\n" + fb("back");
  std::map<std::string, Shot> shots;
  for (const std::string& image : {without, blank}) {
    harness.reset();
    started = false;
    start(image);
    run(script);
    EXPECT_EQ(browser->entryCount, 6u) << image;
    for (const char* name : {"p1", "row3", "p2", "back"}) {
      Shot s = fbOf(name);
      if (image == without)
        shots[name] = s;
      else
        EXPECT_TRUE(probe::sameInBox(s, shots[name], 0, 0, probe::kW, probe::kH)) << name;
    }
    delete browser;
    browser = nullptr;
  }
  EXPECT_TRUE(probe::textAt(shots["row3"], "d.txt", 35, rowY(3), 3));
  EXPECT_TRUE(probe::textAt(shots["p2"], "f.txt", 35, rowY(0), 3));
  harness.reset();
  EXPECT_EQ(support::shellOutput("fsck.fat -n '" + blank + "' 2>&1 | tail -n +2"), fsckBefore);
}

}  // namespace
