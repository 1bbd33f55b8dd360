// Runs the whole program on the simulated device from a key script, with a card image in the
// slot (or none), and reads the screen buffers the script captured with `fb @NAME`; and what
// the program's own screens look like (the main menu's tiles, an error dialog).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/Quernfold.h"
#include "tests/support/CardImage.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/SimRun.h"

using support::CardImage;

namespace app {

using Run = support::Run;

// `script` may capture the screen buffer with "fb @NAME"; the captures come back by NAME.
inline Run run(const std::string& image, const std::string& script,
               const DeviceConfig& config = {}) {
  return support::runEntry(quernfold_entry, image, script, config);
}

// A card on which the working folders already exist: start-up shows no dialog.
inline std::string readyCard() {
  return CardImage::formatted({"/Quernfold", "/Quernfold/EEPROM", "/Quernfold/Cookies"});
}

// The main-menu tile of each item, and which one is highlighted (-1: no menu on screen).
inline int tileX(int item) { return 26 + 60 * (item % 3); }
inline int tileY(int item) { return 20 + 70 * (item / 3); }
inline int highlighted(const probe::Shot& s) {
  // The icons leave their top-left pixel transparent: the tile's background shows there.
  int found = -1;
  for (int item = 0; item < 5; ++item) {
    const uint8_t c = s.at(tileX(item), tileY(item));
    if (c == 7) {
      if (found >= 0) return -1;
      found = item;
    } else if (c != 1) {
      return -1;
    }
  }
  return found;
}

// The error dialog with this title and one-line message.
inline void expectError(const probe::Shot& s, const std::string& title,
                        const std::string& message) {
  EXPECT_EQ(s.at(10, 88), 11);
  EXPECT_TRUE(probe::textAt(s, title, 110 - 3 * static_cast<int>(title.size()), 45, 11)) << title;
  EXPECT_TRUE(probe::textAt(s, message, 16, 70, 11)) << message;
}

}  // namespace app
