// libFuzzer target: a loader installation from any ".der" file, the user consenting. The
// flash below the loader's area never changes; an image that the installer accepts and
// reports installed stands in flash byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "browser/LoaderInstall.h"
#include "platform/Flash.h"
#include "platform/LittleEndian.h"
#include "platform/host/HostMemory.h"
#include "tests/fuzz/FuzzDevice.h"

namespace {

// The running program and whatever lies below the loader's area: a pattern.
void fillFlash() {
  uint8_t* f = HostDevice::flashState().data();
  for (uint32_t a = 0; a < kFlashSize; ++a)
    f[a] = a < LoaderInstall::kAreaStart ? uint8_t(a * 31 + (a >> 9)) : 0xA5;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = "/Fuzz.der";
  fuzz::putFile(path, data, size);
  fillFlash();
  const fuzz::Bytes before = fuzz::flash();
  fuzz::runAnswered([&] { LoaderInstall::install(path); });
  const fuzz::Bytes after = fuzz::flash();
  if (std::memcmp(before.data(), after.data(), LoaderInstall::kAreaStart) != 0)
    fuzz::fail("flash below the loader's area changed");
  if (size < LoaderInstall::kTrailerSize) return 0;
  const uint8_t* t = data + size - 4;
  const uint32_t start = LittleEndian::read32(t);
  if (!LoaderInstall::refusal(start, uint32_t(size)).empty()) {
    if (after != before) fuzz::fail("a refused image changed the flash");
    return 0;
  }
  if (std::memcmp(after.data() + start, data, size) != 0)
    fuzz::fail("the installed image differs from the file");
  return 0;
}
