// An open file on a FatVolume: its chain, position and one sector of buffered data (the
// directory entry is brought up to date by close()).
#pragma once
#include <sys/types.h>
#include <cstddef>
#include <cstdint>

#include "platform/fat/FatVolume.h"
#include "platform/ff.h"

class FatFile {
 public:
  enum Mode : unsigned { kRead = 1, kWrite = 2 };

  // `entry` is the file's directory entry as found by FatVolume, `slot` the 32 bytes of its
  // 8.3 slot as they are on the card (what sync() writes back, brought up to date).
  FatFile(FatVolume* volume, const FatEntry& entry, const uint8_t slot[32], unsigned mode);
  FatFile(const FatFile&) = delete;
  FatFile& operator=(const FatFile&) = delete;

  // Bytes read, 0 at the end, -1 on an error (or when not opened for reading).
  ssize_t read(void* buffer, size_t length);
  // Bytes written (fewer when the card is full), -1 on an error.
  ssize_t write(const void* buffer, size_t length);
  // The new position or -1. Past the end is allowed: a write there fills the gap with zeros.
  int64_t seek(int64_t offset, int whence);
  uint32_t size() const { return size_; }
  uint64_t position() const { return pos_; }
  // Writes the buffered sector, the FAT, the entry (size, first cluster, time, archive bit)
  // and FSInfo. FR_OK or the first error.
  [[nodiscard]] FRESULT sync();
  // The directory slot that identifies the file.
  uint64_t entrySector() const { return entrySector_; }
  uint16_t entryOffset() const { return entryOffset_; }
  unsigned mode() const { return mode_; }

 private:
  [[nodiscard]] FRESULT clusterFor(uint32_t index, bool grow, uint32_t* out);
  [[nodiscard]] FRESULT flushBuffer();
  [[nodiscard]] FRESULT loadBuffer(uint64_t lba, bool keep);
  ssize_t put(const uint8_t* data, size_t length, bool zeros);

  FatVolume* vol_;
  unsigned mode_;
  uint64_t entrySector_;
  uint16_t entryOffset_;
  uint8_t model_[32] = {};
  uint32_t first_;
  uint32_t size_;
  uint64_t pos_ = 0;
  uint32_t cluster_ = 0;  // cluster number `clusterIndex_` of the chain, 0 = unknown
  uint32_t clusterIndex_ = 0;
  // Places in the chain behind the last one reached, so that a step back (a viewer's line or
  // page up) walks from the nearest one below instead of from the first cluster. Mark j lies
  // at most 2 * kMarkSpan[j] clusters behind, exactly kMarkSpan[j] after a walk that passed
  // there. A chain only grows at its end while the file is open, so a mark stays right. On the
  // device 4 marks of two 32-bit numbers: 32 bytes.
  struct Mark {
    uint32_t index;
    uint32_t cluster;  // 0 = none
  };
  static constexpr int kMarks = 4;
  static constexpr uint32_t kMarkSpan[kMarks] = {1, 8, 64, 512};
  Mark marks_[kMarks] = {};
  bool changed_ = false;
  bool failed_ = false;
  bool bufValid_ = false;
  bool bufDirty_ = false;
  uint64_t bufLba_ = 0;
  uint8_t buf_[FatVolume::kSector];
};
