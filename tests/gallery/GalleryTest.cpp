// The gallery of screens: what a run gives it (the screens at its captures and at its end,
// with the keys that reached them), the pictures a failed screen check leaves (judged by
// ImageMagick), the page, and putting the parts of a test run together.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/Quernfold.h"
#include "platform/Pokitto.h"
#include "sim/core/Capture.h"
#include "sim/core/KeyScript.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenGallery.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/SimRun.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

using support::GalleryPart;
using support::ScreenGallery;

namespace {

namespace fs = std::filesystem;

// The colour of pixel (x, y) of a PNG as ImageMagick reads it: "#RRGGBB".
std::string colourAt(const std::string& png, int x, int y) {
  // Errors of the command come back in the same string (2>&1), so a picture that can't be read
  // shows up as text in the failed comparison. The crop cuts out one pixel at (x, y), and -depth 8
  // gives two hex digits per channel.
  const std::string out =
      support::shellOutput("convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+" +
                           std::to_string(y) + " -depth 8 txt:- 2>&1");
  // The txt: format opens with a header line that itself starts with '#', so the search begins at
  // the first line end. With no line end at all, both finds give npos and the whole output is
  // returned instead of a colour.
  const size_t hash = out.find('#', out.find('\n'));
  return hash == std::string::npos ? out : out.substr(hash, 7);
}

// The middle of the enlarged pixel (x, y).
int big(int v) { return v * support::kPictureScale + 1; }

std::string hex(const uint8_t* rgb) {
  // Room for '#', six digits and the closing zero. The digits are upper case because the results
  // are compared as text with what colourAt cuts out.
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return s;
}

std::string paletteHex(uint8_t colour) {
  uint8_t rgb[3];
  // A palette entry is RGB565; it is widened by Capture's own conversion, so the tests name a
  // colour by its index and hold no RGB values for it.
  Capture::toRgb888(popPalette[colour], rgb);
  return hex(rgb);
}

// The path a failure message names after `what`.
std::string pathAfter(const std::string& message, const std::string& what) {
  // A phrase that is missing gives "", which the test of the picture limit relies on. A phrase
  // that is there must have a '/' somewhere after it, since substr throws when its start is npos.
  const size_t at = message.find(what);
  if (at == std::string::npos) return "";
  const size_t start = message.find('/', at);
  // The path runs to the end of its line, so it may hold spaces. On a last line without a line end
  // the count becomes huge and substr stops at the end of the message.
  return message.substr(start, message.find('\n', start) - start);
}

// A white screen with a 4 x 2 block of colour 0 at (100, 50).
probe::Shot whiteWithABlock() {
  probe::Shot s;
  // One byte per pixel, a palette index, row after row: pixel (x, y) is at y * kW + x.
  s.px.assign(probe::kW * probe::kH, Palette::kWhite);
  for (int y = 50; y < 52; ++y)
    for (int x = 100; x < 104; ++x) s.px[static_cast<size_t>(y * probe::kW + x)] = 0;
  return s;
}

TEST(FailedCheck, TheDifferencesMarkTheWrongPixelsAndTheBoxOnTheDimmedScreen) {
  const probe::Shot s = whiteWithABlock();
  // The box covers x 98 to 107 and y 48 to 53, so the block lies wholly inside it and white
  // surrounds it on each side. The scan meets the block first at its top left pixel, (100, 50),
  // which is the one the message names.
  const ::testing::AssertionResult r = probe::filled(s, 98, 48, 10, 6, Palette::kWhite);
  ASSERT_FALSE(r);
  const std::string message = r.message();
  // rfind with position 0 can match only at the very start, so this asks whether the message
  // begins with the text.
  EXPECT_EQ(message.rfind("pixel (100, 50) is 0, not 3", 0), 0u) << message;
  const std::string actual = pathAfter(message, "the screen it saw");
  const std::string diff = pathAfter(message, "its differences");
  // These must hold before ImageMagick is asked about the files; otherwise each colour below would
  // fail with an error text of its own.
  ASSERT_TRUE(fs::exists(actual)) << message;
  ASSERT_TRUE(fs::exists(diff)) << message;
  // The 220 x 176 screen enlarged three times each way: 3 * 220 = 660 and 3 * 176 = 528.
  EXPECT_EQ(support::shellOutput("identify -format '%w %h' '" + diff + "'"), "660 528");

  EXPECT_EQ(colourAt(actual, big(100), big(50)), paletteHex(0));
  EXPECT_EQ(colourAt(actual, big(99), big(50)), paletteHex(Palette::kWhite));
  EXPECT_EQ(colourAt(diff, big(103), big(51)), "#FF00FF");  // wrong
  EXPECT_EQ(colourAt(diff, big(99), big(50)), "#555555");   // right, dimmed
  EXPECT_EQ(colourAt(diff, big(97), big(50)), "#FFFF00");   // the box's outline
  // The outline runs one pixel outside the box, so it hides none of the pixels checked: the left
  // edge is at 98 - 1 = 97, and the corner here is at (98 + 10, 48 + 6) = (108, 54). Column 96 is
  // therefore the first one beyond it on the left.
  EXPECT_EQ(colourAt(diff, big(108), big(54)), "#FFFF00");
  EXPECT_EQ(colourAt(diff, big(96), big(50)), "#555555");  // outside it
}

// A failed check of each kind: the start of its message, and the colour that the picture of
// the screen it saw shows at the block, in RGB565 (the LCD's own for a check of the LCD).
struct CheckCase {
  const char* what;
  // Gets the white screen with the block and must fail on it.
  std::function<::testing::AssertionResult(const probe::Shot&)> check;
  std::string says;
  // Checks of the screen buffer picture the block in palette colour 0, so only the LCD case has to
  // give another value.
  uint16_t blockShown = popPalette[0];
};
// GoogleTest finds this by its name and prints the case's words in a failure instead of the bytes
// of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }
class EveryFailedCheck : public ::testing::TestWithParam<CheckCase> {};

// The white screen with its block on an LCD of its own: black with a red block.
constexpr uint16_t kLcdBlock = 0xF800;
probe::Shot withAnLcd(const probe::Shot& s) {
  probe::Shot l = s;
  // The LCD is given colours unlike those of the buffer, which stays white with a block of colour
  // 0. A picture taken from the wrong one of the two would show at the block.
  l.lcd.assign(l.px.size(), 0x0000);
  for (size_t i = 0; i < l.px.size(); ++i)
    if (l.px[i] == 0) l.lcd[i] = kLcdBlock;
  return l;
}

TEST_P(EveryFailedCheck, NamesThePicturesItLeft) {
  SimHarness sim;  // textAt prints its reference on the device
  const ::testing::AssertionResult r = GetParam().check(whiteWithABlock());
  ASSERT_FALSE(r);
  const std::string message = r.message();
  EXPECT_EQ(message.rfind(GetParam().says, 0), 0u) << message;
  const std::string actual = pathAfter(message, "the screen it saw");
  EXPECT_TRUE(fs::exists(actual)) << message;
  EXPECT_TRUE(fs::exists(pathAfter(message, "its differences"))) << message;
  // Each case runs as a test of its own, so its part starts empty and holds just this one failure,
  // with the same path as the message.
  ASSERT_EQ(ScreenGallery::partSoFar().failures.size(), 1u);
  EXPECT_EQ(ScreenGallery::partSoFar().failures[0].actual, actual);
  uint8_t rgb[3];
  Capture::toRgb888(GetParam().blockShown, rgb);
  // Pixel (100, 50) is the block's top left one. For the LCD case it must be the red of kLcdBlock,
  // not palette colour 0.
  EXPECT_EQ(colourAt(actual, big(100), big(50)), hex(rgb));
}

// The expected texts fix the first pixel each check stumbles on. The text and the bitmap fail on
// white where they want colour 0: bitmap pixel (1, 4) of a picture placed at (96, 44) falls on
// (97, 48), outside the block. The others fail on the block itself.
INSTANTIATE_TEST_SUITE_P(
    Checks, EveryFailedCheck,
    ::testing::Values(
        CheckCase{"a text", [](const probe::Shot& s) { return probe::textAt(s, "Hi", 20, 20, 0); },
                  "pixel (20, 20) is 3, expected colour 0"},
        CheckCase{
            "a bitmap",
            [](const probe::Shot& s) { return probe::bitmapAt(s, Icons::Files::Folder, 96, 44); },
            "bitmap pixel (1, 4) at (97, 48) is 3, not 0"},
        CheckCase{"a rectangle",
                  [](const probe::Shot& s) { return probe::filled(s, 0, 0, 220, 176, 3); },
                  "pixel (100, 50) is 0, not 3"},
        CheckCase{"against a reference",
                  [](const probe::Shot& s) {
                    // The reference is the same screen with the block painted over, so the two
                    // differ in the block's eight pixels and nowhere else.
                    probe::Shot white = s;
                    white.px.assign(white.px.size(), Palette::kWhite);
                    return probe::sameInBox(s, white, 0, 0, 220, 176);
                  },
                  "pixel (100, 50) is 0, expected 3"},
        CheckCase{"a pixel",
                  [](const probe::Shot& s) { return probe::pixelIs(s, 101, 51, Palette::kWhite); },
                  "pixel (101, 51) is 0, not 3"},
        CheckCase{"a pixel not of a colour",
                  [](const probe::Shot& s) { return probe::pixelIsNot(s, 100, 50, 0); },
                  "pixel (100, 50) is 0, expected any colour but 0"},
        CheckCase{
            "an LCD pixel",
            [](const probe::Shot& s) { return probe::lcdPixelIs(withAnLcd(s), 100, 50, 0x0000); },
            "LCD pixel (100, 50) is 0xF800, not 0x0000", kLcdBlock}),
    [](const ::testing::TestParamInfo<CheckCase>& info) {
      // A GoogleTest parameter name may hold only letters, digits and underscores, so the words in
      // `what` won't do. GalleryAssembly names the second case in full, ending in /case1, so the
      // prefix and this numbering have to stay in step with it.
      return "case" + std::to_string(info.index);
    });

TEST(FailedCheck, ATestKeepsThePicturesOfItsFirstFewFailedChecksOnly) {
  const probe::Shot s = whiteWithABlock();
  std::string message;
  // The loop runs once more than the limit, and `message` ends up as that of the first check
  // beyond it.
  for (int i = 0; i <= ScreenGallery::kPicturedChecks; ++i)
    message = probe::pixelIs(s, 100, 50, Palette::kWhite).message();
  EXPECT_EQ(ScreenGallery::partSoFar().failures.size(), size_t(ScreenGallery::kPicturedChecks));
  int pictures = 0;
  // Counts the files on disk as well as the entries of the part, since a picture could be written
  // without being recorded. Each pictured check leaves two: the screen and its differences.
  for (const auto& file : fs::directory_iterator(ScreenGallery::testFolder()))
    pictures += file.path().extension() == ".png";
  EXPECT_EQ(pictures, 2 * ScreenGallery::kPicturedChecks);
  // The check after them still says what it found, and why it has no pictures.
  EXPECT_EQ(message.rfind("pixel (100, 50) is 0, not 3", 0), 0u) << message;
  EXPECT_EQ(pathAfter(message, "the screen it saw"), "") << message;
  EXPECT_NE(message.find("no pictures of it: a test keeps those of its first " +
                         std::to_string(ScreenGallery::kPicturedChecks) + " failed checks"),
            std::string::npos)
      << message;
}

TEST(FailedCheck, AQueryThatDoesNotMatchIsNoFailedCheckButAFailingAssertionIs) {
  SimHarness sim;  // textAt prints its reference on the device
  const probe::Shot s = whiteWithABlock();
  // Every check asked as a question, none of them holding: a search over candidates, a
  // screen that must not show something. The test passes and keeps no pictures.
  probe::Shot white = s;
  // Makes the reference all white, so that sameInBox has the block to differ on.
  white.px.assign(white.px.size(), Palette::kWhite);
  EXPECT_FALSE(probe::query::textAt(s, "Hi", 20, 20, 0));
  EXPECT_FALSE(probe::query::bitmapAt(s, Icons::Files::Folder, 96, 44));
  EXPECT_FALSE(probe::query::filled(s, 0, 0, 220, 176, 3));
  EXPECT_FALSE(probe::query::sameInBox(s, white, 0, 0, 220, 176));
  EXPECT_FALSE(probe::query::pixelIs(s, 101, 51, Palette::kWhite));
  EXPECT_FALSE(probe::query::pixelIsNot(s, 100, 50, 0));
  EXPECT_FALSE(probe::query::lcdPixelIs(withAnLcd(s), 100, 50, 0x0000));
  // A query that does hold answers true, so the false answers above are not just what every query
  // gives.
  EXPECT_TRUE(probe::query::pixelIs(s, 100, 50, 0));
  EXPECT_TRUE(ScreenGallery::partSoFar().failures.empty());
  // The queries must not even create the test's folder.
  EXPECT_FALSE(fs::exists(ScreenGallery::testFolder()));
  // An assertion of the same check that fails keeps its pictures, the first of the test's.
  EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(probe::pixelIs(s, 101, 51, Palette::kWhite)),
                          "pixel (101, 51) is 0, not 3");
  // Taken after the assertion on purpose. EXPECT_NONFATAL_FAILURE catches the failure, so this
  // test still passes, but the pictures are kept as for a real one.
  const GalleryPart part = ScreenGallery::partSoFar();
  ASSERT_EQ(part.failures.size(), 1u);
  // The number 1 shows that the seven queries that didn't match used up no numbers.
  EXPECT_EQ(part.failures[0].actual, ScreenGallery::testFolder() + "/check-1-actual.png");
  EXPECT_TRUE(fs::exists(part.failures[0].actual));
  EXPECT_TRUE(fs::exists(part.failures[0].differences));
}

