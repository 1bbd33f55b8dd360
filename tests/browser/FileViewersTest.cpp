// The file menu's "Open as": the menu of viewers, the text viewer and the hex viewer, as a user
// meets them, and their pages against the file's bytes at the start, the middle and the end of
// a file of 100 MB.
#include <gtest/gtest.h>

#include <cstdio>

#include "BrowserRun.h"
#include "browser/HexViewer.h"
#include "browser/SDBrowse.h"
#include "browser/TextViewer.h"
#include "platform/Pokitto.h"
#include "platform/host/fat/CardSlot.h"
#include "platform/kit/HeapBudget.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace {

constexpr int rowY(int row) { return 27 + 30 * row; }
// The text viewer's lines and the hex viewer's rows.
constexpr int lineY(int line) { return 15 + 8 * line; }
constexpr int hexY(int row) { return 13 + 10 * row; }
const std::string kBlock(1, TextFit::kReplacement);

class Viewers : public BrowserRun {
 protected:
  // C, "Open as", then the viewer by its place in the menu.
  static std::string openAs(int item) {
    std::string s = "wait 1\npress C\npress DOWN\npress A\nwait 1\n";
    for (int i = 0; i < item; i++) s += "press DOWN\n";
    return s + "press A\nwait 1\n";
  }
};

std::string hex2(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02x", v & 0xFF);
  return b;
}

TEST_F(Viewers, TheMenuOffersTheFilesOwnViewerFirstAndNothingForFolders) {
  start(CardImage(testDir())
            .file("/a.txt", Bytes(10, 'a'))
            .file("/tune.wav", Bytes(3000, 0x80))
            .folder("/DIR")
            .build());
  run("wait 1\npress C\npress DOWN\npress A\nwait 1\n" + fb("text") + "press B\nwait 1\n" +
      fb("back") + "press DOWN\nwait 1\npress C\npress DOWN\npress A\nwait 1\n" + fb("sound") +
      "press A\nwait 1\n");
  // Two entries: the frame's top at 88 - 5 * 2 - 10; three: at 88 - 15 - 10.
  const Shot text = fbOf("text");
  EXPECT_TRUE(probe::textAt(text, "Open as", 20, 71, 0));
  EXPECT_TRUE(probe::textAt(text, "Text", 35, 85, 3));
  EXPECT_TRUE(probe::textAt(text, "Hex", 35, 95, 0));
  EXPECT_TRUE(probe::textAt(fbOf("back"), "a.txt", 35, rowY(0), 3));
  const Shot sound = fbOf("sound");
  EXPECT_TRUE(probe::textAt(sound, "Sound", 35, 80, 3));
  EXPECT_TRUE(probe::textAt(sound, "Text", 35, 90, 0));
  EXPECT_TRUE(probe::textAt(sound, "Hex", 35, 100, 0));
  EXPECT_EQ(browser->subScreen, SDBrowse::kSoundPlayer);
  // On a folder the menu answers as it always did.
  run("press B\nwait 1\npress DOWN\nwait 1\npress C\npress DOWN\npress A\nwait 1\n" + fb("folder") +
      "press A\nwait 1\n");
  EXPECT_TRUE(probe::textAt(fbOf("folder"), "Not implemented", 16, 70, 11, font5x7, 1, 0));
  EXPECT_EQ(browser->subScreen, SDBrowse::kListing);
}

