// libFuzzer target: an EEPROM restore from any ".rom" file, as the EEPROM screen makes it once
// the file is chosen, on a card in memory. A file shorter than a backup is refused and the
// EEPROM stays as it was; a longer one leaves the file's first bytes (up to the restored area)
// in the EEPROM. The last 64 bytes, which the tools never touch, are unchanged either way. The
// progress bar never runs back and is never full before the closing dialog.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "eeprom/EEPROMManager.h"
#include "platform/Eeprom.h"
#include "tests/fuzz/FuzzDevice.h"

namespace {

uint32_t g_shown = 0;

void progress(uint32_t percent) {
  if (percent < g_shown || percent >= 100) fuzz::fail("the bar shows " + std::to_string(percent));
  g_shown = percent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileHandle* file = fuzz::memoryFile("/Fuzz.rom", data, size);
  fuzz::Bytes before(kEepromSize);
  for (size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 7 + 3);
  fuzz::setEeprom(before.data(), before.size());
  g_shown = 0;
  const bool ok = EEPROMManager::restoreFrom(file, progress);
  file->close();
  const bool whole = size >= EEPROMManager::kAreaSize;
  if (ok != whole) fuzz::fail(whole ? "restore from a whole backup failed" : "short file taken");
  const fuzz::Bytes after = fuzz::eeprom();
  for (size_t i = 0; i < kEepromSize; ++i) {
    const uint8_t want = i >= EEPROMManager::kAreaSize || !whole ? before[i] : data[i];
    if (after[i] != want) fuzz::fail("EEPROM byte " + std::to_string(i) + " not as restored");
  }
  return 0;
}
