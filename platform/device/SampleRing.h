// The music stream's samples between the main loop, which refills them from the file on the
// card, and the timer interrupt, which takes one per tick. One writer and one reader on
// free-running counts, so neither needs the other to be stopped. At the end of the file the
// stream starts again from its beginning: every pass of the file is as long as the first, so
// the reader, told where the second pass starts and how long a pass is, knows where each pass
// starts and lets the count of samples played start again at the sample heard then. A file
// no longer than the ring is read from the card once: its later passes are copied from the
// pass before them, still in the ring, so that even a file of one byte loops without a gap.
#pragma once
#include <cstdint>

#include "platform/FileHandle.h"

class SampleRing {
 public:
  static constexpr uint32_t kSize = 1024;  // about 93 ms at 11025 Hz
  static constexpr uint32_t kChunk = 256;  // one read from the card

  enum Take { kEmpty, kSample, kRestart };  // kRestart: a sample, the first of the file again

  void clear() {
    read_ = 0;
    write_ = 0;
    passBytes_ = 0;
    secondPass_ = 0;
    period_ = 0;
    nextRestart_ = 0;
    restartKnown_ = false;
  }

  // Interrupt side: the next sample.
  Take take(uint8_t* sample) {
    const uint32_t r = read_;
    if (r == write_) return kEmpty;
    *sample = data_[r % kSize];
    read_ = r + 1;
    if (!restartKnown_) {
      if (period_ == 0) return kSample;
      nextRestart_ = secondPass_;
      restartKnown_ = true;
    }
    if (r != nextRestart_) return kSample;
    nextRestart_ = r + period_;
    return kRestart;
  }

  // Main-loop side: fills the free room from the file, a chunk at a time (never across the
  // ring's end), or from the ring itself once a pass fits it. False when the file gives
  // nothing at all, even from its start.
  bool refill(FileHandle* file) {
    if (period_ != 0 && period_ <= kSize) {
      copyPasses();
      return true;
    }
    for (int guard = 0; guard < 8 && write_ - read_ <= kSize - kChunk; ++guard) {
      const uint32_t at = write_ % kSize;
      const uint32_t room = kSize - at < kChunk ? kSize - at : kChunk;
      ssize_t got = file->read(data_ + at, room);
      if (got < 0) return false;
      if (got == 0) {
        // The end of the file: from its start again. The first end tells how long a pass is;
        // the writer publishes it before the pass's first sample, so the reader sees it in time.
        if (passBytes_ == 0 || file->lseek(0, 0) != 0) return false;
        if (period_ == 0) {
          secondPass_ = write_;
          period_ = passBytes_;
        }
        passBytes_ = 0;
        if (period_ <= kSize) {
          copyPasses();
          return true;
        }
        continue;
      }
      passBytes_ += static_cast<uint32_t>(got);
      write_ = write_ + static_cast<uint32_t>(got);
    }
    return true;
  }

  uint32_t buffered() const { return write_ - read_; }

 private:
  // The free room filled with the file again, each sample the one a pass earlier: it is
  // still in the ring, since a pass is no longer than the ring.
  void copyPasses() {
    uint32_t w = write_;
    while (w - read_ < kSize) {
      data_[w % kSize] = data_[(w - period_) % kSize];
      ++w;
    }
    write_ = w;
  }

  uint8_t data_[kSize];
  volatile uint32_t read_ = 0;
  volatile uint32_t write_ = 0;
  uint32_t passBytes_ = 0;            // of the pass being read, by the writer
  volatile uint32_t secondPass_ = 0;  // where the second pass starts, set with period_
  volatile uint32_t period_ = 0;      // the length of a pass; 0 until the file first ends
  uint32_t nextRestart_ = 0;          // by the reader
  bool restartKnown_ = false;         // by the reader: nextRestart_ holds a pass's start
};
