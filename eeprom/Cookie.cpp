/*
 * Binds a stretch of a program's memory to an eight-byte key in the EEPROM and copies it there and
 * back. Binding runs cleanKeytable(), padKey() and initialize() in that order; it sets keySlot,
 * which decides what isMyBlock() accepts, and initialized, without which saving and loading do
 * nothing. Both directions share pass(), which walks the cookie's blocks through nextOwnBlock()
 * and blockAfter(). Neither table is cached: key and block lookups read the EEPROM anew.
 */
#include "eeprom/Cookie.h"

#include "platform/Eeprom.h"

namespace Pokitto {

namespace {

uint16_t keyEntry(unsigned slot) {
  return static_cast<uint16_t>(Cookie::kKeyTable + Cookie::kKeyLength * slot);
}
uint16_t tableByte(unsigned block) { return static_cast<uint16_t>(Cookie::kBlockTable + block); }
// Only the offset within the block comes from `position`; the caller has to pair it with the right
// block. Block 2 and position 70 give 496 + 64 + 6 = 566.
uint16_t dataByte(unsigned block, int32_t position) {
  return static_cast<uint16_t>(Cookie::kDataArea + Cookie::kBlockSize * block +
                               position % Cookie::kBlockSize);
}

}  // namespace

int Cookie::begin(const char* keyText, int size, char* object) {
  return beginWithData(keyText, size - static_cast<int>(kRecordSize), object + kRecordSize);
}

// The tidying comes before the search, so exists() cannot find a key that owns no blocks. The
// result of initialize() is dropped here; `initialized` keeps the outcome.
int Cookie::beginWithData(const char* keyText, int size, char* bytes) {
  data = bytes;
  initialized = 0;
  dataSize = size;
  cleanKeytable();
  padKey(keyText, key);
  initialize();
  return 0;
}

void Cookie::padKey(const char* text, char out[kKeyLength]) {
  unsigned i = 0;
  for (; i < kKeyLength && text[i] != 0; ++i) out[i] = text[i];
  for (; i < kKeyLength; ++i) out[i] = ' ';
}

int Cookie::initialize() {
  int32_t missing = dataSize;
  keySlot = exists(key);
  if (keySlot != kNone) {
    // Counts down the bytes still without a block: 100 bytes with 2 blocks owned leave 36, and the
    // loop below reserves two more (36, 4, -28).
    missing -= kBlockSize * getAssignedBlocks();
    if (missing <= 0) {
      initialized = 1;
      loadCookie();
    } else {
      for (; missing > 0; missing -= kBlockSize)
        if (!reserveBlock()) return 2;
      // Set before saveCookie(), because pass() refuses to run while it is 0.
      initialized = 1;
      writeKeyToKeytable(key, keySlot);
      saveCookie();
    }
    // The entry is written over, never cleared first: power lost midway must not leave the
    // cookie's blocks without their key.
    writeKeyToKeytable(key, keySlot);
    initialized = 1;
    return 0;
  }
  keySlot = getFreeKeytableSlot();
  if (keySlot == kNone) return 1;
  // Room is checked for the whole record before the key is written, so a refusal here leaves no
  // entry behind.
  if (kBlockSize * getFreeBlocks() < missing) return 2;
  // The key goes in before its blocks: power lost in between leaves a key without blocks,
  // which the next binding tidies away, never blocks that no key owns (those stay taken for
  // as long as any key exists).
  writeKeyToKeytable(key, keySlot);
  for (; missing > 0; missing -= kBlockSize)
    if (!reserveBlock()) return 2;
  initialized = 1;
  return 0;
}

// All eight bytes must match, padding included. The cast matters where char is signed: a key byte
// above 0x7F would otherwise compare as negative and never match.
uint8_t Cookie::exists(const char* wanted) {
  for (unsigned slot = 0; slot < kSlots; ++slot) {
    unsigned i = 0;
    while (i < kKeyLength &&
           eeprom_read_byte(keyEntry(slot) + i) == static_cast<uint8_t>(wanted[i]))
      ++i;
    if (i == kKeyLength) return static_cast<uint8_t>(slot);
  }
  return kNone;
}

uint8_t Cookie::getFreeKeytableSlot() {
  for (unsigned slot = 0; slot < kSlots; ++slot)
    if (eeprom_read_byte(keyEntry(slot)) == 0) return static_cast<uint8_t>(slot);
  return kNone;
}

bool Cookie::isFreeBlock(uint8_t b) {
  if (b >= kBlocks) return false;
  return (eeprom_read_byte(tableByte(b)) & kOwned) == 0;
}

uint8_t Cookie::getFreeBlocks() {
  uint8_t count = 0;
  for (unsigned b = 0; b < kBlocks; ++b)
    if (isFreeBlock(static_cast<uint8_t>(b))) ++count;
  return count;
}

bool Cookie::isMyBlock(uint8_t b) { return blockIsOwnedBy(b, keySlot); }

uint8_t Cookie::getAssignedBlocks() {
  uint8_t count = 0;
  for (unsigned b = 0; b < kBlocks; ++b)
    if (isMyBlock(static_cast<uint8_t>(b))) ++count;
  return count;
}

// Slot 5 owns a block whose table byte is 0x85. The range check makes kNone own nothing, so an
// unbound cookie has no blocks.
bool Cookie::blockIsOwnedBy(uint8_t b, uint8_t slot) {
  if (b >= kBlocks || slot >= kSlots) return false;
  const uint8_t owner = eeprom_read_byte(tableByte(b));
  return (owner & kOwned) != 0 && (owner & 0x7F) == slot;
}

void Cookie::writeKeyToKeytable(const char* bytes, uint8_t slot) {
  for (unsigned i = 0; i < kKeyLength; ++i)
    eeprom_write_byte(keyEntry(slot) + i, static_cast<uint8_t>(bytes[i]));
}

// keySlot must already be a valid slot, since it is merged into the table byte unchecked.
bool Cookie::reserveBlock() {
  for (unsigned b = 0; b < kBlocks; ++b) {
    if (isFreeBlock(static_cast<uint8_t>(b))) {
      eeprom_write_byte(tableByte(b), static_cast<uint8_t>(kOwned | keySlot));
      return true;
    }
  }
  return false;
}

// A slot past the end is clamped to the last entry, 47, not ignored.
void Cookie::eraseKeytableEntry(uint8_t slot) {
  if (slot >= kSlots) slot = kSlots - 1;
  for (unsigned i = 0; i < kKeyLength; ++i) eeprom_write_byte(keyEntry(slot) + i, 0);
}

void Cookie::cleanKeytable() {
  for (unsigned slot = 0; slot < kSlots; ++slot) {
    if (eeprom_read_byte(keyEntry(slot)) == 0) continue;
    bool owns = false;
    for (unsigned b = 0; b < kBlocks && !owns; ++b)
      owns = blockIsOwnedBy(static_cast<uint8_t>(b), static_cast<uint8_t>(slot));
    if (!owns) eraseKeytableEntry(static_cast<uint8_t>(slot));
  }
  // Blocks are released only when no key is left; the key table does not change meanwhile.
  int tableEmpty = -1;  // not looked at yet
  // The key table is scanned at most once, when the first owned block turns up; tableEmpty then
  // holds the answer for the remaining blocks.
  for (unsigned b = 0; b < kBlocks; ++b) {
    if ((eeprom_read_byte(tableByte(b)) & kOwned) == 0) continue;
    if (tableEmpty < 0) {
      tableEmpty = 1;
      for (unsigned slot = 0; slot < kSlots && tableEmpty; ++slot)
        if (eeprom_read_byte(keyEntry(slot)) != 0) tableEmpty = 0;
    }
    if (tableEmpty) eeprom_write_byte(tableByte(b), 0);
  }
}

int Cookie::nextOwnBlock(unsigned from) {
  for (unsigned b = from; b < kBlocks; ++b)
    if (isMyBlock(static_cast<uint8_t>(b))) return static_cast<int>(b);
  return -1;
}

int Cookie::findMyNextBlock() {
  if (!initialized) return -1;
  return nextOwnBlock(block);
}

// Moves on only after the last byte of a block: at = 30 stays, at = 31 looks for the next own
// block. Without one the result is kNone, which then sticks.
uint8_t Cookie::blockAfter(uint8_t current, int32_t at) {
  if (current == kNone || (at + 1) % kBlockSize != 0) return current;
  const int next = nextOwnBlock(current + 1u);
  return next < 0 ? kNone : static_cast<uint8_t>(next);
}

// Continues from wherever position and block stand and does not rewind them. With no block left
// the value is dropped, yet position still advances.
void Cookie::writeQueue(uint8_t value) {
  if (block != kNone) eeprom_write_byte(dataByte(block, position), value);
  block = blockAfter(block, position);
  ++position;
}

// Advances exactly as writeQueue() does; past the last own block it yields 0.
uint8_t Cookie::readQueue() {
  const uint8_t value = block != kNone ? eeprom_read_byte(dataByte(block, position)) : 0;
  block = blockAfter(block, position);
  ++position;
  return value;
}

bool Cookie::pass(bool save) {
  if (!initialized || data == nullptr) return false;
  const int first = nextOwnBlock(0);
  uint8_t current = first < 0 ? kNone : static_cast<uint8_t>(first);
  int32_t at = 0;
  // A bound record owns enough blocks; the check keeps a damaged table from sending the pass
  // past the data area.
  for (; at < dataSize && current != kNone; ++at) {
    const uint16_t address = dataByte(current, at);
    if (save) {
      eeprom_write_byte(address, static_cast<uint8_t>(data[at]));
    } else {
      data[at] = static_cast<char>(eeprom_read_byte(address));
    }
    current = blockAfter(current, at);
  }
  position = at;
  block = current;
  return true;
}

bool Cookie::saveCookie() { return pass(true); }

bool Cookie::loadCookie() { return pass(false); }

}  // namespace Pokitto
