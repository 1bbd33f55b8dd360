// What the board's frames cost the CPU: for each screen a script captures (the frames from
// the capture before to this one), the steady frame (the last whole frame before the
// capture) and the slowest, in ms at the core's clock, each split into drawing, the push, the
// card, the sound interrupt and idle (CostGroups.h), with the functions the screen's frames
// spent their cycles in; then the whole run's time.
// quernfold-board --cost-report FILE writes it when the run ends.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/board/BoardRunner.h"

class BoardCostReport {
 public:
  explicit BoardCostReport(BoardRunner& board) : board_(board) {}

  // The key script's capture hook: a screen ends at each capture.
  static void captured(const std::string& path, void* user);

  struct Screen {
    std::string name;
    uint64_t frames = 0;
    double steadyMs = 0, slowestMs = 0;
    // Milliseconds of each group in the steady and in the slowest frame.
    std::array<double, CostGroups::kCount> steadySplit{}, slowestSplit{};
    std::vector<std::pair<std::string, uint64_t>> costs;  // the costliest functions
  };
  const std::vector<Screen>& screens() const { return screens_; }
  std::string text() const;
  bool write(const std::string& path, std::string* error) const;

 private:
  void endScreen(const std::string& name);
  double ms(uint64_t cycles) const;
  std::array<double, CostGroups::kCount> split(size_t frame) const;

  BoardRunner& board_;
  std::vector<Screen> screens_;
  size_t from_ = 0;  // the first frame of the screen under way
};
