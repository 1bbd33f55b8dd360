// Folders and files whose names fill the card's 255 characters: the browser's listing, its
// dialogs with the paths and the pages that show a path stay within the program's heap, and a
// folder deeper than the browser enters is refused with an error.
#include <gtest/gtest.h>

#include <string>

#include "BrowserRun.h"
#include "PopWriter.h"
#include "browser/Pop.h"
#include "browser/SDBrowse.h"
#include "platform/fat/FatCard.h"
#include "platform/host/fat/ImageDevice.h"
#include "platform/kit/HeapBudget.h"
#include "ui/DialogFrame.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

namespace {

const std::string kOuter = '/' + std::string(255, 'A');
const std::string kInner = kOuter + "/" + std::string(255, 'B');
// The files of the outer folder, after its own folder: rows 1 to 5.
const std::string file(const char* ext) { return kOuter + "/" + std::string(251, 'z') + ext; }

// The first line of a dialog's body as the whole text shows it (Popup::drawPopup), without
// its margin of four blanks (16 pixels).
std::string bodyLine(const std::string& text) {
  const std::string lines =
      TextFit::fitLines(Popup::fmt(4, 32, TextFit::forScreen(text)),
                        TextFit::linesBetween(70, Popup::kButtonY), DialogFrame::kTextRight);
  return lines.substr(4, lines.find_first_of('\n') - 4);
}

// Each line of `lines` (one newline after each) where the kit prints it from (x, y).
::testing::AssertionResult linesAt(const Shot& shot, const std::string& lines, int x, int y,
                                   uint8_t colour) {
  for (size_t at = 0; at < lines.size(); y += 8) {
    const size_t end = lines.find('\n', at);
    const std::string line =
        lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (auto r = probe::textAt(shot, line, x, y, colour, font5x7, 1, 0); !r)
      return r << " (the line at y " << y << ")";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return ::testing::AssertionSuccess();
}

class LongPaths : public BrowserRun {
 protected:
  // A game whose texts fill the reader's limit.
  static PopWriter game() {
    PopWriter w;
    w.addText(PopWriter::LongName, std::string(Pop::kMaxTextLength, 'N'));
    w.addText(PopWriter::Author, std::string(Pop::kMaxTextLength, 'a'));
    w.addText(PopWriter::Description, std::string(Pop::kMaxTextLength, 'd'));
    w.setImage(PopWriter::programImage(600));
    return w;
  }
  static std::string card() {
    const std::string image = support::tempPath("long-paths.img");
    EXPECT_EQ(support::shell("rm -f '" + image + "' && mkfs.fat -C -F 16 '" + image +
                             "' 16384 >/dev/null"),
              0);
    ImageDevice dev;
    std::string error;
    EXPECT_TRUE(dev.open(image, false, &error)) << error;
    FatCard fat;
    EXPECT_EQ(fat.mount(&dev), 0);
    EXPECT_EQ(fat.mkdir(kOuter.c_str()), 0);
    EXPECT_EQ(fat.mkdir(kInner.c_str()), 0);
    for (const char* ext : {".txt", ".der", ".bin", ".raw", ".pop"}) {
      FatFile* f;
      EXPECT_EQ(fat.open(file(ext).c_str(), FatCard::kWriteOnly | FatCard::kCreate, &f), 0);
      Bytes bytes(ext == std::string(".raw") ? 40000 : 10, 0x80);
      if (ext == std::string(".pop")) bytes = game().bytes();
      f->write(bytes.data(), bytes.size());
      EXPECT_EQ(fat.close(f), FR_OK);
    }
    fat.unmount();
    return image;
  }
};

TEST_F(LongPaths, DialogsAndPagesWithinTheHeap) {
  // The sound player leaves its stream open (paused) when it is left: what comes after it
  // carries that file too.
  const std::string sound =
      "press DOWN\npress DOWN\npress DOWN\npress DOWN\nwait 1\npress A\nwait 10\npress B\nwait 3\n"
      "press UP\npress UP\npress UP\npress UP\nwait 1\n";
  const std::string markBin =
      "press DOWN\npress DOWN\npress DOWN\nwait 1\npress C\nwait 3\n"
      "press DOWN\npress DOWN\npress DOWN\npress A\nwait 3\n";
  struct Case {
    const char* what;
    std::string keys;  // from the listing of the outer folder
    std::string text;
    int x, y;
    uint8_t colour;
  } cases[] = {
      {"the inner folder, one more than the browser enters", "press A\nwait 3\n",
       bodyLine("Path too long"), 16, 70, Palette::kOrange},
      {"the Delete question",
       "press DOWN\nwait 1\npress C\nwait 3\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress "
       "A\nwait 3\n",
       bodyLine("Do you want to delete:\n" + file(".txt")), 16, 70, Palette::kText},
      {"the Move question in the root", markBin + "press B\nwait 3\npress C\nwait 3\n",
       bodyLine("Do you want to move file here:\n" + file(".bin")), 16, 70, Palette::kText},
      {"the Move question in the root after a sound",
       sound + markBin + "press B\nwait 3\npress C\nwait 3\n",
       bodyLine("Do you want to move file here:\n" + file(".bin")), 16, 70, Palette::kText},
      {"Info of a file after a sound",
       sound + "press DOWN\nwait 1\npress C\nwait 3\npress A\nwait 3\n",
       TextFit::fitLines(Popup::fmt(4, 30, file(".txt")), TextFit::linesBetween(25, 68) - 1,
                         DialogFrame::kTextRight),
       0, 25, Palette::kHeadline},
      {"the game page after a sound", sound + "press RIGHT\nwait 3\npress A\nwait 3\n",
       TextFit::fitEnd(std::string(Pop::kMaxTextLength, 'N'), DialogFrame::kTextRight - 56), 56, 25,
       Palette::kHeadline},
      {"the loader page after a sound", sound + "press DOWN\npress DOWN\nwait 1\npress A\nwait 3\n",
       TextFit::fitPath(file(".der"), DialogFrame::kTextRight - 56), 56, 45, Palette::kHeadline},
  };
  const std::string image = card();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(image);
    run("wait 3\npress A\nwait 3\n" + c.keys + fb("shot"));
    EXPECT_LE(peakHeap, HeapBudget::kBytes);
    EXPECT_TRUE(linesAt(fbOf("shot"), c.text, c.x, c.y, c.colour));
  }
}

}  // namespace
