// What one test gives the gallery of screens: the screens its runs showed (each with the keys
// that reached it) and the pictures of its failed screen checks. Each test writes its part as
// a small text file; the gallery reads them all after the tests have run.
#pragma once
#include <string>
#include <vector>

namespace support {

struct GalleryPart {
  struct Shot {
    std::string picture;   // the picture's name (pictureName), its file png/NAME.png
    std::string label;     // the capture's name, or "" for the screen when the run ended
    std::string keys;      // the key script that reaches it, one command a line
    bool program = false;  // the run started the whole program (else it ran one screen)
    std::string options;   // the simulator's options for the device the run had ("--no-card")
    bool sample = false;   // the run was on a fresh copy of the sample card, EEPROM and flash
  };
  struct Failure {
    std::string actual;       // the screen the check saw (a path)
    std::string differences;  // the wrong pixels marked on it (a path)
    std::string message;
  };
  std::string binary;  // the test program
  std::string test;    // the test's full name, as gtest and CTest name it
  bool passed = true;
  std::vector<Shot> shots;
  std::vector<Failure> failures;

  std::string text() const;
  // False when the text is not a part.
  static bool parse(const std::string& text, GalleryPart* part);
};

}  // namespace support
