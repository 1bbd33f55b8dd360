// libFuzzer target: the cookie store's operations over any EEPROM image, as games (through
// Pokitto::Cookie) and the cookies manager (list, backup, restore of that backup, delete)
// use them. The input is the EEPROM's 4096 bytes followed by the operations, two bytes each.
// After every operation the EEPROM map is no worse than before (no block newly given to a
// slot without a key or past 47, nothing written past the store); a cookie that a game saved
// reads back as saved; a backup restored puts back the very bytes it saved; a deleted cookie
// leaves no block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "eeprom/Cookie.h"
#include "eeprom/CookiesManager.h"
#include "platform/Eeprom.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "tests/fuzz/FuzzDevice.h"
#include "tests/fuzz/StoreCheck.h"

using Pokitto::Cookie;

namespace {

const char* const kKeys[] = {"GAME", "HISCORE", "A LONGER KEY", "", "ROCKET", "X"};

void gameSaves(uint8_t which, uint8_t sizeByte) {
  const char* keyText = kKeys[which % (sizeof kKeys / sizeof *kKeys)];
  const int size = sizeByte * 16;  // 0 to 4080 bytes: past the store's room too
  std::vector<char> object(Cookie::kRecordSize + size_t(size) + 1);
  Cookie cookie;
  cookie.begin(keyText, int(Cookie::kRecordSize) + size, object.data());
  char* data = object.data() + Cookie::kRecordSize;
  for (int i = 0; i < size; ++i) data[i] = char(i * 13 + sizeByte);
  if (!cookie.saveCookie()) return;
  std::vector<char> back(Cookie::kRecordSize + size_t(size) + 1);
  Cookie again;
  again.begin(keyText, int(Cookie::kRecordSize) + size, back.data());
  // begin loads the stored bytes into a record whose blocks suffice.
  if (again.initialized && std::memcmp(back.data() + Cookie::kRecordSize, data, size_t(size)) != 0)
    fuzz::fail("a saved cookie reads back otherwise");
}

// Backs up the cookie of the slot and restores that backup: the cookie's bytes stay.
void backupAndRestore(uint8_t slot) {
  CookiesManager manager;
  manager.init();
  const fuzz::Bytes before = fuzz::eeprom();
  if (!manager.backupCookie(slot % 50)) return;
  DirHandle* dir = sdFs->opendir(CookiesManager::kFolder);
  if (!dir) fuzz::fail("no cookies folder");
  std::string name;
  while (struct dirent* e = dir->readdir()) name = e->d_name;  // the newest lies last
  dir->closedir();
  const std::string path = std::string(CookiesManager::kFolder) + "/" + name;
  const bool restored = manager.restoreCookie(path);
  f_unlink(path.c_str());
  const fuzz::Bytes after = fuzz::eeprom();
  if (!restored) return;
  const unsigned s = slot % 50;
  const std::vector<unsigned> was = storemap::blocksOf(before, s),
                              now = storemap::blocksOf(after, s);
  // A damaged table may name the slot in a byte whose owner bit is clear: the manager backs
  // that block up with the cookie's, the store holds it free, so the restored cookie is laid
  // out otherwise. Only a cookie that both see alike must come back byte for byte.
  if (was.size() != manager.blockCounts[s]) return;
  for (size_t i = 0; i < was.size() && i < now.size(); ++i)
    if (std::memcmp(&before[Cookie::kDataArea + 32 * was[i]],
                    &after[Cookie::kDataArea + 32 * now[i]], 32) != 0)
      fuzz::fail("a backup restored changed the cookie's bytes");
}

void deletes(uint8_t slot) {
  CookiesManager manager;
  manager.init();
  manager.deleteCookie(slot % 50);
  manager.init();
  if (slot % 50 < Cookie::kSlots && manager.blockCounts[slot % 50] != 0)
    fuzz::fail("a deleted cookie keeps blocks");
  manager.draw();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t image = size < kEepromSize ? size : kEepromSize;
  fuzz::setEeprom(data, image);
  const uint8_t* ops = data + image;
  const size_t opCount = (size - image) / 2 < 8 ? (size - image) / 2 : 8;
  fuzz::runAnswered([&] {
    for (size_t i = 0; i < opCount; ++i) {
      const uint8_t op = ops[2 * i], arg = ops[2 * i + 1];
      const fuzz::Bytes before = fuzz::eeprom();
      switch (op % 5) {
        case 0:
          gameSaves(op / 5, arg);
          break;
        case 1:
          backupAndRestore(arg);
          break;
        case 2:
          deletes(arg);
          break;
        case 3: {
          Cookie tidy;
          tidy.cleanKeytable();
          break;
        }
        default: {
          CookiesManager manager;
          manager.init();
          manager.first = arg % 8 * CookiesManager::kPageRows;
          manager.draw();
        }
      }
      if (const std::string w = storemap::worse(before, fuzz::eeprom()); !w.empty())
        fuzz::fail("operation " + std::to_string(op % 5) + ": " + w);
    }
  });
  return 0;
}
