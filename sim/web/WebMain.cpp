// quernfold-web: the program on the simulated device in a browser page (page/). The page
// starts it with the simulator's options (SimOptions.h) for the card image, the EEPROM and
// flash state files and, for tests, the clock, all in the page's own file system.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "WebFrames.h"
#include "app/Quernfold.h"
#include "platform/host/HostDevice.h"
#include "sim/core/SimHarness.h"
#include "sim/core/SimOptions.h"

// Tells the page that the run is over, with quernfold-sim's exit code and why.
EM_JS(void, quernfold_page_ended, (int code, const char* why),
      { Module.pageEnded(code, UTF8ToString(why)); });
// Tells the page what the user should know of the card that went in (one sentence each).
EM_JS(void, quernfold_page_note, (const char* text), { Module.pageNote(UTF8ToString(text)); });

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "quernfold-web: %s\n", message.c_str());
  quernfold_page_ended(SimExit::kUsage, message.c_str());
  return SimExit::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!options.parse(argc, argv, &error)) return fail(error);
  SimHarness sim(options.deviceConfig());
  if (!sim.ok()) return fail(sim.error());
  std::vector<std::string> notes;
  const bool inserted = options.insertCard(&error, &notes);
  for (const std::string& n : notes) quernfold_page_note(n.c_str());
  if (!inserted) return fail(error);
  options.armFaults();

  WebFrames frames;
  HostDevice::setSoundTap(&WebFrames::soundPlayed, &frames);
  HostDevice::setLcdHook(&WebFrames::lcdPushed, &frames);
  const SimHarness::Result r = sim.run([&] {
    HostDevice::setKeySource(&frames);
    quernfold_entry();
  });
  HostDevice::setSoundTap(nullptr, nullptr);
  HostDevice::setLcdHook(nullptr, nullptr);
  quernfold_page_ended(r.exitCode, r.message.c_str());
  return r.exitCode;
}
