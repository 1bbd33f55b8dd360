// Dialog texts longer than their frame: the title is cut inside the frame, the body keeps to
// the lines above the buttons; a text that fits is drawn as it always was (DialogTest).
#include <gtest/gtest.h>

#include <string>

#include "platform/Pokitto.h"
#include "tests/support/ScreenProbe.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace {

TEST(DialogFit, LongTitleAndBodyStayInsideTheFrame) {
  SimHarness sim;
  const std::string title(40, 'T');
  std::string path = "/Games";
  for (int i = 1; path.size() < 300; i++) path += "/Folder" + std::to_string(i);
  ASSERT_TRUE(sim.run([&] {
                   probe::setUpDisplay();
                   Display::fillScreen(Palette::kTeal);
                   Popup::drawPopup(title, "Do you want to delete:\n" + path, Palette::kText);
                 })
                  .returned);
  const probe::Shot s = probe::take(sim);
  // 33 characters are the most that centre inside the frame: 30 and the cut mark.
  // (Looked at inside the outline, which has the text's colour.)
  const std::vector<bool> shownTitle = probe::textMask(std::string(30, 'T') + "...", 11, 45);
  EXPECT_TRUE(probe::sameInBox(s, shownTitle, Palette::kText, 11, 44, 198, 9));
  // Five lines of the body, the last one marked as cut; nothing below them (down to the
  // frame's rounded corners).
  EXPECT_TRUE(probe::textAt(s, "Do you want to delete:", 16, 70, Palette::kText));
  for (int x = 11; x < 209; x++)
    for (int y = 109; y < 132; y++)
      ASSERT_TRUE(probe::pixelIsNot(s, x, y, Palette::kText)) << x << ", " << y;
  int lastLineEnd = 0;
  for (int x = 11; x < 209; x++)
    if (s.at(x, 102 + 6) == Palette::kText || s.at(x, 102 + 5) == Palette::kText) lastLineEnd = x;
  EXPECT_LE(lastLineEnd, 207);
  // The fifth line ends with the mark: three dots, the last in the last columns drawn.
  EXPECT_TRUE(probe::pixelIs(s, lastLineEnd, 107, Palette::kText));
  EXPECT_TRUE(probe::pixelIs(s, lastLineEnd - 6, 107, Palette::kText));
  EXPECT_TRUE(probe::pixelIs(s, lastLineEnd - 12, 107, Palette::kText));
}

}  // namespace
