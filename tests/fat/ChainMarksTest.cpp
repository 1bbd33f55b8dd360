// An open file keeps a few places in its chain behind the last one reached: a step back starts
// from the nearest of them, not from the first cluster, and they stay right while the file
// grows, is read through a second handle or is emptied and written again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/fat/FatCard.h"
#include "platform/fat/MemoryDevice.h"
#include "tests/support/CardImage.h"

using support::CardImage;

namespace {

constexpr uint32_t kCluster = 512;  // one sector a cluster: long chains on a small card
constexpr int kCreate = FatCard::kCreate | FatCard::kTruncate;

class ChainMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    device = std::make_unique<MemoryDevice>(support::readHostFile(image.path()));
    ASSERT_EQ(card.mount(device.get()), FR_OK);
  }
  FatFile* open(const char* path, int flags) {
    FatFile* f = nullptr;
    EXPECT_EQ(card.open(path, flags, &f), FR_OK) << path;
    return f;
  }
  // Two files written a cluster at a time in turn: each chain in pieces of one cluster.
  void interleave(uint32_t clusters) {
    FatFile* a = open("/big.bin", FatCard::kWriteOnly | kCreate);
    FatFile* b = open("/other.bin", FatCard::kWriteOnly | kCreate);
    ASSERT_TRUE(a && b);
    std::string piece(kCluster, ' ');
    for (uint32_t i = 0; i < clusters; ++i) {
      piece.assign(kCluster, static_cast<char>('a' + i % 26));
      ASSERT_EQ(a->write(piece.data(), piece.size()), static_cast<ssize_t>(kCluster));
      ASSERT_EQ(b->write(piece.data(), piece.size()), static_cast<ssize_t>(kCluster));
    }
    ASSERT_EQ(card.close(a), FR_OK);
    ASSERT_EQ(card.close(b), FR_OK);
  }
  uint64_t fatReads() const { return device->counters().fatReads; }

  CardImage image{32, 40, false, 1};
  std::unique_ptr<MemoryDevice> device;
  FatCard card;
};

char byteAt(FatFile* f, uint32_t pos) {
  char c = 0;
  EXPECT_EQ(f->seek(pos, 0), static_cast<int64_t>(pos));
  EXPECT_EQ(f->read(&c, 1), 1) << "at " << pos;
  return c;
}

TEST_F(ChainMarks, StepsBackStartNearby) {
  constexpr uint32_t kClusters = 3000;
  interleave(kClusters);
  FatFile* f = open("/big.bin", 0);
  ASSERT_TRUE(f);
  // Forward through the whole file: a FAT sector per eight pieces (the runs the volume notes).
  uint64_t before = fatReads();
  std::vector<char> sector(kCluster);
  for (uint32_t i = 0; i < kClusters; ++i) {
    ASSERT_EQ(f->read(sector.data(), sector.size()), static_cast<ssize_t>(kCluster));
    ASSERT_EQ(sector[0], static_cast<char>('a' + i % 26));
  }
  const uint64_t forward = fatReads() - before;
  EXPECT_LE(forward, kClusters / 8 + 2);
  // Back one cluster at a time from the end, then a long way back and a line up there.
  before = fatReads();
  for (uint32_t i = kClusters - 1; i-- > kClusters - 200;) {
    ASSERT_EQ(byteAt(f, i * kCluster + kCluster - 1), static_cast<char>('a' + i % 26));
  }
  const uint64_t back = fatReads() - before;
  // From the first cluster, each step would read about 350 FAT sectors.
  EXPECT_LE(back, 200u);
  EXPECT_EQ(byteAt(f, 2000 * kCluster), static_cast<char>('a' + 2000 % 26));
  before = fatReads();
  EXPECT_EQ(byteAt(f, 2000 * kCluster - 1), static_cast<char>('a' + 1999 % 26));
  EXPECT_LE(fatReads() - before, 1u);
  std::printf("3000 pieces: forward %llu FAT sectors, 199 steps back %llu\n",
              (unsigned long long)forward, (unsigned long long)back);
  ASSERT_EQ(card.close(f), FR_OK);
}