TEST(GalleryShots, ARunIsPicturedAtItsCapturesAndItsEndWithTheKeysBefore) {
  using namespace Pokitto;
  const std::string fb = support::tempPath("first.fb");
  DeviceConfig config;
  // Epoch and voltage are set so that the options string expected below is fixed; 3.25 is exact in
  // binary and prints without rounding digits.
  config.epoch = 0;
  config.batteryVolts = 3.25;
  SimHarness sim(config);
  // Two captures lie among the keys. The remark and the capture commands themselves must not turn
  // up in the keys recorded, and each capture's label comes from its file name without the
  // extension.
  ASSERT_TRUE(sim.script("wait 2  # two frames\nfb " + fb + "\npress A\nhold B 3\nlcd " +
                         support::tempPath("second.lcd") + "\nwait 1\n"));
  sim.run([] {
    Core::begin();  // as the program starts
    probe::setUpDisplay();
    // The loop has no end of its own; the run is over when the script is. The colour moves on at
    // each pass, so a picture taken at another moment is likely to have another colour.
    for (uint8_t colour = 0;; colour = static_cast<uint8_t>((colour + 1) % 16))
      if (Core::update()) Display::fillScreen(colour);
  });
  // A reference drawn by the support is not a screen of the program.
  support::referenceScreen(Palette::kTeal, [] { Display::fillScreen(Palette::kPurple); });

  const GalleryPart part = ScreenGallery::partSoFar();
  // Two captures and the end of the run; the reference screen drawn after it adds none.
  ASSERT_EQ(part.shots.size(), 3u);
  EXPECT_EQ(part.shots[0].label, "first");
  EXPECT_EQ(part.shots[0].keys, "wait 2\n");
  EXPECT_EQ(part.shots[1].label, "second");
  EXPECT_EQ(part.shots[1].keys, "wait 2\npress A\nhold B 3\n");
  EXPECT_EQ(part.shots[2].label, "");
  // The keys pile up over the run: the last shot has those of both captures and the wait after
  // them.
  EXPECT_EQ(part.shots[2].keys, "wait 2\npress A\nhold B 3\nwait 1\n");
  // An entry of the test's own, though it starts the frame loop as the program does: its keys
  // do not reach these screens from power-on.
  EXPECT_FALSE(part.shots[0].program || part.shots[2].program);
  EXPECT_EQ(part.shots[0].options, "--no-card --time 0 --battery 3.25");
  // The picture at the first capture is the screen the capture wrote, enlarged.
  const std::string png = ScreenGallery::dir() + "/png/" + part.shots[0].picture + ".png";
  EXPECT_EQ(support::shellOutput("identify -format '%w %h' '" + png + "'"), "660 528");
  const probe::Shot first = probe::readFb(fb);
  // The bottom right pixel of the screen, read from the capture file and from the picture. In the
  // picture it is at (3 * 219 + 1, 3 * 175 + 1) = (658, 526), just inside 660 x 528, so the whole
  // screen must have been enlarged.
  EXPECT_EQ(colourAt(png, big(219), big(175)), paletteHex(first.at(219, 175)));
  ScreenGallery::leaveOutThisTest();
}

