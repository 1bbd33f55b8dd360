// libFuzzer target: a POP game file as the browser reads it, in its listing (24 x 24 icon and
// author), its game information dialog (name, author, description, 36 x 36 icon) and its
// screenshot viewer (the first screenshots). Nothing may crash, hang or wait for keys the user
// never pressed; a text is never longer than the reader's cap.
#include <cstddef>
#include <cstdint>

#include "browser/FileInfo.h"
#include "browser/Pop.h"
#include "tests/fuzz/FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = "/Fuzz.pop";
  fuzz::putFile(path, data, size);
  fuzz::runAnswered([&] {
    Pop::open(path);
    for (const std::string& text : {Pop::getLongName(), Pop::getAuthor(), Pop::getDescription()})
      if (text.size() > Pop::kMaxTextLength) fuzz::fail("a text longer than the cap");
    Pop::drawIcon24(200, 160);  // at the screen's edge: clipped, never outside the buffer
    Pop::drawIcon36(190, 150);
    for (unsigned n = 0; n < 3 && Pop::drawScreenShoot(n); ++n) {
    }
    Pop::close();
    // The information dialog; A asks for the screenshots and leaves the file open.
    if (Popup::PopInfo(path)) {
      Pop::drawScreenShoot(0);
      Pop::close();
    }
    if (Pop::popFile) fuzz::fail("the POP file left open");
  });
  return 0;
}
