// Records whole-program runs of the harness so that another program can play them again (the
// board runner's replay, tests/board): when QUERNFOLD_RECORD_RUNS names a folder, each run of
// the program's entry from a key script gets a folder of its own there, NAME (NAME-2, NAME-3,
// ... for the runs after the first under one name), holding
//   card.img, eeprom.bin, flash.bin  the card (none for an empty slot), EEPROM and flash as
//                                    the device powered on with them
//   bootrom.bin                      the boot ROM, when the run had one from a file
//   options                          the front ends' options for the rest of the device, one
//                                    line (--time EPOCH, --battery V, --no-card, ...)
//   run.script                       the key script as the run was given it
//   01.lcd, 02.lcd, ...              the LCD at each capture the script made, in its order
//   end.lcd                          the LCD when the run ended
//   result                           "outcome NAME", "exit N", "frames N", one a line
// Without the variable nothing is written and nothing is read.
#pragma once
#include <cstdint>
#include <string>

class RunRecorder {
 public:
  // The name the runs that follow are recorded under (a test's name; '/' becomes '+').
  static void nameRuns(const std::string& name);

  // The run starts on the device as it is now, from this script. Records nothing when the
  // variable is unset.
  void starts(const std::string& script, uint64_t frameLimit);
  void captured();
  void ends(const char* outcome, int exitCode, uint64_t frames);

 private:
  std::string folder_;  // "" while no run is recorded
  int captures_ = 0;
};
