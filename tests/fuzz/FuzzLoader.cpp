// libFuzzer target: a loader installation from any ".der" file, as the browser makes it once
// the user consents, on a card in memory. The flash below the loader's area never changes; an
// image the installer refuses (for the reason it gives) leaves the flash as it was, and one it
// accepts is reported installed and stands in flash byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "browser/LoaderInstall.h"
#include "platform/Flash.h"
#include "platform/LittleEndian.h"
#include "platform/host/HostMemory.h"
#include "tests/fuzz/FuzzDevice.h"

namespace {

constexpr uint8_t kOldLoader = 0xA5;

// The running program and whatever lies below the loader's area: a pattern.
const fuzz::Bytes& program() {
  static const fuzz::Bytes kBytes = [] {
    fuzz::Bytes b(LoaderInstall::kAreaStart);
    for (uint32_t a = 0; a < b.size(); ++a) b[a] = uint8_t(a * 31 + (a >> 9));
    return b;
  }();
  return kBytes;
}

// The flash as each input finds it: the program (put there once, since an input that changes
// it fails) and an old loader.
uint8_t* flashBefore() {
  uint8_t* flash = HostDevice::flashState().data();
  static const bool kPlaced = [flash] {
    std::memcpy(flash, program().data(), program().size());
    return true;
  }();
  (void)kPlaced;  // only its first initialisation matters
  std::memset(flash + LoaderInstall::kAreaStart, kOldLoader,
              kFlashSize - LoaderInstall::kAreaStart);
  return flash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileHandle* file = fuzz::memoryFile("/Fuzz.der", data, size);
  uint8_t* flash = flashBefore();
  const std::string failed = LoaderInstall::flashFrom(file, nullptr);
  file->close();
  if (std::memcmp(flash, program().data(), program().size()) != 0)
    fuzz::fail("flash below the loader's area changed");
  const uint32_t start =
      size >= LoaderInstall::kTrailerSize ? LittleEndian::read32(data + size - 4) : 0;
  if (const std::string refused = LoaderInstall::refusal(start, uint32_t(size)); !refused.empty()) {
    if (failed != refused) fuzz::fail("refused with \"" + failed + "\", not \"" + refused + "\"");
    for (uint32_t a = LoaderInstall::kAreaStart; a < kFlashSize; ++a)
      if (flash[a] != kOldLoader) fuzz::fail("a refused image changed the flash");
    return 0;
  }
  if (!failed.empty()) fuzz::fail("an accepted image failed: " + failed);
  if (std::memcmp(flash + start, data, size) != 0)
    fuzz::fail("the installed image differs from the file");
  return 0;
}
