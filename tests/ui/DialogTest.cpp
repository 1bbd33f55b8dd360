// The message dialogs and their common frame, on the simulated device.
#include <gtest/gtest.h>

#include <string>

#include "platform/Pokitto.h"
#include "tests/support/ScreenProbe.h"
#include "ui/DialogFrame.h"
#include "ui/Popup.h"

using namespace Pokitto;
using probe::filled;
using probe::Shot;
using probe::textAt;

namespace {

// Paints a teal screen, as a list screen would leave it, then runs the dialog.
SimHarness::Result runOverTeal(SimHarness& sim, const std::function<void()>& dialog) {
  // The display is set up inside the run, right before the dialog, and colour 6 is what
  // expectFrame looks for around the frame.
  return sim.run([&] {
    probe::setUpDisplay();
    Display::fillScreen(6);
    dialog();
  });
}

// The frame of drawPopup in `colour`, with what lies around it untouched (teal).
void expectFrame(const Shot& s, uint8_t colour) {
  // The frame covers x 10 to 209 and y 38 to 137, 200 x 100 pixels in the middle of the screen:
  // (220 - 200) / 2 = 10 and (176 - 100) / 2 = 38. Each edge is checked together with the pixel
  // just outside it, so a frame one pixel too large or too small fails.
  EXPECT_TRUE(probe::pixelIs(s, 110, 66, 3));  // surface
  EXPECT_TRUE(probe::pixelIs(s, 12, 88, 3));
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, colour));  // left, right, top and bottom edges
  EXPECT_TRUE(probe::pixelIs(s, 209, 88, colour));
  EXPECT_TRUE(probe::pixelIs(s, 110, 38, colour));
  EXPECT_TRUE(probe::pixelIs(s, 110, 137, colour));
  EXPECT_TRUE(probe::pixelIs(s, 9, 88, 6));  // outside
  EXPECT_TRUE(probe::pixelIs(s, 210, 88, 6));
  EXPECT_TRUE(probe::pixelIs(s, 110, 37, 6));
  EXPECT_TRUE(probe::pixelIs(s, 110, 138, 6));
  EXPECT_TRUE(probe::pixelIs(s, 10, 38, 6));  // rounded corners
  EXPECT_TRUE(probe::pixelIs(s, 209, 137, 6));
  // The rule spans x 15 to 204, and its neighbours at 14 and 205 must be surface.
  EXPECT_TRUE(probe::pixelIs(s, 15, 60, colour));  // the rule under the title
  EXPECT_TRUE(probe::pixelIs(s, 204, 60, colour));
  EXPECT_TRUE(probe::pixelIs(s, 14, 60, 3));
  EXPECT_TRUE(probe::pixelIs(s, 205, 60, 3));
}

TEST(PopupFrame, TitleCentredBodyWrappedInTheFrameColour) {
  SimHarness sim;
  const std::string body = "The quick brown fox jumps over the lazy dog today";
  // No key script is needed, as drawPopup draws and returns.
  ASSERT_TRUE(runOverTeal(sim, [&] { Popup::drawPopup("Title", body, 11); }).returned);
  const Shot s = probe::take(sim);
  expectFrame(s, 11);
  // A character cell is 6 pixels wide, so a centred title starts 3 pixels left of the middle for
  // each character: five characters give 110 - 15 = 95.
  EXPECT_TRUE(textAt(s, "Title", 110 - 3 * 5, 45, 11));
  // fmt(4, 32) breaks after the blank at index 30; lines at x = 16, 8 pixels apart.
  EXPECT_TRUE(textAt(s, "The quick brown fox jumps over", 16, 70, 11));
  EXPECT_TRUE(textAt(s, "the lazy dog today", 16, 78, 11));
}

TEST(PopupFrame, EmbeddedNewlineStartsAtTheLeftEdge) {
  SimHarness sim;
  ASSERT_TRUE(runOverTeal(sim, [&] {
                Popup::drawPopup("Delete", "Do you want to delete:\n/GAMES/X.POP", 0);
              }).returned);
  const Shot s = probe::take(sim);
  EXPECT_TRUE(textAt(s, "Do you want to delete:", 16, 70, 0));
  // The path's first character at x = 0 of the next line (the frame's edge at x = 10 crosses
  // the rest of it).
  EXPECT_TRUE(probe::sameInBox(s, probe::textMask("/GAMES/X.POP", 0, 78), 0, 0, 77, 9, 9));
}

