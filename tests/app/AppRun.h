// Runs the whole program on the simulated device from a key script, with a card image in the
// slot (or none), and reads the screen buffers the script captured with `fb NAME`.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/host/HostCard.h"
#include "platform/host/SimHarness.h"
#include "tests/app/CardImage.h"
#include "tests/ui/ScreenProbe.h"

int quernfold_entry();

namespace app {

struct Run {
  SimHarness::Result result;
  std::map<std::string, probe::Shot> shots;  // by capture name
  probe::Shot last;                          // the screen when the script ended
};

// `script` may capture the screen buffer with "fb @NAME"; the captures come back by NAME.
inline Run run(const std::string& image, std::string script, const DeviceConfig& config = {}) {
  std::map<std::string, std::string> files;
  for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at)) {
    const size_t end = script.find('\n', at);
    const std::string name = script.substr(at + 1, end - at - 1);
    const std::string path = card::tempPath(name + ".fb");
    files[name] = path;
    script.replace(at, end - at, path);
  }
  Run r;
  {
    SimHarness sim(config);
    if (!image.empty()) {
      std::string error;
      EXPECT_TRUE(HostCard::insertImage(image, &error)) << error;
    }
    std::string error;
    EXPECT_TRUE(sim.script(script, &error)) << error;
    r.result = sim.run(quernfold_entry);
    r.last = probe::take(sim);
    HostCard::remove();
  }
  for (const auto& [name, path] : files) r.shots[name] = probe::readFb(path);
  return r;
}

// A card on which the working folders already exist: start-up shows no dialog.
inline std::string readyCard() {
  return card::formatted({"/Quernfold", "/Quernfold/EEPROM", "/Quernfold/Cookies"});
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
