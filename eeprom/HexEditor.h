// The EEPROM hex editor, a sub-screen of the EEPROM manager: a chunk of the EEPROM as a hex
// and character dump, 16 rows of 8 bytes, edited nibble by nibble. Changed bytes are marked
// and written back, one at a time, only when the user saves. It covers addresses 0 to
// EEPROMManager::AREA_SIZE - 1: chunks of 128 bytes, the last one (at LAST_CHUNK) of 64.
// The EEPROM manager creates it zero-filled and loads chunk 0.
#pragma once
#include <cstdint>

class HexEditor {
 public:
  static constexpr uint32_t kChunkSize = 128;
  static constexpr uint32_t kRows = 16;
  static constexpr uint32_t kRowBytes = 8;
  static constexpr uint32_t kColumns = 2 * kRowBytes;  // nibbles of a row
  static constexpr uint32_t kLastChunk = 3968;

  // Reads the chunk at `address` into the buffer and clears the marks; the cursor stays.
  bool loadEEPROM(unsigned address);
  // Writes the marked bytes of the chunk to `address` onward and clears the marks.
  bool saveEEPROM(unsigned address);
  // Asks whether to save when anything is marked, and saves on yes.
  void saveNeeded();
  void nextChunk();
  void prevChunk();
  // One frame of input; false when the editor is left.
  bool update();
  // Draws the whole editor (every frame).
  void draw();

  uint8_t buffer[kChunkSize];
  uint8_t modified[kChunkSize];  // 1: changed since the last load or save
  uint32_t chunkLength;          // CHUNK_SIZE, or 64 for the last chunk
  uint32_t chunkAddress;
  uint32_t column;  // nibble column 0..15: even the high nibble of byte column / 2
  uint32_t row;     // 0..15

 private:
  uint8_t& cursorByte() { return buffer[kRowBytes * row + column / 2]; }
  // Adds `step` (modulo 256) to the byte under the cursor and marks it.
  void edit(int step);
  // The "Actions" menu; false for "Save & Exit".
  bool actions();
};
