/*
 * Splits the command line between the board and the simulator's own option parser. parse() takes
 * out the options that only the board has, hands the rest to SimOptions in their original order,
 * and then fills in the image and symbol paths that were not given. A false return comes with a
 * message, and fields read before the bad option may already be set. The two text functions return
 * constant strings for main() to print.
 */
#include "sim/board/BoardOptions.h"

#include <vector>

const char* BoardOptions::usage() {
  return "usage: quernfold-board [--image FILE.bin] [--elf FILE.elf] [--wait-states N]\n"
         "                       [--card IMAGE | --no-card] [--eeprom FILE] [--flash FILE]\n"
         "                       [--bootrom FILE] [--time EPOCH] [--battery VOLTS]\n"
         "                       [--script FILE|-] [--audio-out FILE.wav] [--max-frames N]\n"
         "                       [--read-only] [--cost-report FILE]\n";
}

const char* BoardOptions::optionHelp() {
  return "\n"
         "  --image FILE.bin    the program image the console runs (build/device/quernfold.bin)\n"
         "  --elf FILE.elf      its symbols, for the names in reports (the image's .elf)\n"
         "  --wait-states N     flash wait states per fetch and literal load (0)\n"
         "  --card, --no-card, --eeprom, --flash, --bootrom, --time, --battery, --script,\n"
         "  --audio-out, --max-frames: as quernfold-sim's (the sample card and its files\n"
         "                      without --card and --no-card)\n"
         "  --read-only         a card with its write protection set: it answers every block\n"
         "                      write with the data response's write error\n"
         "  --cost-report FILE  when the run ends, write the CPU time of every frame at the\n"
         "                      core's clock, split into drawing, push, card, sound and\n"
         "                      idle, and the cycles per function\n";
}

bool BoardOptions::parse(int argc, const char* const* argv, const std::string& defaultImage,
                         std::string* error) {
  // The program name stays first so that sim.parse() sees an ordinary argv: "--image a.bin --card
  // c.img" leaves the name, "--card" and "c.img". The entries point into argv and are not copies.
  std::vector<const char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    const bool own = opt == "--image" || opt == "--elf" || opt == "--wait-states";
    if (!own) {
      // Refused here, since sim.parse() is the simulator's parser and these two do not apply to
      // the board.
      if (opt == "--card-dir" || opt == "--battery-reference-zero") {
        *error = "option " + opt + " is the simulator's only";
        return false;
      }
      rest.push_back(argv[i]);
      continue;
    }
    if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
      *error = "option " + opt + " needs a value";
      return false;
    }
    // Steps over the value as well, so it is not taken for an option on the next pass. A repeated
    // option overwrites the earlier value.
    const std::string v = argv[++i];
    if (opt == "--image") {
      image = v;
    } else if (opt == "--elf") {
      // Exactly one digit is accepted, so "4", "10" and "02" are all refused and the subtraction
      // below gives 0 to 3.
      elf = v;
    } else if (v.size() != 1 || v[0] < '0' || v[0] > '3') {
      *error = "option --wait-states: '" + v + "' is not 0 to 3";
      return false;
    } else {
      waitStates = v[0] - '0';
    }
  }
  if (!sim.parse(static_cast<int>(rest.size()), rest.data(), error)) return false;
  // Defaults come after the loop, so the order of --image and --elf does not matter.
  if (image.empty()) image = defaultImage;
  // "build/device/quernfold.bin" gives "build/device/quernfold.elf". An image with another ending,
  // or named just ".bin", leaves elf empty.
  if (elf.empty() && image.size() > 4 && image.compare(image.size() - 4, 4, ".bin") == 0)
    elf = image.substr(0, image.size() - 4) + ".elf";
  return true;
}
