// The cookie store: the games' save slots in the EEPROM, as the kit's Pokitto::Cookie keeps
// them. It needs nothing but the kit's EEPROM byte access, so a game can use it as it is.
//
// EEPROM layout (no header, no checksum):
//   0 - 383     key table: 48 entries of 8 bytes, the key blank-padded; free when byte 0 is 0
//   384 - 495   block table: one byte per data block; bit 7 set = owned by slot (byte & 0x7F)
//   496 - 4079  data area: 112 blocks of 32 bytes
// A cookie of n bytes owns ceil(n / 32) blocks; its bytes run over its own blocks in
// ascending block number. Blocks are given first-fit from block 0.
//
// A game derives its cookie from this record and calls begin("KEY", sizeof(*this),
// (char*)this): the data bytes start RECORD_SIZE bytes into the object. Every EEPROM access
// is one byte through the kit; nothing else of the kit is touched (sound output is left
// alone after a save).
#pragma once
#include <cstdint>

namespace Pokitto {

class Cookie {
 public:
  static constexpr uint8_t kKeyLength = 8;
  static constexpr uint8_t kSlots = 48;
  static constexpr uint8_t kBlocks = 112;
  static constexpr uint8_t kBlockSize = 32;
  static constexpr uint16_t kKeyTable = 0;
  static constexpr uint16_t kBlockTable = 384;
  static constexpr uint16_t kDataArea = 496;
  static constexpr uint8_t kOwned = 0x80;  // block-table bit: the block has an owner
  static constexpr uint8_t kNone = 255;    // no slot, no block
  // Bytes of an object that begin() skips: the record itself on the device.
  static constexpr uint32_t kRecordSize = 25;

  Cookie()
      : key{},
        keySlot(kNone),
        initialized(0),
        dataSize(0),
        data(nullptr),
        position(0),
        block(kNone) {}

  // Binds the bytes of `object` after the record (size - RECORD_SIZE of them) to `key`.
  int begin(const char* key, int size, char* object);
  // Binds `size` bytes at `data` to `key`: tidies the key table, then finds the key's slot
  // (loading the stored bytes when it has room, or reserving more blocks and saving when the
  // data grew) or makes a new one. Always 0; saveCookie() tells whether the binding worked.
  int beginWithData(const char* key, int size, char* data);
  // The key as the store keeps it: the text's first 8 characters, padded with blanks.
  static void padKey(const char* text, char out[kKeyLength]);
  // 0 = bound, 1 = the key table is full, 2 = not enough free blocks.
  int initialize();

  uint8_t exists(const char* key);  // the slot of these 8 key bytes, or NONE
  uint8_t getFreeKeytableSlot();    // the first free key entry, or NONE
  bool isFreeBlock(uint8_t block);  // false past the last block
  uint8_t getFreeBlocks();
  bool isMyBlock(uint8_t block);
  uint8_t getAssignedBlocks();
  bool blockIsOwnedBy(uint8_t block, uint8_t slot);
  void writeKeyToKeytable(const char* key, uint8_t slot);
  bool reserveBlock();  // the lowest free block goes to keySlot
  void eraseKeytableEntry(uint8_t slot);
  // Erases the keys that own no block; releases the owned blocks only when no key is left.
  void cleanKeytable();
  int findMyNextBlock();           // the first own block from `block` on, or -1
  void writeQueue(uint8_t value);  // one data byte at `position`, then advances
  uint8_t readQueue();
  // All dataSize bytes from / to `data`, over the own blocks; false when unbound.
  bool saveCookie();
  bool loadCookie();

  char key[kKeyLength];  // blank-padded, no terminating zero
  uint8_t keySlot;       // NONE when unbound
  uint8_t initialized;   // 1 once bound to a slot with enough blocks
  int32_t dataSize;
  char* data;
  int32_t position;  // byte counter of the current pass
  uint8_t block;     // data block of the current pass; NONE when none is left

 private:
  // The first block from `from` on that keySlot owns, or -1.
  int nextOwnBlock(unsigned from);
  // The block of the byte after byte `at`, which lies in `current`.
  uint8_t blockAfter(uint8_t current, int32_t at);
  // One pass over the data: save (true) or load (false). The pass keeps its counters in
  // locals until it ends, so data bytes that overlap the record's tail (an object laid out
  // with wider pointers than the device's) cannot disturb it.
  bool pass(bool save);
};

}  // namespace Pokitto
