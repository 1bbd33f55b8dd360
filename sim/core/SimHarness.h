// Runs application code on the simulated device, in process, from a key script.
//
// Typical test (link quernfold_sim_core):
//
//   SimHarness sim;                        // a clean device: fresh EEPROM, erased flash,
//                                          // virtual time 0, no keys, empty card slot, the
//                                          // program's statics as the start-up sets them
//   sim.script("wait 2\npress A\n");       // the keys, as for quernfold-sim --script
//   bool answer = false;
//   auto r = sim.run([&] { answer = Popup::YesNo("Title", "Question?"); });
//   EXPECT_TRUE(r.returned);               // the lambda came back before the script ended
//   EXPECT_EQ(sim.pixel(15, 60), 0);       // the screen buffer (palette index)
//   EXPECT_EQ(sim.textAt(86, 45, "Title", 0), "");  // a text at its cursor, in colour 0
//   EXPECT_EQ(sim.lcdPixel(0, 0), 0x18E4); // the LCD (RGB565, as last pushed or written)
//
// run() calls the entry until it returns or the script is used up. The application's own loop
// never returns; when the script ends, the frame update (or a direct Buttons::update poll)
// throws SimStop, which unwinds the application code back to run() (the host build compiles
// it with exceptions; the application never throws or catches). So
//   sim.script("wait 30\npress A\nwait 5\n");
//   auto r = sim.run(quernfold_entry);      // r.outcome == SimHarness::ScriptEnd
// runs the whole program for 37 frames. After run() the device state stays as the run left it
// (screen, LCD, EEPROM, flash, time, the application's static state); construct a new
// SimHarness (or call reset) for the next case. Without a script the keys come from setHeld()
// for ever, so a run ends only by returning or by the frame limit (default 200000 frames,
// about an hour of device time).
//
// A new SimHarness (or reset) powers the device on as the console's start-up does before
// main(): the device itself (HostDevice::reset), an empty card slot, no card driver (sdFs),
// and the application's static state as it is initialised (quernfold_reset: the application
// object, the POP reader), what a run before left open released. So a run in a process that
// made other runs before gives what it gives in a process of its own. Its heap is empty then
// (HeapMeter::powerOn), and what the start-up statics allocate is the program's. The driver a run
// left in sdFs is deleted then: a test that sets sdFs itself gives it one made with new, or puts it
// back to null before the next reset.
//
// A run of the program's own entry (run(quernfold_entry)) from a script is recorded for the
// board runner when QUERNFOLD_RECORD_RUNS names a folder (RunRecorder.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Fonts.h"
#include "platform/host/DeviceConfig.h"
#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"
#include "sim/core/KeyScript.h"
#include "sim/core/RunRecorder.h"

class SimHarness {
 public:
  enum Outcome { Returned, ScriptEnd, Quit, StartApplication, Fault, FrameLimit };
  struct Result {
    Outcome outcome;
    bool returned;        // the entry returned by itself
    int exitCode;         // what quernfold-sim would exit with
    std::string message;  // why the run ended
    uint64_t frames;      // frames of input consumed
    // The most the program held on the heap during the run (what it held when the run
    // started included), in bytes as the device's allocator charges them: an upper bound of
    // the device's figure (HeapMeter.h). What the entry does counts, the simulator's own work
    // does not.
    uint64_t peakHeap;
  };

  // Told what every run shows: when it starts, at each capture its script makes and when it
  // ends, with the keys that led there as a script (empty without a script). The test support
  // pictures these screens for the gallery of screens.
  class Watcher {
   public:
    // wholeProgram: the run is of the program's own entry, from power-on.
    virtual void runStarts(bool wholeProgram) = 0;
    virtual void shows(const std::string& keys,
                       const std::string& capturePath) = 0;  // "" at the end

   protected:
    ~Watcher() = default;
  };
  static void setWatcher(Watcher* watcher);  // null: nobody

  SimHarness();  // resets the device with a default DeviceConfig
  explicit SimHarness(const DeviceConfig& config);
  ~SimHarness();
  SimHarness(const SimHarness&) = delete;
  SimHarness& operator=(const SimHarness&) = delete;

  // A clean device again; false with a message when a state file is refused.
  bool reset(const DeviceConfig& config = DeviceConfig{}, std::string* error = nullptr);
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // The key script (text, or a file; "-" = standard input). False with "NAME:LINE: message".
  bool script(const std::string& text, std::string* error = nullptr);
  bool scriptFile(const std::string& path, std::string* error = nullptr);
  // No script: these keys (bit n = button n) are held in every frame.
  void setHeld(uint8_t mask);
  void setFrameLimit(uint64_t frames);

  Result run(const std::function<void()>& entry);
  Result run(int (*entry)());

  // What the device shows.
  uint8_t pixel(int x, int y) const;      // screen buffer, palette index
  uint16_t lcdPixel(int x, int y) const;  // LCD memory, RGB565
  const uint8_t* screenBuffer() const { return HostDevice::screenBuffer(); }
  const uint16_t* lcd() const { return HostDevice::lcd(); }
  uint64_t frames() const { return HostDevice::framesConsumed(); }
  // "" when the screen buffer shows text in colour with its cursor at (x, y), as the kit
  // prints it; else the first pixel that differs. EXPECT_EQ(sim.textAt(16, 70, "Hi", 0), "");
  std::string textAt(int x, int y, const std::string& text, uint8_t colour,
                     const unsigned char* font = font5x7, int fontSize = 1) const {
    return HostDevice::checkText(x, y, text, colour, font, fontSize);
  }

 private:
  // wholeProgram: the entry is the program's own, from power-on (a run RunRecorder records).
  Result runEntry(const std::function<void()>& entry, bool wholeProgram);

  KeyScript script_;
  RunRecorder recorder_;
  bool hasScript_ = false;
  bool ok_ = true;
  std::string error_;
  uint64_t frameLimit_ = 200000;
};
