// The SD benchmark: writes a 128 KB file in 512-byte blocks, one block per frame, then reads
// it back the same way, timing every block with the kit's millisecond clock, and shows the
// progress, the speeds and the shortest, longest and total block times. A starts the test; B
// leaves once it has started.
#pragma once
#include <cstdint>

class FileHandle;

class SDBench {
 public:
  static constexpr const char* kFilePath = "/Quernfold/benchmark.bin";
  static constexpr uint32_t kBlockSize = 512;
  static constexpr uint32_t kBlockCount = 256;
  static constexpr uint32_t kFileSize = kBlockSize * kBlockCount;
  enum Phase : uint32_t { WAITING = 0, WRITING = 1, READING = 2, DONE = 3 };

  ~SDBench();

  // Opens (and empties) the test file and fills the block with its pattern: the letters A to
  // Z over and over, a line feed last. False, after an error dialog, when the file cannot be
  // opened.
  bool init();
  bool update();
  void draw();

  uint32_t currentPhase() const { return phase; }

 private:
  void writeBlock();
  void readBlock();
  // Bytes per millisecond: the finished phase's average, or the last block's of the phase
  // under way; 0 for a divisor of 0.
  static uint32_t speed(uint32_t bytes, uint32_t milliseconds);

  uint32_t phase = WAITING;
  FileHandle* file = nullptr;
  uint8_t buffer[kBlockSize] = {};
  uint32_t blockTime = 0;
  uint32_t writeMax = 0;
  uint32_t writeMin = 0xFFFFFFFF;
  uint32_t writeTotal = 0;
  uint32_t readMax = 0;
  uint32_t readMin = 0xFFFFFFFF;
  uint32_t readTotal = 0;
  uint8_t writeProgress = 0;
  uint8_t readProgress = 0;
  uint32_t blocks = 0;
};