TEST(YesNo, ButtonsAndTheKeyThatOpenedItDoesNotAnswer) {
  SimHarness sim;
  // A is pressed in the frame that opens the dialog and held on; then B answers.
  ASSERT_TRUE(sim.script("hold A 6\nwait 2\npress B\nwait 3\n"));
  // `answer` starts as the opposite of what is expected, so false can only come from YesNo.
  bool answer = true, opened = false;
  const auto r = runOverTeal(sim, [&] {
    // This lets the frame with A's press arrive before the dialog opens. `opened` records that the
    // press was really seen, without which the test would not show that the dialog ignores it.
    DialogFrame::waitForFrame();
    opened = Buttons::pressed(BTN_A);
    answer = Popup::YesNo("Delete", "Really?");
  });
  ASSERT_TRUE(r.returned) << r.message;
  EXPECT_TRUE(opened);
  EXPECT_FALSE(answer);
  const Shot s = probe::take(sim);
  expectFrame(s, 0);
  EXPECT_TRUE(textAt(s, "Delete", 110 - 18, 45, 0));
  EXPECT_TRUE(filled(s, 58, 116, 3, 13, 15));
  EXPECT_TRUE(filled(s, 118, 116, 3, 13, 10));
  EXPECT_TRUE(textAt(s, "A: Yes", 62, 119, 3));
  EXPECT_TRUE(textAt(s, "B: No", 125, 119, 3));
}

TEST(YesNo, AIsTestedBeforeB) {
  SimHarness sim;
  // No wait stands between the two presses, so the dialog meets both keys in the same frame.
  ASSERT_TRUE(sim.script("wait 2\ndown A\ndown B\nwait 1\nup A\nup B\nwait 2\n"));
  bool answer = false;
  const auto r = runOverTeal(sim, [&] { answer = Popup::YesNo("Q", "Both at once"); });
  ASSERT_TRUE(r.returned) << r.message;
  EXPECT_TRUE(answer);
}

TEST(YesNo, WaitsForAKey) {
  SimHarness sim;
  ASSERT_TRUE(sim.script("wait 20\npress C\npress LEFT\nwait 5\n"));
  const auto r = runOverTeal(sim, [&] { Popup::YesNo("Q", "Nothing answers"); });
  // ScriptEnd means the script ran out while YesNo was still waiting: neither C nor LEFT closed
  // it.
  EXPECT_EQ(r.outcome, SimHarness::ScriptEnd);
}

TEST(Error, CodeInTheTitleClosedWithB) {
  SimHarness sim;
  ASSERT_TRUE(sim.script("wait 3\npress B\nwait 3\n"));
  const auto r = runOverTeal(sim, [&] { Popup::Error("Error", "Something failed", 0); });
  ASSERT_TRUE(r.returned) << r.message;
  const Shot s = probe::take(sim);
  expectFrame(s, 11);
  // The code follows the title after a blank, even when it is 0: "Error 0" has seven characters,
  // so it starts 7 * 3 = 21 pixels left of the middle.
  EXPECT_TRUE(textAt(s, "Error 0", 110 - 21, 45, 11));
  EXPECT_TRUE(textAt(s, "Something failed", 16, 70, 11));
  EXPECT_TRUE(filled(s, 77, 116, 6, 13, 10));
  EXPECT_TRUE(textAt(s, "A: Close", 86, 119, 3));
}

TEST(Error, CodeShownAsSignedDecimal) {
  SimHarness sim;
  ASSERT_TRUE(sim.script("wait 1\npress A\nwait 1\n"));
  // 0xFFFFFFFF read as a signed 32-bit number is -1. The title's own blank stays, which makes two
  // blanks before the code.
  ASSERT_TRUE(runOverTeal(sim, [&] { Popup::Error("Error ", "x", 0xFFFFFFFF); }).returned);
  // "Error " + " -1": nine characters.
  EXPECT_TRUE(textAt(probe::take(sim), "Error  -1", 110 - 27, 45, 11));
}