TEST_F(Viewers, TextIsWrappedAtTheFrameWithBlocksForWhatTheFontHasNot) {
  const std::string words = "The quick brown fox jumps over the lazy dog again and again.";
  const std::string text = "First line\r\n" + words + "\n\nGr\xc3\xbc\xc3\x9f" + "e \xff\x80!\n" +
                           std::string(34, 'x') + "\nlast";
  start(CardImage(testDir()).file("/notes.txt", Bytes(text.begin(), text.end())).build());
  run(openAs(0) + fb("page") + "press DOWN\nwait 1\n" + fb("down") + "press UP\nwait 1\n" +
      fb("up") + "press B\nwait 1\n" + fb("back"));
  const Shot page = fbOf("page");
  EXPECT_TRUE(probe::filled(page, 2, 20, 1, 140, Palette::kText));  // the frame's left side
  EXPECT_TRUE(probe::textAt(page, "First line", 5, lineY(0), 0));
  // 204 pixels take "The quick brown fox jumps over the l" (glyphs 6 wide, blanks 4): the line
  // is broken after the last blank.
  EXPECT_TRUE(probe::textAt(page, "The quick brown fox jumps over the ", 5, lineY(1), 0));
  EXPECT_TRUE(probe::textAt(page, "lazy dog again and again.", 5, lineY(2), 0));
  EXPECT_TRUE(probe::filled(page, 5, lineY(3), 200, 7, Palette::kSurface));
  EXPECT_TRUE(
      probe::textAt(page, "Gr" + kBlock + kBlock + "e " + kBlock + kBlock + "!", 5, lineY(4), 0));
  // 34 glyphs fill the line; the newline after them ends it, with no empty line.
  EXPECT_TRUE(probe::textAt(page, std::string(34, 'x'), 5, lineY(5), 0, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(page, "last", 5, lineY(6), 0));
  EXPECT_TRUE(probe::filled(page, 213, 12, 4, 10, Palette::kHighlight));  // the gauge at the top
  EXPECT_TRUE(probe::textAt(fbOf("down"), "The quick brown fox jumps over the ", 5, lineY(0), 0));
  EXPECT_TRUE(probe::textAt(fbOf("up"), "First line", 5, lineY(0), 0));
  EXPECT_TRUE(probe::textAt(fbOf("back"), "notes.txt", 35, rowY(0), 3));
  EXPECT_EQ(browser->subScreen, SDBrowse::kListing);
}

TEST_F(Viewers, PagesOfTextGoForwardAndBackToTheSameLines) {
  std::string text;
  for (int i = 0; i < 100; i++) text += "Line " + std::to_string(i) + "\n";
  start(CardImage(testDir()).file("/lines.txt", Bytes(text.begin(), text.end())).build());
  run(openAs(0) + "press RIGHT\nwait 1\n" + fb("page2") +
      "press RIGHT\nwait 6\npress RIGHT\nwait 6\n" +
      "press RIGHT\nwait 6\npress RIGHT\nwait 6\npress RIGHT\nwait 6\n" + fb("end") +
      "press LEFT\nwait 1\n" + fb("back"));
  EXPECT_TRUE(probe::textAt(fbOf("page2"), "Line 19", 5, lineY(0), 0));
  EXPECT_TRUE(probe::textAt(fbOf("end"), "Line 99", 5, lineY(0), 0));  // the last line on top
  EXPECT_TRUE(probe::textAt(fbOf("back"), "Line 80", 5, lineY(0), 0));
}

TEST_F(Viewers, HexRowsInTheEditorsLayout) {
  Bytes data(300);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7 + 0x1B);
  start(CardImage(testDir()).file("/save.sav", data).build());
  run(openAs(1) + fb("page") + "press DOWN\nwait 1\n" + fb("down") + "press RIGHT\nwait 1\n" +
      fb("page2") + "press RIGHT\nwait 1\n" + fb("last") + "press B\nwait 1\n" + fb("back"));
  const Shot page = fbOf("page");
  EXPECT_TRUE(probe::filled(page, 0, 10, 38, 2, Palette::kDim));
  EXPECT_TRUE(probe::textAt(page, "000000", 1, hexY(0), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(page, "000078", 1, hexY(15), 3, font5x7, 1, 0));
  for (int i = 0; i < 8; i++) {
    EXPECT_TRUE(probe::textAt(page, hex2(data[8 + i]), 40 + 14 * i, hexY(1), 0, font5x7, 1, 0));
    const char c = char(data[8 + i]);
    EXPECT_TRUE(probe::textAt(page, std::string(1, c >= 0x20 && c <= 0x7F ? c : '.'), 163 + 7 * i,
                              hexY(1), 0, font5x7, 1, 0));
  }
  EXPECT_TRUE(probe::textAt(fbOf("down"), "000008", 1, hexY(0), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(fbOf("page2"), "000088", 1, hexY(0), 3, font5x7, 1, 0));
  // The last page ends with the file's last row, half full.
  const Shot last = fbOf("last");
  EXPECT_TRUE(probe::textAt(last, "0000b0", 1, hexY(0), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(last, "000128", 1, hexY(15), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(last, hex2(data[299]), 40 + 14 * 3, hexY(15), 0, font5x7, 1, 0));
  EXPECT_TRUE(probe::filled(last, 40 + 14 * 4, hexY(15), 14 * 4, 7, Palette::kSurface));
  EXPECT_TRUE(probe::textAt(fbOf("back"), "save.sav", 35, rowY(0), 3));
}

// A file of 100 MB, zeros but for a text at its start, its middle and its end, on a FAT16
// card of 4 KB clusters.
class LargeFile : public Viewers {
 protected:
  static constexpr uint32_t kSize = 100u << 20;
  static constexpr uint32_t kMiddle = kSize / 2;
  void SetUp() override {
    card = std::make_unique<CardImage>(16, 160, false, 8);
    const std::string host = card->dir() + "/big.bin";
    FILE* f = std::fopen(host.c_str(), "wb");
    ASSERT_TRUE(f);
    put(f, 0, "START of the file\n");
    put(f, kMiddle, "MIDDLE of the file\n");
    put(f, kSize - 16, "END of the file\n");
    std::fclose(f);
    int rc = 0;
    card->mtools("mcopy '" + host + "' ::/big.bin", &rc);
    ASSERT_EQ(rc, 0);
    std::remove(host.c_str());
    start(card->path());
  }
  static void put(FILE* f, long at, const std::string& s) {
    std::fseek(f, at, SEEK_SET);
    std::fwrite(s.data(), 1, s.size(), f);
  }
  std::unique_ptr<CardImage> card;
};

TEST_F(LargeFile, TextPagesAtTheStartTheMiddleAndTheEnd) {
  run(openAs(0) + fb("start"));
  ASSERT_EQ(browser->subScreen, SDBrowse::kTextViewer);
  EXPECT_TRUE(probe::textAt(fbOf("start"), "START of the file", 5, lineY(0), 0));
  EXPECT_TRUE(probe::textAt(fbOf("start"), std::string(34, TextFit::kReplacement), 5, lineY(1), 0,
                            font5x7, 1, 0));
  const CardCounters before = CardSlot::instance().device().counters();
  browser->textViewer->moveTo(kMiddle);
  run("wait 1\n" + fb("middle"));
  const CardCounters page = CardSlot::instance().device().counters() - before;
  std::printf("text page in the middle of 100 MB: %llu sectors read (%llu of the FAT)\n",
              (unsigned long long)page.reads, (unsigned long long)page.fatReads);
  // The page's own sectors and those of the FAT that lead to them (256 clusters a sector),
  // not the file before it.
  EXPECT_LE(page.reads, 64u);
  const CardCounters beforeUp = CardSlot::instance().device().counters();
  run("press UP\nwait 1\n" + fb("up"));
  const CardCounters up = CardSlot::instance().device().counters() - beforeUp;
  std::printf("a line up there: %llu sectors read (%llu of the FAT)\n",
              (unsigned long long)up.reads, (unsigned long long)up.fatReads);
  // Back across a cluster the card layer starts from a place it keeps in the chain behind:
  // the page's own sectors, no walk from the file's start (174 sectors, 153 of the FAT).
  EXPECT_LE(up.reads, 24u);
  EXPECT_LE(up.fatReads, 2u);
  EXPECT_TRUE(probe::textAt(fbOf("middle"), "MIDDLE of the file", 5, lineY(0), 0));
  // A line up from there: no newline in the zeros before it, so the line is wrapped from as far
  // back as the viewer looks; it holds the end of the zeros.
  EXPECT_LT(browser->textViewer->position(), kMiddle);
  EXPECT_GE(browser->textViewer->position(), kMiddle - 34);
  EXPECT_TRUE(probe::textAt(fbOf("up"), kBlock, 5, lineY(0), 0, font5x7, 1, 0));
  browser->textViewer->moveTo(kSize - 16);
  run("wait 1\n" + fb("end") + "press DOWN\nwait 1\n" + fb("stays"));
  EXPECT_TRUE(probe::textAt(fbOf("end"), "END of the file", 5, lineY(0), 0));
  EXPECT_TRUE(probe::filled(fbOf("end"), 213, 165, 4, 8, Palette::kHighlight));
  EXPECT_TRUE(probe::textAt(fbOf("stays"), "END of the file", 5, lineY(0), 0));
  EXPECT_LE(peakHeap, HeapBudget::kBytes);
}

TEST_F(LargeFile, HexPagesAtTheStartTheMiddleAndTheEndWithSevenDigits) {
  run(openAs(1) + fb("start"));
  ASSERT_EQ(browser->subScreen, SDBrowse::kHexViewer);
  EXPECT_EQ(browser->hexViewer->digits(), 7u);
  const Shot start = fbOf("start");
  EXPECT_TRUE(probe::filled(start, 0, 10, 44, 2, Palette::kDim));
  EXPECT_TRUE(probe::textAt(start, "0000000", 1, hexY(0), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(start, hex2('S'), 46, hexY(0), 0, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(start, "S", 163, hexY(0), 0, font5x7, 1, 0));
  const CardCounters before = CardSlot::instance().device().counters();
  browser->hexViewer->moveTo(kMiddle);
  run("wait 1\n" + fb("middle"));
  const CardCounters page = CardSlot::instance().device().counters() - before;
  std::printf("hex page in the middle of 100 MB: %llu sectors read (%llu of the FAT)\n",
              (unsigned long long)page.reads, (unsigned long long)page.fatReads);
  EXPECT_LE(page.reads, 64u);
  EXPECT_TRUE(probe::textAt(fbOf("middle"), "3200000", 1, hexY(0), 3, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(fbOf("middle"), hex2('M'), 46, hexY(0), 0, font5x7, 1, 0));
  for (int i = 0; i < 8; i++) {
    if (i == 6) continue;  // the blank
    EXPECT_TRUE(probe::textAt(fbOf("middle"), std::string(1, "MIDDLE o"[i]), 163 + 7 * i, hexY(0),
                              0, font5x7, 1, 0));
  }
  browser->hexViewer->moveTo(kSize);
  run("wait 1\n" + fb("end"));
  EXPECT_TRUE(probe::textAt(fbOf("end"), "63ffff8", 1, hexY(15), 3, font5x7, 1, 0));
  for (int i = 0; i < 7; i++) {
    if (i == 2) continue;  // the blank
    EXPECT_TRUE(probe::textAt(fbOf("end"), std::string(1, "he file"[i]), 163 + 7 * i, hexY(15), 0,
                              font5x7, 1, 0));
  }
  EXPECT_EQ(browser->hexViewer->position(), kSize - 128);
  EXPECT_LE(peakHeap, HeapBudget::kBytes);
}

}  // namespace
