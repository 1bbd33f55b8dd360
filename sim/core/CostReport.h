// What a run cost the card: sectors read and written (the FAT and folder sectors among them)
// and the modelled card time, for the whole run and for every frame whose card time passed
// kSlowFrameUs; and the most the program held on the heap in it, with the largest blocks it
// held then (HeapMeter.h). quernfold-sim --cost-report FILE writes it when the run ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fat/BlockDevice.h"

namespace CostReport {

constexpr uint64_t kSlowFrameUs = 20000;
// The largest blocks the heap held at its peak that the report lists.
constexpr size_t kHeapBlocksShown = 8;

struct Frame {
  uint64_t number;  // frames of input consumed when its transfers ran
  CardCounters cost;
};

// Starts counting from here: the card slot's transfers are tallied per frame (device time
// still passes on the virtual clock), and the heap's blocks at each new peak are recorded.
void start();
// The whole run so far, and the frames over kSlowFrameUs (the current one included).
CardCounters total();
std::vector<Frame> slowFrames();
// The report as text; false with a message when the file cannot be written.
std::string text();
bool write(const std::string& path, std::string* error);
// A report's text into the file at path (the board runner's report too); false with a message.
bool writeText(const std::string& path, const std::string& text, std::string* error);

}  // namespace CostReport