TEST(InfoBox, GreenFrameClosedWithA) {
  SimHarness sim;
  ASSERT_TRUE(sim.script("wait 1\npress A\nwait 1\n"));
  ASSERT_TRUE(runOverTeal(sim, [&] { Popup::InfoBox("Done", "Backup written"); }).returned);
  const Shot s = probe::take(sim);
  expectFrame(s, 14);
  EXPECT_TRUE(textAt(s, "Done", 110 - 12, 45, 14));
  EXPECT_TRUE(textAt(s, "Backup written", 16, 70, 14));
  // The button's strip has the place it has in the Error dialog but takes colour 14, not 10.
  EXPECT_TRUE(filled(s, 77, 116, 6, 13, 14));
  EXPECT_TRUE(textAt(s, "A: Close", 86, 119, 3));
}

TEST(Loading, PushedToTheLcdWithoutWaiting) {
  SimHarness sim;  // no script: a dialog that waited for a frame would never return
  // The limit ends the run after five frames should the dialog wait after all, so the test fails
  // instead of hanging.
  sim.setFrameLimit(5);
  const auto r = runOverTeal(sim, [&] { Popup::Loading("Loading SD Card.."); });
  ASSERT_TRUE(r.returned) << r.message;
  // No frame passed, so the picture on the LCD checked below was put there by Loading itself.
  EXPECT_EQ(r.frames, 0u);
  const Shot s = probe::take(sim);
  expectFrame(s, 5);
  EXPECT_TRUE(textAt(s, "Please Wait", 110 - 33, 45, 5));
  EXPECT_TRUE(textAt(s, "Loading SD Card..", 16, 70, 5));
  // The frame's edge, its surface and the teal around it, as RGB565: the buffer checks above would
  // pass even if nothing had reached the LCD.
  EXPECT_TRUE(probe::lcdPixelIs(s, 10, 88, 0x52BF));
  EXPECT_TRUE(probe::lcdPixelIs(s, 110, 100, 0xFFFF));
  EXPECT_TRUE(probe::lcdPixelIs(s, 5, 5, 0x0D11));
}

// A percentage and the columns it should fill of the 190 in the track. The share is rounded down:
// 3 per cent is 5.7 and gives 5. For 2 per cent, which would be 3.8, no column at all is expected.
struct BarCase {
  uint32_t percent;
  int filledWidth;
};
// GoogleTest finds this by the argument's type and uses it to print the parameter when a case
// fails.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.percent << " per cent"; }
class ProgressBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressBar, FillsItsShareOfTheTrack) {
  SimHarness sim;
  sim.setFrameLimit(5);
  const BarCase c = GetParam();
  const auto r = runOverTeal(sim, [&] { Popup::progressBar("Backup", c.percent); });
  ASSERT_TRUE(r.returned) << r.message;
  EXPECT_EQ(r.frames, 0u);
  const Shot s = probe::take(sim);
  expectFrame(s, 10);
  EXPECT_TRUE(textAt(s, "Backup", 110 - 18, 45, 10));
  for (int x = 15; x < 205; ++x) {
    // At 50 per cent the border is 15 + 95 = 110: column 109 has colour 15, the fill, and column
    // 110 has colour 2, the empty track.
    const uint8_t want = x < 15 + c.filledWidth ? 15 : 2;
    // ASSERT stops at the first wrong column, where EXPECT could report up to 190 of them.
    ASSERT_TRUE(probe::pixelIs(s, x, 102, want)) << "x = " << x;
    ASSERT_TRUE(probe::lcdPixelIs(s, x, 102, want == 15 ? 0x8663 : 0xA513)) << "x = " << x;
  }
  // The pixel right of the track and those at rows 89 and 115 must be surface, which bounds the
  // bar on three sides.
  EXPECT_TRUE(probe::pixelIs(s, 205, 102, 3));
  EXPECT_TRUE(probe::pixelIs(s, 110, 89, 3));
  EXPECT_TRUE(probe::pixelIs(s, 110, 115, 3));
  EXPECT_TRUE(filled(s, 16, 65, 188, 24, 3));  // the empty body
}

// The values above 100 must fill the track and no more. The largest one, multiplied by 190, would
// not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(Percent, ProgressBar,
                         ::testing::Values(BarCase{0, 0}, BarCase{2, 0}, BarCase{3, 5},
                                           BarCase{50, 95}, BarCase{100, 190}, BarCase{250, 190},
                                           BarCase{0xFFFFFFFF, 190}),
                         [](const ::testing::TestParamInfo<BarCase>& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so the number is joined to a word.
                           return "percent" + std::to_string(info.param.percent);
                         });

}  // namespace
