// libFuzzer target: a cookie restore from any ".pck" file into any EEPROM image. The input is
// the EEPROM's 4096 bytes (zeros after a short input's end) followed by the file. A restore
// that reports success leaves the file's bytes in the cookie's own blocks under its key; no
// restore gives a block to a slot without a key or past 47, touches the bytes past the store,
// or changes the data of a block that the restored cookie does not own.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "eeprom/Cookie.h"
#include "eeprom/CookiesManager.h"
#include "platform/Eeprom.h"
#include "platform/LittleEndian.h"
#include "tests/fuzz/FuzzDevice.h"
#include "tests/fuzz/StoreCheck.h"

using Pokitto::Cookie;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t image = size < kEepromSize ? size : kEepromSize;
  const uint8_t* file = data + image;
  const size_t fileSize = size - image;
  const char* path = "/Quernfold/Cookies/Fuzz.pck";
  fuzz::putFile(path, file, fileSize);
  fuzz::setEeprom(data, image);
  const fuzz::Bytes before = fuzz::eeprom();
  bool ok = false;
  fuzz::runAnswered([&] {
    CookiesManager manager;
    ok = manager.restoreCookie(path);
  });
  const fuzz::Bytes after = fuzz::eeprom();
  if (const std::string w = storemap::worse(before, after); !w.empty()) fuzz::fail("restore: " + w);
  int slot = -1;
  std::vector<unsigned> own;
  if (ok) {
    if (fileSize < 12) fuzz::fail("a file without its header restored");
    char key[Cookie::kKeyLength];
    char text[Cookie::kKeyLength + 1] = {};
    std::memcpy(text, file, Cookie::kKeyLength);
    Cookie::padKey(text, key);
    slot = storemap::slotOf(after, key);
    if (slot < 0) fuzz::fail("restored, but the key is not in the table");
    own = storemap::blocksOf(after, unsigned(slot));
    const uint32_t blocks = LittleEndian::read32(&file[8]);
    if (fileSize < 12 + size_t(blocks) * Cookie::kBlockSize) fuzz::fail("a short file restored");
    if (own.size() < blocks) fuzz::fail("restored into fewer blocks than the file holds");
    for (uint32_t i = 0; i < blocks; ++i)
      if (std::memcmp(&after[Cookie::kDataArea + Cookie::kBlockSize * own[i]],
                      file + 12 + Cookie::kBlockSize * i, Cookie::kBlockSize) != 0)
        fuzz::fail("block " + std::to_string(i) + " of the file not restored");
  }
  for (unsigned b = 0; b < Cookie::kBlocks; ++b) {
    bool mine = false;
    for (unsigned o : own) mine = mine || o == b;
    const unsigned at = Cookie::kDataArea + Cookie::kBlockSize * b;
    if (!mine && std::memcmp(&before[at], &after[at], Cookie::kBlockSize) != 0)
      fuzz::fail("the data of block " + std::to_string(b) + ", not the restored cookie's, changed");
  }
  return 0;
}