TEST(GalleryShots, ARunOfTheProgramsOwnEntryIsAWholeProgramRun) {
  SimHarness sim;  // no card
  ASSERT_TRUE(sim.script("wait 3\n"));
  // Handing over the program's entry itself is what marks the shots as `program`; the lambda in
  // the test before, though it calls Core::begin too, doesn't.
  sim.run(quernfold_entry);
  const GalleryPart part = ScreenGallery::partSoFar();
  ASSERT_FALSE(part.shots.empty());
  EXPECT_TRUE(part.shots.back().program);
  EXPECT_EQ(part.shots.back().keys, "wait 3\n");
  ScreenGallery::leaveOutThisTest();
}

TEST(GalleryShots, ADialogDrawnWithoutAPushIsPicturedFromTheScreenBuffer) {
  using namespace Pokitto;
  SimHarness sim;
  // No script and no Core::update: the screen is drawn into the buffer and the run ends. It must
  // still give one shot, with empty keys.
  sim.run([] {
    probe::setUpDisplay();
    Display::fillScreen(Palette::kTeal);
  });
  const GalleryPart part = ScreenGallery::partSoFar();
  ASSERT_EQ(part.shots.size(), 1u);
  EXPECT_EQ(part.shots[0].keys, "");
  EXPECT_FALSE(part.shots[0].program);
  EXPECT_EQ(colourAt(ScreenGallery::dir() + "/png/" + part.shots[0].picture + ".png", 5, 5),
            paletteHex(Palette::kTeal));
  ScreenGallery::leaveOutThisTest();
}

