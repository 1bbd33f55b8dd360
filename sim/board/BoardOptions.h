// quernfold-board's command line: the simulator's options where they apply (SimOptions.h:
// --card, --no-card, --eeprom, --flash, --bootrom, --time, --battery, --script, --audio-out,
// --max-frames, --cost-report, --read-only), and the board's own:
//   --image FILE.bin     the program image (the build's build/device/quernfold.bin)
//   --elf FILE.elf       its symbols (beside the image, same name, .elf)
//   --wait-states N      flash wait states added to fetches and literal loads (0)
#pragma once
#include <string>

#include "sim/core/SimOptions.h"

struct BoardOptions {
  SimOptions sim;
  std::string image, elf;
  int waitStates = 0;

  // False with a message naming the bad option. defaultImage: the build's firmware.
  bool parse(int argc, const char* const* argv, const std::string& defaultImage,
             std::string* error);
  static const char* usage();
  static const char* optionHelp();
};
