// libFuzzer target: any file opened as a BMP picture. The viewer shows it or says why not;
// nothing may crash, hang, read outside its buffers or leave the display's window narrowed.
#include <cstddef>
#include <cstdint>

#include "browser/Bmp.h"
#include "tests/fuzz/FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = "/Fuzz.bmp";
  fuzz::putFile(path, data, size);
  fuzz::runAnswered([&] { Bmp::draw(path); }, 4);
  return 0;
}
