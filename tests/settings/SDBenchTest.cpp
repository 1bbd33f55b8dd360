// The SD benchmark: its phases, the file it leaves on the card (read back by mtools, checked
// by fsck.fat), and the figures it shows, in device time from the card's cost model.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "SettingsFixture.h"
#include "platform/Pokitto.h"
#include "platform/fat/FatHooks.h"
#include "platform/host/VirtualTime.h"
#include "settings/SDBench.h"
#include "tests/support/SimRun.h"
#include "ui/DialogFrame.h"

using namespace settings_test;
using probe::textAt;

namespace {

const std::string kToBench =
    kToSettings + "press DOWN\npress DOWN\npress DOWN\npress DOWN\npress A\n";

Bytes pattern(size_t blocks) {
  Bytes b;
  for (size_t n = 0; n < blocks; ++n) {
    for (int i = 0; i < 511; ++i) b.push_back(static_cast<uint8_t>('A' + i % 26));
    b.push_back('\n');
  }
  return b;
}

// The number shown after `label` at (x, y) in black, found by trying them in turn; -1: none.
long shownNumber(const Shot& s, const std::string& label, const std::string& unit, int x, int y) {
  for (long n = 0; n < 100000; ++n) {
    if (probe::query::textAt(s, label + std::to_string(n) + unit, x, y, 0)) return n;
  }
  return -1;
}

struct Figures {
  long speed, total, min, max;
};

Figures writeFigures(const Shot& s) {
  return {shownNumber(s, "Write speed: ", " KB/s", 10, 62),
          shownNumber(s, "Total time: ", " ms", 10, 72),
          shownNumber(s, "min time: ", " ms", 10, 82), shownNumber(s, "max time: ", " ms", 10, 92)};
}
Figures readFigures(const Shot& s) {
  return {shownNumber(s, "Read speed: ", " KB/s", 10, 137),
          shownNumber(s, "Total time: ", " ms", 10, 147), shownNumber(s, "min: ", " ms", 10, 157),
          shownNumber(s, "max: ", " ms", 10, 167)};
}

// A finished phase: the speed from the total, the total between 256 shortest and 256 longest.
void expectFinished(const Figures& f, const char* phase) {
  ASSERT_GE(f.total, 0) << phase;
  EXPECT_EQ(f.speed, f.total == 0 ? 0 : 131072 / f.total) << phase;
  EXPECT_GE(f.min, 0) << phase;
  EXPECT_LE(f.min, f.max) << phase;
  EXPECT_LE(256 * f.min, f.total) << phase;
  EXPECT_GE(256 * f.max, f.total) << phase;
}

// The progress bar at y: green for `filled` pixels from x = 10, grey for the rest of 200.
::testing::AssertionResult bar(const Shot& s, int y, int filled) {
  for (int x = 10; x < 210; ++x) {
    const uint8_t want = x < 10 + filled ? 15 : 2;
    if (s.at(x, y + 5) != want) {
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y + 5 << ") is " << int(s.at(x, y + 5));
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(SDBench, WaitsForAAndIgnoresB) {
  const std::string card = readyCard();
  const AppRun r = runApp(card, kToBench + "wait 1\nfb @waiting\npress B\nwait 3\n");
  for (const Shot* s : {&r.shots.at("waiting"), &r.last}) {
    EXPECT_TRUE(textAt(*s, "Press A to start", 5, 15, 0));
    EXPECT_TRUE(probe::filled(*s, 0, 25, 220, 151, 3));
  }
  EXPECT_EQ(cardFile(card, "/Quernfold/benchmark.bin").size(), 0u);
}

// The frame in which A starts the test times no block yet: its figures are 0, the shortest
// time dashes.
TEST(SDBench, TheFrameThatStartsTheTestShowsNoFigureOfABlockNotTimed) {
  const AppRun r = runApp(readyCard(), kToBench + "hold A 1\nfb @started\nwait 1\nfb @first\n");
  const Shot& s = r.shots.at("started");
  EXPECT_TRUE(bar(s, 50, 0));
  for (const auto& [text, y] : std::vector<std::pair<std::string, int>>{{"Write speed: 0 KB/s", 62},
                                                                        {"Total time: 0 ms", 72},
                                                                        {"min time: -- ms", 82},
                                                                        {"max time: 0 ms", 92}}) {
    EXPECT_TRUE(textAt(s, text, 10, y, 0)) << text;
  }
  EXPECT_TRUE(probe::filled(s, 0, 137, 220, 39, 3));  // no read figures
  // The next frame times the first block.
  const Figures w = writeFigures(r.shots.at("first"));
  EXPECT_GE(w.min, 0);
  EXPECT_EQ(w.min, w.total);
}

TEST(SDBench, ACompleteRunLeavesTheFileAndItsFigures) {
  // A file from an earlier run that was longer: the new run empties it first.
  const std::string card = readyCard({{"benchmark.bin", Bytes(300000, 'z')}});
  const AppRun r = runApp(card, kToBench + "press A\nwait 520\nfb @done\npress B\nwait 1\n");
  const Shot& s = r.shots.at("done");
  EXPECT_TRUE(textAt(s, "File Size: 128 KB", 5, 15, 0));
  EXPECT_TRUE(textAt(s, "Buffer Size: 512 bytes", 5, 25, 0));
  EXPECT_TRUE(probe::filled(s, 5, 35, 206, 1, 7));
  EXPECT_TRUE(textAt(s, "Write test", 10, 40, 7));
  EXPECT_TRUE(textAt(s, "Read test", 10, 115, 7));
  EXPECT_TRUE(bar(s, 50, 200));
  EXPECT_TRUE(bar(s, 125, 200));
  const Figures w = writeFigures(s), rd = readFigures(s);
  expectFinished(w, "write");
  expectFinished(rd, "read");
  std::cout << "benchmark on a 16 MiB FAT16 card: write " << w.total << " ms (" << w.speed
            << " KB/s, min " << w.min << ", max " << w.max << "), read " << rd.total << " ms ("
            << rd.speed << " KB/s, min " << rd.min << ", max " << rd.max << ")\n";
  // B leaves to the settings list.
  EXPECT_TRUE(probe::pixelIs(r.last, 6, 96, 7));
  EXPECT_TRUE(textAt(r.last, "SD Benchmark", 35, 101, 3));
  EXPECT_EQ(cardFile(card, "/Quernfold/benchmark.bin"), pattern(256));
  EXPECT_TRUE(CardImage::consistent(card));
}

TEST(SDBench, TheFrameOfTheLastWriteReadsTheFirstBlock) {
  // A starts the test in one frame; every frame after it does one block.
  const AppRun r =
      runApp(readyCard(), kToBench + "press A\nwait 254\nfb @block255\nwait 1\nfb @block256\n");
  const Shot& before = r.shots.at("block255");
  EXPECT_TRUE(bar(before, 50, 198));                       // 255 * 100 / 256 = 99 per cent
  EXPECT_TRUE(probe::filled(before, 0, 137, 220, 39, 3));  // no read figures yet
  EXPECT_GT(shownNumber(before, "Total time: ", " ms", 10, 72), 0);

  const Shot& s = r.shots.at("block256");
  EXPECT_TRUE(bar(s, 50, 200));
  EXPECT_TRUE(bar(s, 125, 0));  // 1 * 100 / 256 = 0 per cent
  expectFinished(writeFigures(s), "write");
  // The read under way: one block, its speed from its own time.
  const Figures rd = readFigures(s);
  ASSERT_GE(rd.total, 0);
  EXPECT_EQ(rd.min, rd.total);
  EXPECT_EQ(rd.max, rd.total);
  EXPECT_EQ(rd.speed, rd.total == 0 ? 0 : 512 / rd.total);
}

TEST(SDBench, LeavingWhileWritingClosesThePartFile) {
  const std::string card = readyCard();
  // Blocks in the frame after A, in 20 more, and in the frame of B.
  const AppRun r = runApp(card, kToBench + "press A\nwait 20\npress B\nwait 1\n");
  EXPECT_TRUE(probe::pixelIs(r.last, 6, 96, 7));
  EXPECT_EQ(cardFile(card, "/Quernfold/benchmark.bin"), pattern(22));
  EXPECT_TRUE(CardImage::consistent(card));
}

TEST(SDBench, AFileThatCannotBeOpenedKeepsTheList) {
  const std::string card = readyCard({{"benchmark.bin", Bytes(1000, 'k')}}, {"benchmark.bin"});
  const AppRun r = runApp(card, kToBench + "wait 1\nfb @error\npress A\nwait 1\n");
  EXPECT_TRUE(errorDialog(r.shots.at("error"), "Error", "Open File failed"));
  EXPECT_TRUE(probe::pixelIs(r.last, 6, 96, 7));
  EXPECT_TRUE(textAt(r.last, "SD Benchmark", 35, 101, 3));
  EXPECT_EQ(cardFile(card, "/Quernfold/benchmark.bin"), Bytes(1000, 'k'));
}

void noDeviceTime(uint64_t) {}

TEST(SDBench, BlocksOfNoTimeShowZeroSpeeds) {
  // A card that takes no device time: every block lasts 0 ms, and no speed divides by 0.
  const std::string card = readyCard();
  SimHarness sim;
  ASSERT_TRUE(
      sim.script("wait 1\npress A\nwait 10\nfb " + support::tempPath("mid.fb") + "\nwait 600\n"));
  FatHooks::setCostSink(noDeviceTime);
  sim.run([&] {
    support::startDevice(card);
    // Owned here: the run ends when the script does, with the benchmark still open.
    const std::unique_ptr<SDBench> bench(new SDBench());
    ASSERT_TRUE(bench->init());
    for (;;) {
      DialogFrame::waitForFrame();
      if (!bench->update()) break;
      bench->draw();
    }
  });
  FatHooks::setCostSink(&VirtualTime::advanceUs);
  const Shot mid = probe::readFb(support::tempPath("mid.fb"));
  EXPECT_TRUE(textAt(mid, "Write speed: 0 KB/s", 10, 62, 0));
  EXPECT_TRUE(textAt(mid, "min time: 0 ms", 10, 82, 0));
  const Shot done = probe::take(sim);
  for (const auto& [text, y] : std::vector<std::pair<std::string, int>>{{"Write speed: 0 KB/s", 62},
                                                                        {"Total time: 0 ms", 72},
                                                                        {"min time: 0 ms", 82},
                                                                        {"max time: 0 ms", 92},
                                                                        {"Read speed: 0 KB/s", 137},
                                                                        {"Total time: 0 ms", 147},
                                                                        {"min: 0 ms", 157},
                                                                        {"max: 0 ms", 167}}) {
    EXPECT_TRUE(textAt(done, text, 10, y, 0)) << text;
  }
}

// Sector transfers as the card's cost model charges them: 1.5 ms a write, 0.3 ms a read.
struct Transfers {
  uint64_t writes = 0, reads = 0;
};
Transfers g_transfers;
void countTransfer(uint64_t us) {
  (us >= 1000 ? g_transfers.writes : g_transfers.reads) += 1;
  VirtualTime::advanceUs(us);
}

struct CardCase {
  const char* what;
  bool sample;        // a copy of the built-in sample card, else a FAT16 card made here
  uint32_t clusters;  // new clusters the file takes
};
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.what; }
class SDBenchSectors : public ::testing::TestWithParam<CardCase> {};

TEST_P(SDBenchSectors, WriteEachDataSectorOnceAndTheFatAtMostOncePerNewCluster) {
  const CardCase c = GetParam();
  std::string card;
  if (c.sample) {
    card = support::tempPath("sample.img");
    ASSERT_EQ(support::shell("cp '" + std::string(SAMPLECARD_DIR) + "/card.img' '" + card + "'"),
              0);
  } else {
    card = readyCard();
  }
  const std::string info = support::shellOutput("MTOOLS_SKIP_CHECK=1 minfo -i '" + card +
                                                "' | grep -E '^cluster size|^fats'");
  SimHarness sim;
  ASSERT_TRUE(sim.script("wait 1\npress A\nwait 600\n"));
  Transfers writing, reading;
  FatHooks::setCostSink(countTransfer);
  sim.run([&] {
    support::startDevice(card);
    const std::unique_ptr<SDBench> bench(new SDBench());  // owned here: the script ends the run
    ASSERT_TRUE(bench->init());
    for (;;) {
      DialogFrame::waitForFrame();
      const uint32_t phase = bench->currentPhase();
      g_transfers = {};
      if (!bench->update()) break;
      Transfers& into = phase == SDBench::WRITING ? writing : reading;
      into.writes += g_transfers.writes;
      into.reads += g_transfers.reads;
      bench->draw();
    }
  });
  FatHooks::setCostSink(&VirtualTime::advanceUs);
  std::cout << c.what << ": " << info << "write phase: " << writing.writes << " sectors written, "
            << writing.reads << " read; read phase and close: " << reading.writes << " written, "
            << reading.reads << " read\n";
  // 256 data sectors once each; a FAT sector at most once per new cluster in each of the two
  // copies, never once per block on top of that.
  EXPECT_GE(writing.writes, 256u) << c.what;
  EXPECT_LE(writing.writes, 256u + 2 * c.clusters) << c.what;
  EXPECT_GE(writing.reads + reading.reads, 256u) << c.what;
  EXPECT_EQ(cardFile(card, "/Quernfold/benchmark.bin"), pattern(256)) << c.what;
  EXPECT_TRUE(CardImage::consistent(card)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cards, SDBenchSectors,
                         ::testing::Values(CardCase{"FAT16 with 2 KB clusters", false, 64},
                                           CardCase{"the sample card, FAT32 with 512-byte clusters",
                                                    true, 256}),
                         [](const ::testing::TestParamInfo<CardCase>& info) {
                           return info.param.sample ? "sample" : "fat16";
                         });

}  // namespace
