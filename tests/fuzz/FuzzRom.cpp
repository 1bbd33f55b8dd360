// libFuzzer target: an EEPROM restore from any ".rom" file. Afterwards the EEPROM holds the
// file's first bytes (up to the restored area) and zeros after a short file's end, and the
// last 64 bytes, which the tools never touch, are unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "eeprom/EEPROMManager.h"
#include "platform/Eeprom.h"
#include "tests/fuzz/FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = "/Quernfold/EEPROM/Fuzz.rom";
  fuzz::putFile(path, data, size);
  fuzz::Bytes before(kEepromSize);
  for (size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 7 + 3);
  fuzz::setEeprom(before.data(), before.size());
  bool ok = false;
  fuzz::runAnswered([&] {
    EEPROMManager manager;
    ok = manager.restore(path);
  });
  if (!ok) fuzz::fail("restore from a readable file failed");
  const fuzz::Bytes after = fuzz::eeprom();
  for (size_t i = 0; i < kEepromSize; ++i) {
    const uint8_t want = i >= EEPROMManager::kAreaSize ? before[i] : i < size ? data[i] : 0;
    if (after[i] != want) fuzz::fail("EEPROM byte " + std::to_string(i) + " not as restored");
  }
  return 0;
}
