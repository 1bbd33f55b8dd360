// The gallery of screens as one HTML page: the parts the tests left (tests/support/
// GalleryPart.h) put together, each picture once, captioned with the test that checks it and
// the key script that reaches it; the failed screen checks first, then contents, then a section
// for each part of the program in the order a user meets them (start-up, the main menu, the
// browser, the file actions, EEPROM, settings, sound, then the dialogs on their own), in each
// the whole-program runs first, then the screens run alone, in the order of the test programs
// and of the tests in them. Plain HTML with its pictures beside it: no script, nothing
// fetched, so it opens from the file system.
#pragma once
#include <string>
#include <vector>

#include "tests/support/GalleryPart.h"

class GalleryPage {
 public:
  // The parts in their order (program by program, each program's tests in its own order).
  // Pictures are named as png/NAME.png, and the failures' pictures relative to `dir`.
  GalleryPage(std::vector<support::GalleryPart> parts, std::string dir);

  // The parts under dir/tests in their order; drops those of tests their program no longer
  // has, and those not written whole.
  static std::vector<support::GalleryPart> readParts(const std::string& dir);
  // Reads the parts under dir/tests, drops the parts of tests their program no longer has,
  // writes dir/index.html and removes the pictures no part shows. False with a message.
  static bool assemble(const std::string& dir, std::string* error, int* pictures = nullptr);

  std::string html() const;
  // Where each picture is shown: under the test with the best key script for it (one from
  // power-on on the sample card, then one from power-on on a card of the test's own, then the
  // keys of a screen run by itself; then the shortest, then the first). In the parts' order.
  struct Shown {
    const support::GalleryPart* part;
    const support::GalleryPart::Shot* shot;
  };
  std::vector<Shown> shown() const;
  // The pictures the page shows (their names).
  std::vector<std::string> pictures() const;

 private:
  std::string relative(const std::string& path) const;

  std::vector<support::GalleryPart> parts_;
  std::string dir_;
};