struct KeysCase {
  const char* script;
  // How many times nextFrame is called before the keys are asked for.
  int frames;
  const char* keys;
};
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.script << " after " << c.frames; }
class KeysSoFar : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeysSoFar, AreTheCommandsPlayed) {
  const KeysCase c = GetParam();
  KeyScript script;
  std::string error;
  ASSERT_TRUE(script.parse(c.script, "script", &error)) << error;
  // Stopping in the middle of a script is the point: a command still under way must be given with
  // the frames it has had, not those it was written with.
  for (int i = 0; i < c.frames; ++i) script.nextFrame();
  EXPECT_EQ(script.keysSoFar(), c.keys);
}

// A wait or hold counts the frames played so far: "wait 2" after one frame reads "wait 1". A press
// takes one frame, so it appears after the third. In the last script down and up take no frame:
// frame one is the wait, frames two and three go to the hold, giving "hold C 2" of its 4. Remarks
// are dropped.
INSTANTIATE_TEST_SUITE_P(Scripts, KeysSoFar,
                         ::testing::Values(KeysCase{"wait 2\npress A\n", 0, ""},
                                           KeysCase{"wait 2\npress A\n", 1, "wait 1\n"},
                                           KeysCase{"wait 2\npress A\n", 2, "wait 2\n"},
                                           KeysCase{"wait 2\npress A\n", 3, "wait 2\npress A\n"},
                                           KeysCase{
                                               "# menu\ndown UP\nwait 1 # one\nup UP\nhold C 4\n",
                                               3, "down UP\nwait 1\nup UP\nhold C 2\n"}),
                         [](const ::testing::TestParamInfo<KeysCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

GalleryPart::Shot screen(const std::string& picture, const std::string& keys) {
  // The fields are filled by position: picture, label, keys, program, options, then sample, which
  // is left at its default here. A field added in between would shift the values in these three
  // helpers.
  return {picture, "", keys, false, ""};
}

GalleryPart::Shot program(const std::string& picture, const std::string& label,
                          const std::string& keys, const std::string& options = "") {
  return {picture, label, keys, true, options};
}

GalleryPart::Shot onTheSample(const std::string& picture, const std::string& keys) {
  // The one helper that sets `sample`, the last field; such a shot is also a whole-program run.
  return {picture, "", keys, true, "", true};
}

GalleryPart part(const std::string& test, std::vector<GalleryPart::Shot> shots,
                 bool passed = true) {
  GalleryPart p;
  // A made-up path: the page tests build their parts in memory and run no such program. The
  // assembly test needs a real one and fills in its own.
  p.binary = "/b/app_tests";
  p.test = test;
  p.passed = passed;
  p.shots = std::move(shots);
  return p;
}

TEST(GalleryPageHtml, EachPictureOnceUnderTheTestWithTheShortestKeys) {
  // Marked as not passed, which is what brings its failure onto the page; the '<' in the message
  // is there to be escaped.
  GalleryPart failed =
      part("Browser.Lists", {program("bbbb", "list", "wait 15\npress A\n")}, false);
  failed.failures.push_back({"/d/tests/Browser.Lists/check-1-actual.png",
                             "/d/tests/Browser.Lists/check-1-differences.png",
                             "pixel (1, 2) is 3, not <4>"});
  // Five parts share or contest pictures: aaaa has three scripts from power-on and a still shorter
  // one of a dialog alone, and ffff has a short script on the test's own card and a longer one on
  // the sample card. Of the scripts for aaaa, case1 and case2 both last ten frames, but case1 says
  // it in one line and wins.
  const GalleryPage page(
      {part("Keys/Menu.Moves/case0", {program("aaaa", "", "wait 10\npress B\n")}),
       part("Keys/Menu.Moves/case1", {program("aaaa", "", "wait 10\n")}),
       part("Keys/Menu.Moves/case2", {program("aaaa", "", "wait 5\nwait 5\n")}),
       part("StartUp.NoCard", {program("eeee", "", "wait 2\n", "--no-card --time 0")}),
       part("Dialog.Alone", {screen("aaaa", "wait 1\n")}), failed,
       part("Dialog.Draws", {screen("cccc", "")}),
       part("Dialog.Keys", {screen("dddd", "press A\n")}),
       part("Browser.OwnCard", {program("ffff", "", "wait 3\n")}),
       part("Tour.Sample", {onTheSample("ffff", "wait 3\npress A\n")})},
      "/d");
  const std::string html = page.html();
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  // One figure for each of aaaa to ffff, though ten shots were given. The pictures of the failed
  // check are not figures.
  EXPECT_EQ(count("<figure"), 6);
  EXPECT_EQ(count("src=\"png/aaaa.png\" width=\"660\" height=\"528\""), 1);
  // A script from power-on wins over a shorter one given to a dialog on its own.
  EXPECT_NE(html.find("<b>Keys/Menu.Moves/case1</b>, when its run ends, the whole program on the "
                      "test's own card. A script from power-on, to paste (on the sample card a "
                      "listing differs):<pre>"
                      "wait 10\npng screen.png</pre>Also reached by Keys/Menu.Moves/case0, "
                      "Keys/Menu.Moves/case2, Dialog.Alone."),
            std::string::npos);
  EXPECT_NE(html.find("at its capture \u201clist\u201d, the whole program on the test's own "
                      "card. A script from power-on, to paste (on the sample card a listing "
                      "differs):<pre>wait 15\npress A\npng screen.png</pre>"),
            std::string::npos);
  EXPECT_NE(html.find("the whole program with <code>--no-card --time 0</code>. A script from "
                      "power-on, to paste:<pre>wait 2\n"),
            std::string::npos);
  // A run on the sample card wins over a shorter one on a card of the test's own.
  EXPECT_NE(html.find("<b>Tour.Sample</b>, when its run ends, the whole program on the sample "
                      "card. A script from power-on, to paste:<pre>wait 3\npress A\n"),
            std::string::npos);
  // The keys given to a screen alone are never offered as a script from power-on.
  EXPECT_NE(html.find("<b>Dialog.Draws</b>, when its run ends.<br>This screen alone, in a test, "
                      "without keys: no script from power-on."),
            std::string::npos);
  EXPECT_NE(html.find("Keys to this screen alone, in a test; not a script from power-on:<pre>"
                      "press A\n</pre>"),
            std::string::npos);
  // The heading is the bare suite name: the prefix "Keys/" and the test's own name with its case
  // number are left off.
  EXPECT_NE(html.find("<h4>Menu</h4>"), std::string::npos);
  // The failed test first, its pictures relative to the page, its message escaped.
  EXPECT_LT(html.find("Failed checks"), html.find("<figure"));
  // The folder "/d" given to the page is cut from the front of the path, so the gallery still
  // opens after it is moved.
  EXPECT_NE(html.find("src=\"tests/Browser.Lists/check-1-differences.png\""), std::string::npos);
  EXPECT_NE(html.find("not &lt;4&gt;"), std::string::npos);
  // It opens from the file system: no script, nothing from elsewhere.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("://"), std::string::npos);
}

TEST(GalleryPageHtml, SectionsInAUsersOrderWithContentsAndTheWholeProgramFirst) {
  // Replaces the program that part() fills in, so that the parts come from several test programs.
  auto in = [](const std::string& binary, GalleryPart p) {
    p.binary = "/b/" + binary;
    return p;
  };
  // The order given is deliberately not the order wanted: the dialog run alone comes before the
  // whole-program run, and the main menu before start-up.
  const GalleryPage page(
      {in("app_tests", part("MainMenu.Alone", {screen("m1", "press A\n")})),
       in("app_tests", part("MainMenu.Whole", {program("m2", "", "wait 9\n")})),
       in("app_tests", part("StartUp.Splash", {program("s1", "", "wait 1\n")})),
       in("eeprom_tests", part("HexEditor.Edits", {screen("e1", "")})),
       in("samplecard_tests", part("SampleWalk.TheSettingsEach", {onTheSample("t1", "wait 3\n")})),
       in("odd_tests", part("Odd.One", {screen("o1", "")}))},
      "/d");
  const std::string html = page.html();
  std::vector<size_t> at;
  // The strings are listed in the order the page must have them. Only the first place of each
  // counts, so the contents are matched by href and the sections by id, which keeps the two apart.
  for (const char* what :
       {"<nav>", "href=\"#start-up\"", "href=\"#main-menu-program\"", "href=\"#main-menu-alone\"",
        "</nav>", "<h2 id=\"start-up\">", "png/s1.png", "<h2 id=\"main-menu\">",
        "<h3 id=\"main-menu-program\">", "png/m2.png", "<h3 id=\"main-menu-alone\">", "png/m1.png",
        "<h2 id=\"eeprom\">", "png/e1.png", "<h2 id=\"settings\">", "png/t1.png",
        "<h2 id=\"other\">", "png/o1.png"}) {
    at.push_back(html.find(what));
    // Needed before the order is judged: npos is the largest value, so a missing last entry would
    // still count as sorted.
    ASSERT_NE(at.back(), std::string::npos) << what;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << html;
  // Sections without screens are left out, of the contents too.
  EXPECT_EQ(html.find("#sound"), std::string::npos);
  EXPECT_EQ(html.find("id=\"browser\""), std::string::npos);
}

TEST(GalleryPartText, KeepsWhatEachShotIs) {
  GalleryPart p =
      part("A.B", {screen("aaaa", "press A\n"), program("bbbb", "x", "wait 1\n", "--no-card"),
                   onTheSample("cccc", "wait 2\npress C\n")});
  p.failures.push_back({"/d/a.png", "/d/b.png", "pixel (1, 2) is 3"});
  GalleryPart back;
  ASSERT_TRUE(GalleryPart::parse(p.text(), &back));
  ASSERT_EQ(back.shots.size(), 3u);
  // Comparing the texts alone would miss a field that text() leaves out, so the flags and keys are
  // also checked one by one below.
  EXPECT_EQ(back.text(), p.text());
  EXPECT_FALSE(back.shots[0].program || back.shots[0].sample);
  EXPECT_TRUE(back.shots[1].program && !back.shots[1].sample);
  EXPECT_TRUE(back.shots[2].program && back.shots[2].sample);
  EXPECT_EQ(back.shots[2].keys, "wait 2\npress C\n");
}

TEST(GalleryPageHtml, NoFailedChecksSectionWhenAllPassed) {
  GalleryPart passed = part("A.B", {screen("aaaa", "")});
  // A passed test can hold failures, as when EXPECT_NONFATAL_FAILURE catches one; the page must go
  // by `passed` and not by the list.
  passed.failures.push_back({"/d/a.png", "/d/b.png", "a check that was meant to fail"});
  EXPECT_EQ(GalleryPage({passed}, "/d").html().find("Failed checks"), std::string::npos);
}

TEST(GalleryAssembly, KeepsThePartsOfTestsThatExistInTheirProgramsOrder) {
  const std::string dir = support::tempPath("screens");
  // The parts must name a program that really exists, because its tests decide which parts stay
  // and in what order. This link is Linux's path to the running program, so the test uses itself.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  auto put = [&](const std::string& test, const std::string& picture) {
    GalleryPart p;
    p.binary = self;
    p.test = test;
    p.shots.push_back(screen(picture, "wait 1\n"));
    // A test's name can hold slashes, as the first one below does, so it is turned into a folder
    // name first.
    const std::string folder = dir + "/tests/" + ScreenGallery::folderName(test);
    fs::create_directories(folder);
    support::writeHostFile(folder + "/part.txt", p.text());
    fs::create_directories(dir + "/png");
    // The contents are no real picture; here it matters only that a file of that name exists.
    support::writeHostFile(dir + "/png/" + picture + ".png", "png");
  };
  // Put first, and first by name too, yet it must come second on the page: GoogleTest registers
  // parameterized tests after the plain ones, wherever they stand in the source. Both names have
  // to be those of tests in this program, so renaming either test means changing it here.
  put("Checks/EveryFailedCheck.NamesThePicturesItLeft/case1", "later");
  put("GalleryPageHtml.NoFailedChecksSectionWhenAllPassed", "earlier");
  // This program has no such test, so its part, its folder and its picture must all go.
  put("Gone.Test", "gone");
  fs::create_directories(dir + "/tests/half");  // a part that was never written

  std::string error;
  int pictures = 0;
  ASSERT_TRUE(GalleryPage::assemble(dir, &error, &pictures)) << error;
  // The pictures counted are those the page shows, so "gone" is not among them.
  EXPECT_EQ(pictures, 2);
  const std::string html = support::shellOutput("cat '" + dir + "/index.html'");
  // Must hold first, or the comparison of places below would be made with npos.
  ASSERT_NE(html.find("png/earlier.png"), std::string::npos);
  EXPECT_LT(html.find("png/earlier.png"), html.find("png/later.png"));
  EXPECT_EQ(html.find("gone"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir + "/tests/Gone.Test"));
  EXPECT_FALSE(fs::exists(dir + "/tests/half"));
  EXPECT_FALSE(fs::exists(dir + "/png/gone.png"));
  // Clearing up takes away only pictures that no part left on the page shows.
  EXPECT_TRUE(fs::exists(dir + "/png/later.png"));
}

}  // namespace
