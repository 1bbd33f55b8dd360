// libFuzzer target: the simulator's key-script reader. Any text parses or is refused with a
// line number; a parsed script plays to its end (its frames bounded by its own counts), and
// what it says it played parses again to the same frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/SimStop.h"
#include "sim/core/KeyScript.h"
#include "tests/fuzz/FuzzDevice.h"

namespace {

// The frames a script plays (at most `limit`), captures left out.
std::vector<uint8_t> play(KeyScript& script, size_t limit) {
  std::vector<uint8_t> frames;
  try {
    while (frames.size() < limit) frames.push_back(script.nextFrame());
  } catch (const SimStop&) {
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Captures would write files: the reader sees them, the player does not run them.
  for (const char* word : {"png", "lcd", "fb"}) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at))
      text[at] = '#';
  }
  KeyScript script;
  std::string error;
  if (!script.parse(text, "fuzz", &error)) {
    if (error.rfind("fuzz:", 0) != 0) fuzz::fail("an error without its line: " + error);
    return 0;
  }
  const size_t limit = 20000;
  const std::vector<uint8_t> frames = play(script, limit);
  for (uint8_t mask : frames)
    if (mask >> 7) fuzz::fail("a key outside the seven buttons");
  if (frames.size() >= limit) return 0;  // a long script: its replay is not compared
  KeyScript again;
  if (!again.parse(script.keysSoFar(), "again", &error))
    fuzz::fail("what it played does not parse: " + error);
  if (play(again, limit) != frames) fuzz::fail("what it played plays differently");
  return 0;
}