// Random writes (growing the chain, past the end, emptying the file) through one handle and
// reads through it and a second one, against a copy of what the file must hold.
TEST_F(ChainMarks, StayRightWhileTheChainChanges) {
  std::mt19937 rng(7);
  std::string model;
  bool stale = false;  // written since the second handle was opened
  FatFile* w = open("/m.bin", FatCard::kReadWrite | kCreate);
  FatFile* r = open("/m.bin", 0);
  FatFile* other = open("/other.bin", FatCard::kWriteOnly | kCreate);
  ASSERT_TRUE(w && r && other);
  auto check = [&](FatFile* f, uint32_t pos, uint32_t n, int step) {
    std::string got(n, '\0');
    ASSERT_EQ(f->seek(pos, 0), static_cast<int64_t>(pos));
    ssize_t k = f->read(got.data(), n);
    uint32_t want = pos >= model.size() ? 0 : std::min<uint32_t>(n, model.size() - pos);
    ASSERT_EQ(k, static_cast<ssize_t>(want)) << "step " << step;
    ASSERT_TRUE(got.compare(0, want, model, pos, want) == 0) << "step " << step << " at " << pos;
  };
  for (int step = 0; step < 1500; ++step) {
    const uint32_t size = static_cast<uint32_t>(model.size());
    const int op = static_cast<int>(rng() % 20);
    if (op < 6) {
      // Write somewhere up to a few clusters past the end.
      uint32_t pos = rng() % (size + 4 * kCluster + 1);
      uint32_t n = 1 + rng() % (3 * kCluster);
      std::string bytes(n, static_cast<char>('A' + step % 26));
      ASSERT_EQ(w->seek(pos, 0), static_cast<int64_t>(pos));
      ASSERT_EQ(w->write(bytes.data(), n), static_cast<ssize_t>(n)) << "step " << step;
      stale = true;
      if (pos > model.size()) model.resize(pos, '\0');
      model.replace(pos, std::min<size_t>(n, model.size() - pos), bytes);
      // Another file grows between, so the chain is in pieces.
      ASSERT_EQ(other->write(bytes.data(), std::min<uint32_t>(n, kCluster)),
                static_cast<ssize_t>(std::min<uint32_t>(n, kCluster)));
    } else if (op == 6 && step % 7 == 0) {
      // Emptied and written again: a new chain from the first cluster on.
      ASSERT_EQ(card.close(r), FR_OK);
      ASSERT_EQ(card.close(w), FR_OK);
      w = open("/m.bin", FatCard::kReadWrite | kCreate);
      r = open("/m.bin", 0);
      ASSERT_TRUE(w && r);
      model.clear();
      stale = false;
    } else {
      // Reads back and forth, near the place before and far from it, through either handle.
      FatFile* f = rng() % 2 ? w : r;
      if (f == r && stale) {
        // A handle holds the size and a sector as they were when it read them: the second one
        // is opened again after a write, and keeps its places while the reads go on.
        ASSERT_EQ(w->sync(), FR_OK);
        ASSERT_EQ(card.close(r), FR_OK);
        r = f = open("/m.bin", 0);
        ASSERT_TRUE(r);
        stale = false;
      }
      uint32_t pos = rng() % 3 ? static_cast<uint32_t>(std::max<int64_t>(
                                     0, static_cast<int64_t>(f->position()) -
                                            static_cast<int64_t>(rng() % (6 * kCluster))))
                               : rng() % (size + 1);
      check(f, pos, 1 + rng() % (2 * kCluster), step);
    }
  }
  ASSERT_EQ(w->sync(), FR_OK);
  ASSERT_EQ(card.close(r), FR_OK);
  r = open("/m.bin", 0);
  ASSERT_TRUE(r);
  for (uint32_t pos = 0; pos < model.size(); pos += 777) check(r, pos, 1000, -1);
  ASSERT_EQ(card.close(r), FR_OK);
  ASSERT_EQ(card.close(w), FR_OK);
  ASSERT_EQ(card.close(other), FR_OK);
}

}  // namespace
