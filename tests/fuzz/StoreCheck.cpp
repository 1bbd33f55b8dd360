#include "tests/fuzz/StoreCheck.h"

#include <cstring>

#include "eeprom/Cookie.h"
#include "platform/Eeprom.h"

namespace fuzz {

using Pokitto::Cookie;

namespace {
constexpr unsigned kStoreEnd = Cookie::DATA_AREA + Cookie::BLOCKS * Cookie::BLOCK_SIZE;  // 4080
}

void checkStoreChange(const Bytes& before, const Bytes& after, const std::string& what) {
  for (unsigned a = kStoreEnd; a < EEPROM_SIZE; ++a)
    if (before[a] != after[a]) fail(what + ": byte " + std::to_string(a) + " past the store changed");
  for (unsigned b = 0; b < Cookie::BLOCKS; ++b) {
    const uint8_t owner = after[Cookie::BLOCK_TABLE + b];
    if (owner == before[Cookie::BLOCK_TABLE + b] || !(owner & Cookie::OWNED)) continue;
    const unsigned slot = owner & 0x7F;
    if (slot >= Cookie::SLOTS) fail(what + ": block " + std::to_string(b) + " given to slot " + std::to_string(slot));
    if (after[Cookie::KEY_TABLE + Cookie::KEY_LENGTH * slot] == 0)
      fail(what + ": block " + std::to_string(b) + " given to slot " + std::to_string(slot) + ", which has no key");
  }
}

std::vector<unsigned> blocksOf(const Bytes& eeprom, unsigned slot) {
  std::vector<unsigned> blocks;
  for (unsigned b = 0; b < Cookie::BLOCKS; ++b)
    if (eeprom[Cookie::BLOCK_TABLE + b] == (Cookie::OWNED | slot)) blocks.push_back(b);
  return blocks;
}

int slotOf(const Bytes& eeprom, const char* key8) {
  for (unsigned s = 0; s < Cookie::SLOTS; ++s)
    if (std::memcmp(&eeprom[Cookie::KEY_TABLE + Cookie::KEY_LENGTH * s], key8, Cookie::KEY_LENGTH) == 0) return int(s);
  return -1;
}

}  // namespace fuzz
