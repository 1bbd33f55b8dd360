// A game whose name, author and description each fill the reader's limit: the listing and the
// game page show them as the whole texts would be shown, within the program's heap.
#include <gtest/gtest.h>

#include <string>

#include "BrowserRun.h"
#include "PopWriter.h"
#include "browser/Pop.h"
#include "platform/kit/HeapBudget.h"
#include "ui/DialogFrame.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

namespace {

// `unit` repeated to `bytes` bytes at most, whole units only.
std::string filled(const std::string& unit, size_t bytes) {
  std::string s;
  while (s.size() + unit.size() <= bytes) s += unit;
  return s;
}

class LongGameTexts : public BrowserRun {};

TEST_F(LongGameTexts, ShowAsTheWholeTextsWithinTheHeap) {
  const size_t most = Pop::kMaxTextLength;
  struct Case {
    const char* what;
    std::string name, author, description;
  } cases[] = {
      {"ASCII words", filled("Quern", most), filled("Ada Miller ", most),
       filled("Grind the grain. ", most)},
      {"two-byte characters", filled("\xC3\xA9", most), filled("Zo\xC3\xAB ", most),
       filled("M\xC3\xBChle und K\xC3\xB6rner ", most)},
      {"line breaks", filled("A\nB", most), filled("\r\n", most), filled("short line\n", most)},
      {"one long word", filled("x", most), filled("y", most), filled("z", most)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PopWriter w;
    w.addText(PopWriter::LongName, c.name);
    w.addText(PopWriter::Author, c.author);
    w.addText(PopWriter::Description, c.description);
    w.setImage(PopWriter::programImage(600));
    start(CardImage(testDir()).file("/long.pop", w.bytes()).build());
    // The listing with the game's row (its author under the name), then A on it: the page.
    run("wait 3\npress A\nwait 3\n" + fb("page"));
    EXPECT_LE(peakHeap, HeapBudget::kBytes);

    const Shot page = fbOf("page");
    const int room = DialogFrame::kTextRight - 56;
    EXPECT_TRUE(probe::textAt(page, TextFit::fitEnd(c.name, room), 56, 25, 4));
    EXPECT_TRUE(probe::textAt(page, TextFit::fitEnd("by " + c.author, room), 56, 35, 8));
    const std::string lines =
        TextFit::fitLines(Popup::fmt(4, 32, TextFit::forScreen(c.description)),
                          TextFit::linesBetween(75, 137), DialogFrame::kTextRight);
    int y = 75;
    for (size_t at = 0; at < lines.size(); y += 8) {
      const size_t end = lines.find('\n', at);
      ASSERT_NE(end, std::string::npos);
      EXPECT_TRUE(probe::textAt(page, lines.substr(at, end - at), 0, y, 0)) << "line at y " << y;
      at = end + 1;
    }
  }
}

}  // namespace
