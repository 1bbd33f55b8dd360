/*
 * Measures card use as differences between snapshots of the slot device's running counters.
 * start() takes the baseline and installs spend(), which then runs at each transfer, moves the
 * virtual clock and keeps the window of the current frame. Nothing signals the end of a frame: its
 * window closes when a transfer arrives in another frame, and slowFrames() adds the one still
 * open. The state is shared by the whole process, so a new start() discards the tally before it.
 */
#include "sim/core/CostReport.h"

#include <cstdio>
#include <fstream>

#include "platform/fat/FatHooks.h"
#include "platform/host/HeapMeter.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "platform/host/fat/CardSlot.h"

namespace CostReport {
namespace {

CardCounters g_base;        // the card's counters when counting started
CardCounters g_frameStart;  // ... when the current frame's first transfer began
CardCounters g_last;        // ... after the last transfer
uint64_t g_frame = 0;
bool g_inFrame = false;
std::vector<Frame> g_slow;

const CardCounters& now() { return CardSlot::instance().device().counters(); }

void closeFrame() {
  if (!g_inFrame) return;
  CardCounters cost = g_last - g_frameStart;
  // The comparison is strict. At 0.3 ms a sector read, 66 reads (19.8 ms) pass unlisted and 67
  // (20.1 ms) are listed.
  if (cost.us > kSlowFrameUs) g_slow.push_back({g_frame, cost});
  g_inFrame = false;
}

// Called by every transfer, after the card counted it.
void spend(uint64_t us) {
  // g_slow may grow in here, and that memory is not the program's, so the meter is paused.
  const HeapMeter::Paused paused;
  VirtualTime::advanceUs(us);
  uint64_t frame = HostDevice::framesConsumed();
  if (!g_inFrame || frame != g_frame) {
    // Must come before g_frame and g_frameStart are overwritten, since it files the old frame
    // under them.
    closeFrame();
    g_frame = frame;
    // Taking now() here would lose the frame's first transfer, which the card has already counted.
    g_frameStart = g_last;  // the counters before this transfer
    g_inFrame = true;
  }
  g_last = now();
}

std::string line(const CardCounters& c) {
  char buf[200];
  std::snprintf(
      buf, sizeof buf,
      "%llu sectors read (%llu FAT, %llu folder), %llu written (%llu FAT, %llu folder), "
      "%.1f ms",
      static_cast<unsigned long long>(c.reads), static_cast<unsigned long long>(c.fatReads),
      static_cast<unsigned long long>(c.folderReads), static_cast<unsigned long long>(c.writes),
      static_cast<unsigned long long>(c.fatWrites), static_cast<unsigned long long>(c.folderWrites),
      c.us / 1000.0);
  return buf;
}

}  // namespace

void start() {
  HeapMeter::recordPeakBlocks(true);
  g_base = g_frameStart = g_last = now();
  g_inFrame = false;
  g_slow.clear();
  FatHooks::setCostSink(spend);
}

CardCounters total() { return now() - g_base; }

std::vector<Frame> slowFrames() {
  // Works on a copy and leaves the open window alone, so asking in the middle of a frame does not
  // split its cost in two.
  std::vector<Frame> frames = g_slow;
  CardCounters cost = g_last - g_frameStart;
  if (g_inFrame && cost.us > kSlowFrameUs) frames.push_back({g_frame, cost});
  return frames;
}

std::string text() {
  const HeapMeter::Paused paused;
  std::string out = "card cost (0.3 ms a sector read, 1.5 ms a sector written)\n";
  out += "whole run: " + line(total()) + "\n";
  std::vector<Frame> frames = slowFrames();
  out += "frames over " + std::to_string(kSlowFrameUs / 1000) +
         " ms of card time: " + std::to_string(frames.size()) + "\n";
  for (const Frame& f : frames)
    out += "frame " + std::to_string(f.number) + ": " + line(f.cost) + "\n";
  const std::vector<HeapMeter::Block> blocks = HeapMeter::peakBlocks();
  out += "heap at its peak: " + std::to_string(HeapMeter::peakBytes()) + " bytes in " +
         std::to_string(blocks.size()) + " blocks";
  for (size_t i = 0; i < blocks.size() && i < kHeapBlocksShown; ++i)
    out += (i ? ", " : " (") + std::to_string(blocks[i].charged);
  // Closes the list in one of three ways: cut off after kHeapBlocksShown entries, no bracket at
  // all when there were no blocks, or a plain closing bracket.
  out += blocks.size() > kHeapBlocksShown ? ", ...)\n" : blocks.empty() ? "\n" : ")\n";
  return out;
}

bool write(const std::string& path, std::string* error) { return writeText(path, text(), error); }

bool writeText(const std::string& path, const std::string& text, std::string* error) {
  std::ofstream f(path);
  f << text;
  // Closing flushes the stream, so a write that fails only then still shows in the test below.
  f.close();
  if (!f) {
    *error = "cannot write the cost report " + path;
    return false;
  }
  return true;
}

}  // namespace CostReport
