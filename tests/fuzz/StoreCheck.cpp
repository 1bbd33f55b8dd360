/*
 * Reads raw EEPROM images to judge the cookie store: ownerFault() checks the owner of one block,
 * broken() applies it to a single image, worse() uses it to compare two, and blocksOf() and
 * slotOf() look up blocks and keys.
 */
#include "tests/fuzz/StoreCheck.h"

#include <cstring>

#include "eeprom/Cookie.h"
#include "platform/Eeprom.h"

namespace storemap {

using Pokitto::Cookie;

namespace {

constexpr unsigned kStoreEnd = Cookie::kDataArea + Cookie::kBlocks * Cookie::kBlockSize;  // 4080

// What is wrong with the owner of block b in this image, "" when nothing.
std::string ownerFault(const Bytes& e, unsigned b) {
  const uint8_t owner = e[Cookie::kBlockTable + b];
  if (!(owner & Cookie::kOwned)) return "";
  const unsigned slot = owner & 0x7F;
  // The low seven bits can name slots up to 127, so the range is checked before the slot indexes
  // the key table.
  if (slot >= Cookie::kSlots)
    return "block " + std::to_string(b) + " owned by slot " + std::to_string(slot);
  if (e[Cookie::kKeyTable + Cookie::kKeyLength * slot] == 0)
    return "block " + std::to_string(b) + " owned by slot " + std::to_string(slot) +
           ", which has no key";
  return "";
}

}  // namespace

std::string worse(const Bytes& before, const Bytes& after) {
  for (unsigned a = kStoreEnd; a < kEepromSize; ++a)
    if (before[a] != after[a]) return "byte " + std::to_string(a) + " past the store changed";
  for (unsigned b = 0; b < Cookie::kBlocks; ++b) {
    const std::string now = ownerFault(after, b);
    // A fault that stood there before under the same owner byte is tolerated. It counts when the
    // byte changed, or when a sound block's slot has lost its key.
    if (!now.empty() && (after[Cookie::kBlockTable + b] != before[Cookie::kBlockTable + b] ||
                         ownerFault(before, b).empty()))
      return now;
  }
  return "";
}

std::string broken(const Bytes& eeprom) {
  for (unsigned b = 0; b < Cookie::kBlocks; ++b) {
    const std::string fault = ownerFault(eeprom, b);
    if (!fault.empty()) return fault;
  }
  return "";
}

std::vector<unsigned> blocksOf(const Bytes& eeprom, unsigned slot) {
  std::vector<unsigned> blocks;
  // The whole byte is compared, so a free block that still has the slot's number in its low bits
  // is left out.
  for (unsigned b = 0; b < Cookie::kBlocks; ++b)
    if (eeprom[Cookie::kBlockTable + b] == (Cookie::kOwned | slot)) blocks.push_back(b);
  return blocks;
}

// The key must fill all its bytes as the table stores it; of equal keys the lowest slot is
// returned.
int slotOf(const Bytes& eeprom, const char* key8) {
  for (unsigned s = 0; s < Cookie::kSlots; ++s)
    if (std::memcmp(&eeprom[Cookie::kKeyTable + Cookie::kKeyLength * s], key8,
                    Cookie::kKeyLength) == 0)
      return int(s);
  return -1;
}

}  // namespace storemap
