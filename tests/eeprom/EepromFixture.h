// Shared pieces of the EEPROM tools' tests: the device started on a card image, a screen run
// frame by frame from a key script as its owner runs it, the EEPROM's bytes, files on the card
// read back with mtools, and cookie-store images and .pck files built by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Pokitto.h"
#include "sim/core/SimHarness.h"
#include "tests/support/CardImage.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/SimRun.h"

using probe::Shot;
using support::Bytes;
using support::CardImage;
using support::testDir;

namespace eepromtest {

// The whole EEPROM as it is now, and set at once.
Bytes eeprom();
void setEeprom(const Bytes& bytes);
// 4096 bytes of a pattern that no tool writes by chance.
Bytes patternEeprom(uint32_t seed = 1);

// A file on the card image, read with mtools (empty when it is not there).
Bytes cardFile(const std::string& image, const std::string& path);
bool cardHas(const std::string& image, const std::string& path);
// The long names in a folder of the card, as mtools lists them.
std::vector<std::string> cardNames(const std::string& image, const std::string& folder);

// A card with the working folders and, in the given order, these files.
struct CardFile {
  std::string path;
  Bytes bytes;
};
std::string card(const std::vector<CardFile>& files);
// A small card with the working folders on which only `freeBytes` are left (in 512-byte
// clusters).
std::string nearlyFullCard(long freeBytes);

// Cookie-store images built byte by byte: a key entry, a block's owner, a block's bytes.
void putKey(Bytes& e, unsigned slot, const std::string& key8);
void putOwner(Bytes& e, unsigned block, unsigned slot);
void putBlock(Bytes& e, unsigned block, const Bytes& bytes32);
// A .pck file: the 8 key bytes, the block count and the data.
Bytes pck(const std::string& key8, uint32_t blocks, const Bytes& data);
Bytes filled(size_t n, uint8_t first, uint8_t step = 1);

// Runs a screen as its owner does on a device with a card: update() and, after true, draw()
// once a frame from the key script. `init` runs first, inside the run.
class ScreenRun {
 public:
  explicit ScreenRun(const std::string& image, const Bytes& eepromBytes = Bytes(4096, 0));
  ~ScreenRun();
  // Runs the frames of the script; true when the screen asked to be left.
  template <typename Screen>
  bool run(Screen& screen, const std::string& script, void (*init)(Screen&) = nullptr) {
    bool left = false;
    go(script, [&] {
      if (init) init(screen);
      support::screenFrames(screen);
      left = true;
    });
    return left;
  }
  // Runs code that may show dialogs, answered by the script.
  void call(const std::string& script, const std::function<void()>& code) { go(script, code); }
  // A script line that captures the screen buffer, and the capture.
  std::string fb(const std::string& name) const;
  Shot shot(const std::string& name) const;
  Shot now() const;
  SimHarness& sim() { return *harness_; }
  uint64_t peakHeap = 0;  // of the last run

 private:
  void go(const std::string& script, const std::function<void()>& code);
  std::unique_ptr<SimHarness> harness_;
};

// Watches the screen pushed to the LCD while it lives: for each progress bar the program
// shows, the width of its filled part, and whether it carried the expected title.
class ProgressLog {
 public:
  explicit ProgressLog(std::string title);
  ~ProgressLog();
  ProgressLog(const ProgressLog&) = delete;
  ProgressLog& operator=(const ProgressLog&) = delete;
  std::vector<int> widths;
  int titled = 0;
  // The filled width that a progress bar at `percent` shows.
  static int widthFor(uint32_t percent);

 private:
  static void pushed(void* self);
  std::string title_;
};

// The error, info or question dialog with this title and one-line text.
::testing::AssertionResult dialog(const Shot& s, const std::string& title, const std::string& text,
                                  uint8_t colour);
// The progress bar's title (and that its frame is up).
::testing::AssertionResult progressTitle(const Shot& s, const std::string& title);

}  // namespace eepromtest
