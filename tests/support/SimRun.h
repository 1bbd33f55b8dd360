// Runs code on the simulated device for tests: the whole program (or any entry) from a key
// script with a card image in the slot, collecting the screens the script captured; a
// reference screen drawn by a lambda on a fresh device; and the device started on a card as
// the application starts it.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/Pokitto.h"
#include "platform/host/DeviceConfig.h"
#include "sim/core/SimHarness.h"
#include "tests/support/ScreenProbe.h"

namespace support {

struct Run {
  SimHarness::Result result;
  std::map<std::string, probe::Shot> shots;  // by capture name
  probe::Shot last;                          // the screen when the script ended
};

// Runs `entry` on a fresh device with `image` in the card slot (none when empty) from
// `script`, in which "fb @NAME" captures the screen buffer: the captures come back by NAME.
Run runEntry(int (*entry)(), const std::string& image, std::string script,
             const DeviceConfig& config = {});

// Runs the whole program from power-on on fresh copies of the sample card, its EEPROM and its
// flash (in the test's scratch folder), as `build/quernfold-sim` runs it on a fresh sample:
// the gallery gives its screens scripts to paste into the simulator. The program stays within
// its heap budget (platform/kit/HeapBudget.h) over the run: a failure of the test otherwise.
// With `card`, the card's image is kept after the run (in the scratch folder), its path there.
Run runOnTheSample(const std::string& script, std::string* card = nullptr);

// The screen buffer after `draw` ran on a fresh device set up as the application does it and
// filled with `background` (a modal dialog is left waiting). Make references before the
// test's own SimHarness exists or after it is done with: this one resets the device.
probe::Shot referenceScreen(uint8_t background, const std::function<void()>& draw);

// The device with the card in its slot and the display set up as the application does it.
void startDevice(const std::string& image);

// A screen (update() false when it asks to be left, draw()) run as the application runs it,
// inside a run on the device: in every frame update(), then draw() unless it asked to be left.
// Returns when it asks to be left; the end of the script stops it before.
template <typename Screen>
void screenFrames(Screen& screen) {
  for (;;) {
    if (!Pokitto::Core::update()) continue;
    if (!screen.update()) return;
    screen.draw();
  }
}

}  // namespace support
