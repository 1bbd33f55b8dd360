#include "tests/fuzz/StoreCheck.h"

#include <cstring>

#include "eeprom/Cookie.h"
#include "platform/Eeprom.h"

namespace storemap {

using Pokitto::Cookie;

namespace {

constexpr unsigned kStoreEnd = Cookie::DATA_AREA + Cookie::BLOCKS * Cookie::BLOCK_SIZE;  // 4080

// What is wrong with the owner of block b in this image, "" when nothing.
std::string ownerFault(const Bytes& e, unsigned b) {
  const uint8_t owner = e[Cookie::BLOCK_TABLE + b];
  if (!(owner & Cookie::OWNED)) return "";
  const unsigned slot = owner & 0x7F;
  if (slot >= Cookie::SLOTS)
    return "block " + std::to_string(b) + " owned by slot " + std::to_string(slot);
  if (e[Cookie::KEY_TABLE + Cookie::KEY_LENGTH * slot] == 0)
    return "block " + std::to_string(b) + " owned by slot " + std::to_string(slot) +
           ", which has no key";
  return "";
}

}  // namespace

std::string worse(const Bytes& before, const Bytes& after) {
  for (unsigned a = kStoreEnd; a < EEPROM_SIZE; ++a)
    if (before[a] != after[a]) return "byte " + std::to_string(a) + " past the store changed";
  for (unsigned b = 0; b < Cookie::BLOCKS; ++b) {
    const std::string now = ownerFault(after, b);
    if (!now.empty() && (after[Cookie::BLOCK_TABLE + b] != before[Cookie::BLOCK_TABLE + b] ||
                         ownerFault(before, b).empty()))
      return now;
  }
  return "";
}

std::string broken(const Bytes& eeprom) {
  for (unsigned b = 0; b < Cookie::BLOCKS; ++b) {
    const std::string fault = ownerFault(eeprom, b);
    if (!fault.empty()) return fault;
  }
  return "";
}

std::vector<unsigned> blocksOf(const Bytes& eeprom, unsigned slot) {
  std::vector<unsigned> blocks;
  for (unsigned b = 0; b < Cookie::BLOCKS; ++b)
    if (eeprom[Cookie::BLOCK_TABLE + b] == (Cookie::OWNED | slot)) blocks.push_back(b);
  return blocks;
}

int slotOf(const Bytes& eeprom, const char* key8) {
  for (unsigned s = 0; s < Cookie::SLOTS; ++s)
    if (std::memcmp(&eeprom[Cookie::KEY_TABLE + Cookie::KEY_LENGTH * s], key8,
                    Cookie::KEY_LENGTH) == 0)
      return int(s);
  return -1;
}

}  // namespace storemap
