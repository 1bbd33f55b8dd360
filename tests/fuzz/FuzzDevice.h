// What the application-level fuzz targets share: one simulated device for the whole process,
// with a small formatted card in its slot (the working folders made) and the card mounted as
// the application mounts it. Each input is written to the card as a file, and the code under
// test runs under the harness with keys that answer every dialog.
//
// Targets of the code that reads and checks a file, below its screens, need no program: the
// kit powered on (its EEPROM and flash) and a small card in memory of their own, without
// the slot, the harness or a key script, so that an input costs what that code costs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "sim/core/SimHarness.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// The device, started on first use.
SimHarness& device();
// The file written on the card in memory (created or emptied; the card made on first use)
// and opened for reading: a handle the caller closes. Aborts when the card refuses it.
FileHandle* memoryFile(const std::string& path, const uint8_t* data, size_t size);
// Writes the file on the card (created or emptied); aborts when the card refuses it.
void putFile(const std::string& path, const uint8_t* data, size_t size);
// Runs the code with `presses` presses of A (a frame apart), under a frame limit: a run that
// waits for more keys, hangs or faults aborts the process with the harness's message, so
// that libFuzzer records the input.
void runAnswered(const std::function<void()>& code, int presses = 40, const char* key = "A");
// The EEPROM and flash as they are now, and set at once (the device started for them when
// nothing powered the kit on yet).
Bytes eeprom();
void setEeprom(const uint8_t* data, size_t size);  // zeros after the end of `data`
Bytes flash();
// Stops with a message: an invariant the target checks was broken.
[[noreturn]] void fail(const std::string& message);

}  // namespace fuzz
