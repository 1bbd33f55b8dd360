// The gallery of screens as one HTML page: the parts the tests left (tests/support/
// GalleryPart.h) put together, each picture once, in the order of the test programs and of the
// tests in them, captioned with the test that checks it and the key script that reaches it;
// the failed screen checks first. Plain HTML with its pictures beside it: no script, nothing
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

  // Reads the parts under dir/tests, drops the parts of tests their program no longer has,
  // writes dir/index.html and removes the pictures no part shows. False with a message.
  static bool assemble(const std::string& dir, std::string* error, int* pictures = nullptr);

  std::string html() const;
  // The pictures the page shows (their names).
  std::vector<std::string> pictures() const;

 private:
  std::string relative(const std::string& path) const;

  std::vector<support::GalleryPart> parts_;
  std::string dir_;
};
