// The heap meter: what the program allocates in a run counts as the device's allocator charges
// it, what the simulator does for itself does not, and a new device starts with an empty heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestDevice.h"
#include "platform/host/HeapMeter.h"

namespace {

using HeapMeter::deviceBytes;

// Kept where the compiler cannot see it go unused, so that no allocation is left out.
void* volatile g_sink = nullptr;
char* g_kept = nullptr;

struct alignas(64) Wide {
  char bytes[64];
};

TEST(HeapMeterTest, EachBlockCostsItsRequestInEightsAndEightMore) {
  const std::pair<size_t, size_t> cases[] = {{0, 16},  {1, 16},    {8, 16},     {9, 24},
                                             {24, 32}, {616, 624}, {1025, 1040}};
  for (const auto& [request, charged] : cases) EXPECT_EQ(deviceBytes(request), charged) << request;
}

TEST(HeapMeterTest, ARunCountsTheProgramsBlocksAndNotTheSimulatorsCaptures) {
  TempDir dir;
  SimHarness sim;
  sim.script("wait 2\npng " + dir.file("a.png") + "\nfb " + dir.file("a.fb") + "\nwait 2\n");
  size_t liveInside = 0;
  const SimHarness::Result r = sim.run([&] {
    char* a = new char[100];
    auto b = std::make_unique<std::vector<int>>(30);  // the vector (24 bytes) and its 120
    g_sink = a;
    liveInside = HeapMeter::liveBytes();
    delete[] a;
    b.reset();
    g_sink = new Wide;  // over-aligned: the padding counts too
    delete static_cast<Wide*>(g_sink);
    for (;;) Pokitto::Core::update();  // frames with the captures, to the script's end
  });
  EXPECT_EQ(r.outcome, SimHarness::ScriptEnd);
  const size_t most = deviceBytes(100) + deviceBytes(sizeof(std::vector<int>)) + deviceBytes(120);
  EXPECT_EQ(liveInside, most);
  EXPECT_EQ(r.peakHeap, most);
  EXPECT_EQ(HeapMeter::liveBytes(), 0u);
  EXPECT_EQ(HeapMeter::liveBlocks(), 0u);
}

TEST(HeapMeterTest, WhatARunKeepsCountsInTheNextUntilTheDeviceIsPoweredOnAgain) {
  SimHarness sim;
  sim.run([] { g_kept = new char[200]; });
  // Freed by whoever frees it, the block stops counting.
  const SimHarness::Result second = sim.run([] {
    g_sink = new std::string(40, 'q');
    delete static_cast<std::string*>(g_sink);
  });
  EXPECT_EQ(second.peakHeap, deviceBytes(200) + deviceBytes(sizeof(std::string)) + deviceBytes(41));
  delete[] g_kept;
  EXPECT_EQ(HeapMeter::liveBytes(), 0u);

  sim.run([] { g_kept = new char[200]; });
  sim.reset();
  EXPECT_EQ(HeapMeter::liveBytes(), 0u);
  delete[] g_kept;  // a block of the device before: nothing to take off
  EXPECT_EQ(sim.run([] {}).peakHeap, 0u);
}

TEST(HeapMeterTest, ManyBlocksFreedInAnyOrderAreEachTakenOffOnce) {
  SimHarness sim;
  std::vector<char*> blocks(3000);
  std::vector<size_t> sizes(blocks.size());
  size_t expected = 0;
  std::mt19937 rng(7);
  sim.run([&] {
    for (size_t i = 0; i < blocks.size(); ++i) {
      sizes[i] = rng() % 700;
      blocks[i] = new char[sizes[i]];
    }
  });
  for (size_t s : sizes) expected += deviceBytes(s);
  EXPECT_EQ(HeapMeter::liveBytes(), expected);
  std::vector<size_t> order(blocks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t k = 0; k < order.size(); ++k) {
    delete[] blocks[order[k]];
    expected -= deviceBytes(sizes[order[k]]);
    if (k % 500 == 0) {
      ASSERT_EQ(HeapMeter::liveBytes(), expected) << k;
    }
  }
  EXPECT_EQ(HeapMeter::liveBytes(), 0u);
  EXPECT_EQ(HeapMeter::liveBlocks(), 0u);
}

TEST(HeapMeterTest, PausedWorkAndOtherThreadsDoNotCount) {
  SimHarness sim;
  std::vector<std::string> elsewhere;
  const SimHarness::Result r = sim.run([&] {
    {
      const HeapMeter::Paused paused;
      g_sink = new char[500];
    }
    delete[] static_cast<char*>(g_sink);
    std::thread([&] { elsewhere.assign(10, std::string(100, 'x')); }).join();
  });
  // The thread's own control block is the program's (it was made on the counting thread).
  EXPECT_LE(r.peakHeap, deviceBytes(64));
  EXPECT_EQ(elsewhere.size(), 10u);
}

}  // namespace
