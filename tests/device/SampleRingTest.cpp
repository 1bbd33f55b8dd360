// The music stream's ring between the card and the sound interrupt: what the interrupt takes
// is the file's bytes in order, again and again, with the restart marked at the first byte
// of each new pass; refills never write past the ring's end; a refill each frame keeps the
// interrupt fed whatever the file's length; a file that gives nothing stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/device/SampleRing.h"

namespace {

class MemoryFile : public FileHandle {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  ~MemoryFile() override = default;
  ssize_t read(void* buffer, size_t length) override {
    if (failReads) return -1;
    size_t n = pos_ < bytes_.size() ? std::min(length, bytes_.size() - pos_) : 0;
    std::copy(bytes_.begin() + pos_, bytes_.begin() + pos_ + n, static_cast<uint8_t*>(buffer));
    pos_ += n;
    reads.push_back(length);
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const void*, size_t) override { return -1; }
  off_t lseek(off_t offset, int whence) override {
    if (whence != 0 || offset < 0) return -1;
    pos_ = static_cast<size_t>(offset);
    return offset;
  }
  off_t flen() override { return static_cast<off_t>(bytes_.size()); }
  int close() override { return 0; }
  bool failReads = false;
  std::vector<size_t> reads;

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + i / 256);
  return v;
}

TEST(SampleRing, PlaysTheFileInOrderAndStartsItAgainAtItsEnd) {
  for (size_t length : {1u, 10u, 300u, 1024u, 1025u, 1500u, 5000u}) {
    const auto file = counting(length);
    MemoryFile f(file);
    auto ring = std::make_unique<SampleRing>();
    size_t played = 0;
    int restarts = 0;
    // Three passes, taken in bursts of 37 samples between refills.
    while (played < 3 * length) {
      ASSERT_TRUE(ring->refill(&f)) << length;
      ASSERT_LE(ring->buffered(), SampleRing::kSize);
      for (int i = 0; i < 37 && played < 3 * length; ++i) {
        uint8_t s;
        const SampleRing::Take t = ring->take(&s);
        if (t == SampleRing::kEmpty) break;
        ASSERT_EQ(s, file[played % length]) << length << " at " << played;
        EXPECT_EQ(t == SampleRing::kRestart, played > 0 && played % length == 0)
            << length << " at " << played;
        restarts += t == SampleRing::kRestart;
        ++played;
      }
    }
    EXPECT_EQ(restarts, 2) << length;
    for (size_t n : f.reads) EXPECT_LE(n, SampleRing::kChunk);
  }
}

// One refill per 20 ms frame, and the interrupt's 220.5 samples of that frame: for 2.2 s,
// not one of them finds the ring empty, whether the file is a few bytes or many sectors long,
// and each frame reads at most the ring's worth from the card.
TEST(SampleRing, ARefillEachFrameKeepsEveryFileLoopingWithoutAGap) {
  for (size_t length : {1u, 10u, 50u, 100u, 110u, 255u, 1023u, 1024u, 1025u, 20000u}) {
    const auto file = counting(length);
    MemoryFile f(file);
    auto ring = std::make_unique<SampleRing>();
    size_t played = 0, empty = 0, restarts = 0, sinceRestart = 0;
    for (int frame = 0; frame < 110; ++frame) {
      f.reads.clear();
      ASSERT_TRUE(ring->refill(&f)) << length;
      size_t asked = 0;
      for (size_t n : f.reads) asked += n;
      EXPECT_LE(asked, SampleRing::kSize) << length << " frame " << frame;
      for (int i = 0; i < 220 + frame % 2; ++i) {
        uint8_t s;
        const SampleRing::Take t = ring->take(&s);
        if (t == SampleRing::kEmpty) {
          ++empty;
          continue;
        }
        ASSERT_EQ(s, file[played % length]) << length << " at " << played;
        if (t == SampleRing::kRestart) {
          EXPECT_EQ(sinceRestart, length) << length;
          ++restarts;
          sinceRestart = 0;
        }
        ++sinceRestart;
        ++played;
      }
    }
    EXPECT_EQ(empty, 0u) << length;
    EXPECT_EQ(restarts, (played - 1) / length) << length;
  }
}

TEST(SampleRing, AFileThatGivesNothingStopsTheStream) {
  MemoryFile empty({});
  SampleRing ring;
  EXPECT_FALSE(ring.refill(&empty));
  uint8_t s;
  EXPECT_EQ(ring.take(&s), SampleRing::kEmpty);
  MemoryFile broken(counting(100));
  broken.failReads = true;
  EXPECT_FALSE(ring.refill(&broken));
  EXPECT_EQ(ring.buffered(), 0u);
}

}  // namespace
