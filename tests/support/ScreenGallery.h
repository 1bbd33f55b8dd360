// The gallery of screens (build/screens/index.html), filled by the tests as they run: every
// screen a run under the harness shows, at each capture of its key script and when the run
// ends, is pictured (png/NAME.png) with the keys that reached it, and each test leaves the list
// as its part (tests/TEST/part.txt). A screen check that fails leaves the screen it saw and a
// picture of the differences in the same folder (the first few failed checks of a test). The
// gallery's own test puts the parts together once every test has run (tests/gallery).
//
// Nothing to call: linking the test support is enough. Runs of the support's own reference
// drawings stay out of it (Unpictured).
#pragma once
#include <string>
#include <vector>

#include "tests/support/GalleryPart.h"
#include "tests/support/ScreenPictures.h"

namespace support {

class ScreenGallery {
 public:
  // build/screens, where the parts and pictures go.
  static std::string dir();
  // The folder of the running test's part and pictures.
  static std::string testFolder();
  // A file name for the test in its folder (slashes of parameterised names made '+').
  static std::string folderName(const std::string& test);

  // The running run sets the device up itself for one screen (support::startDevice): though it
  // starts the device's core, its keys are no script from power-on.
  static void runsOneScreen();

  // What the running test has given the gallery so far.
  static GalleryPart partSoFar();
  // The running test's screens stay out of the gallery (a test of the gallery's own pictures).
  static void leaveOutThisTest();

  // Keeps the pictures of a failed check (`what` it found) that looked at the box (x, y, w, h)
  // of `screen` and found the `wrong` pixels; the lines that name them, for its message. A
  // test keeps the pictures of its first kPicturedChecks failed checks only (a check failing
  // in a loop fills no disk); the message of each later one says so.
  static constexpr int kPicturedChecks = 10;
  static std::string keepFailedCheck(const std::string& what, const Rgb& screen,
                                     const std::vector<bool>& wrong, int x, int y, int w, int h);

  // While one exists, runs are not pictured: the references the checks draw on a fresh device.
  class Unpictured {
   public:
    Unpictured();
    ~Unpictured();
    Unpictured(const Unpictured&) = delete;
    Unpictured& operator=(const Unpictured&) = delete;
  };

  // While one exists, runs start on fresh copies of the sample card, its EEPROM and its flash,
  // as the simulator does without options: their key scripts paste into it as they are
  // (support::runOnTheSample).
  class OnTheSample {
   public:
    OnTheSample();
    ~OnTheSample();
    OnTheSample(const OnTheSample&) = delete;
    OnTheSample& operator=(const OnTheSample&) = delete;
  };
};

}  // namespace support
