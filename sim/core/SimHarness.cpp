/*
 * Wraps application code in one controlled run on the simulated device. reset() prepares the
 * device, script() or scriptFile() chooses the keys, and runEntry() connects keys, frame limit,
 * recorder and watcher, calls the entry, then disconnects them. A SimStop thrown from below is
 * caught there and becomes the Result. The device belongs to the process, so a second harness
 * resets and shuts down the same one.
 */
#include "sim/core/SimHarness.h"

#include "app/Quernfold.h"
#include "platform/host/HeapMeter.h"
#include "platform/host/HostCard.h"
#include "platform/kit/card/KitCard.h"

namespace {

SimHarness::Watcher* g_watcher = nullptr;

struct Watched {
  KeyScript* script;
  RunRecorder* recorder;
};

void watchCapture(const std::string& path, void* user) {
  const Watched& watched = *static_cast<Watched*>(user);
  watched.recorder->captured();
  if (g_watcher) g_watcher->shows(watched.script->keysSoFar(), path);
}

const char* outcomeName(SimHarness::Outcome outcome) {
  // Indexed by Outcome, so the names must keep the order of that enum.
  static const char* const kNames[] = {"returned",          "script-end", "quit",
                                       "start-application", "fault",      "frame-limit"};
  return kNames[outcome];
}

}  // namespace

void SimHarness::setWatcher(Watcher* watcher) { g_watcher = watcher; }

SimHarness::SimHarness() { reset(); }

SimHarness::SimHarness(const DeviceConfig& config) { reset(config); }

SimHarness::~SimHarness() {
  // The device may still point at script_, which is destroyed with this object, so it is detached
  // first.
  HostDevice::setKeySource(nullptr);
  HostDevice::shutdown();
}

bool SimHarness::reset(const DeviceConfig& config, std::string* error) {
  // The card comes out first (what its volume still holds back is written to the image), so
  // that nothing a run left open (a file, a screen) reaches it when it is released below.
  HostCard::remove();
  error_.clear();
  ok_ = HostDevice::reset(config, &error_);
  if (error) *error = error_;
  // What the start-up gives the kit's card driver and the program's statics before main(),
  // on an empty heap: what a run before held is not this device's.
  HeapMeter::powerOn();
  {
    const HeapMeter::Counting counting;
    KitCard::resetDriver();
    quernfold_reset();
  }
  hasScript_ = false;
  script_ = KeyScript();
  HostDevice::setKeySource(nullptr);
  return ok_;
}

bool SimHarness::script(const std::string& text, std::string* error) {
  std::string e;
  // A script that fails to parse leaves hasScript_ false, and a run started anyway takes its keys
  // from setHeld().
  hasScript_ = script_.parse(text, "script", &e);
  if (error) *error = e;
  return hasScript_;
}

bool SimHarness::scriptFile(const std::string& path, std::string* error) {
  std::string e;
  hasScript_ = script_.load(path, &e);
  if (error) *error = e;
  return hasScript_;
}

void SimHarness::setHeld(uint8_t mask) { HostDevice::setHeld(mask); }

void SimHarness::setFrameLimit(uint64_t frames) { frameLimit_ = frames; }

SimHarness::Result SimHarness::run(const std::function<void()>& entry) {
  return runEntry(entry, false);
}

SimHarness::Result SimHarness::runEntry(const std::function<void()>& entry, bool wholeProgram) {
  HostDevice::setKeySource(hasScript_ ? &script_ : nullptr);
  // The device's limit is a total, not a length: after 500 frames, a limit of 200000 is set as
  // 200500.
  HostDevice::setFrameLimit(frameLimit_ ? HostDevice::framesConsumed() + frameLimit_ : 0);
  Result r{Returned, true, SimExit::kNormal, "returned", 0, 0};
  Watched watched{&script_, &recorder_};
  script_.setCaptureHook(watchCapture, &watched);
  // Has to precede the entry, because the recorder saves the card and memories as they are at this
  // moment.
  if (wholeProgram && hasScript_) recorder_.starts(script_.text(), frameLimit_);
  if (g_watcher) g_watcher->runStarts(wholeProgram);
  // Comes after the recorder and the watcher, so the peak is measured from the entry's own start.
  HeapMeter::restartPeak();
  try {
    {
      const HeapMeter::Counting counting;
      entry();
    }
    // Captures that follow the last frame the entry used are still made.
    if (hasScript_) script_.runPendingActions();
  } catch (const SimStop& stop) {
    // Indexed by stop.reason, so the order here must follow that of SimStop's reasons.
    static const Outcome kMap[] = {ScriptEnd, Quit, StartApplication, Fault, FrameLimit};
    r = Result{kMap[stop.reason], false, stop.exitCode, stop.message, 0, 0};
  }
  r.peakHeap = HeapMeter::peakBytes();
  HostDevice::setFrameLimit(0);
  HostDevice::setKeySource(nullptr);
  if (g_watcher) g_watcher->shows(hasScript_ ? script_.keysSoFar() : std::string(), "");
  r.frames = HostDevice::framesConsumed();
  recorder_.ends(outcomeName(r.outcome), r.exitCode, r.frames);
  // The hook holds the address of the local watched, so it must be cleared before this function
  // returns.
  script_.setCaptureHook(nullptr, nullptr);
  return r;
}

SimHarness::Result SimHarness::run(int (*entry)()) {
  int code = 0;
  // Only quernfold_entry itself counts as the whole program; a lambda that calls it goes through
  // the other overload and is not recorded.
  Result r = runEntry([&] { code = entry(); }, entry == &quernfold_entry);
  // When a SimStop ended the run, code was never assigned, and the exit code of the stop is kept.
  if (r.returned) r.exitCode = code;
  return r;
}

uint8_t SimHarness::pixel(int x, int y) const {
  // Outside the screen the answer is 0, which a caller cannot tell from palette index 0.
  if (x < 0 || y < 0 || x >= HostDevice::kWidth || y >= HostDevice::kHeight) return 0;
  return Pokitto::Display::getPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

uint16_t SimHarness::lcdPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= HostDevice::kWidth || y >= HostDevice::kHeight) return 0;
  // Rows lie one after another: pixel (3, 2) is word 2 * 220 + 3 = 443.
  return HostDevice::lcd()[y * HostDevice::kWidth + x];
}
