// The music stream's samples between the main loop, which refills them from the file on the
// card, and the timer interrupt, which takes one per tick. One writer and one reader on
// free-running counts, so neither needs the other to be stopped. At the end of the file the
// stream starts again from its beginning; the reader learns where (up to kRestarts passes of
// a short file may be in the ring at once), so that the count of samples played starts again
// at the sample that is heard then.
#pragma once
#include <cstdint>

#include "platform/FileHandle.h"

class SampleRing {
 public:
  static constexpr uint32_t kSize = 1024;  // about 93 ms at 11025 Hz
  static constexpr uint32_t kChunk = 256;  // one read from the card
  static constexpr uint32_t kRestarts = 8;

  enum Take { kEmpty, kSample, kRestart };  // kRestart: a sample, the first of the file again

  void clear() {
    read_ = 0;
    write_ = 0;
    restartsTaken_ = 0;
    restartsMade_ = 0;
  }

  // Interrupt side: the next sample.
  Take take(uint8_t* sample) {
    const uint32_t r = read_;
    if (r == write_) return kEmpty;
    *sample = data_[r % kSize];
    read_ = r + 1;
    const uint32_t taken = restartsTaken_;
    if (taken != restartsMade_ && restarts_[taken % kRestarts] == r) {
      restartsTaken_ = taken + 1;
      return kRestart;
    }
    return kSample;
  }

  // Main-loop side: fills the free room from the file, a chunk at a time (never across the
  // ring's end). False when the file gives nothing at all, even from its start.
  bool refill(FileHandle* file) {
    for (int guard = 0; guard < 8 && write_ - read_ <= kSize - kChunk; ++guard) {
      const uint32_t at = write_ % kSize;
      const uint32_t room = kSize - at < kChunk ? kSize - at : kChunk;
      ssize_t got = file->read(data_ + at, room);
      if (got < 0) return false;
      if (got == 0) {
        // The end of the file: from its start again, unless the reader has too many
        // restarts ahead of it still (a very short file); the next refill goes on then.
        if (restartsMade_ - restartsTaken_ == kRestarts) return true;
        if (file->lseek(0, 0) != 0) return false;
        got = file->read(data_ + at, room);
        if (got <= 0) return false;
        restarts_[restartsMade_ % kRestarts] = write_;
        restartsMade_ = restartsMade_ + 1;
      }
      write_ = write_ + static_cast<uint32_t>(got);
    }
    return true;
  }

  uint32_t buffered() const { return write_ - read_; }

 private:
  uint8_t data_[kSize];
  volatile uint32_t read_ = 0;
  volatile uint32_t write_ = 0;
  uint32_t restarts_[kRestarts] = {};    // where each pass of the file starts in the ring
  volatile uint32_t restartsMade_ = 0;   // by the writer
  volatile uint32_t restartsTaken_ = 0;  // by the reader
};
