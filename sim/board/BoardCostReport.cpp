/*
 * Turns the runner's per-frame cycle counts into a text table of CPU time. During a run,
 * captured() forwards each capture to endScreen(), which closes one Screen record from the frames
 * since the last capture and moves from_ on. After the run, write() formats the stored records
 * through text(). The board is held by reference and read again while the text is built, so it has
 * to outlive the report and still hold its final counts.
 */
#include "sim/board/BoardCostReport.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "sim/core/CostReport.h"

namespace {
constexpr size_t kFunctionsShown = 6;
// Only the steady time is held against this budget: a steady frame of 20.01 ms is marked "over",
// while one of exactly 20 ms is not.
constexpr double kFrameBudgetMs = 20.0;
}  // namespace

void BoardCostReport::captured(const std::string& path, void* user) {
  // Without a slash find_last_of() gives npos, and npos + 1 wraps to 0, so the whole path is kept:
  // "out/menu.png" and "menu.png" both give "menu".
  std::string name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find_last_of('.'));
  static_cast<BoardCostReport*>(user)->endScreen(name);
}

// The rate is the one cpuHz() gives at the call: at 12 MHz, 240000 cycles come to 20 ms.
double BoardCostReport::ms(uint64_t cycles) const {
  return double(cycles) * 1000.0 / board_.cpuHz();
}

std::array<double, CostGroups::kCount> BoardCostReport::split(size_t frame) const {
  const std::vector<BoardRunner::GroupCycles>& at = board_.frameGroups();
  std::array<double, CostGroups::kCount> out{};
  // The group counts are running totals, so a frame's share is the difference of two neighbours;
  // entry frame + 1 has to exist.
  for (int g = 0; g < CostGroups::kCount; ++g) out[g] = ms(at[frame + 1][g] - at[frame][g]);
  return out;
}

void BoardCostReport::endScreen(const std::string& name) {
  // The capture runs at the start of frame n - 1 (its buttons just sampled): the whole frames
  // of the screen are from_ .. n - 2.
  const std::vector<uint64_t>& starts = board_.frameStarts();
  const size_t n = starts.size();
  Screen s;
  s.name = name;
  // With from_ 0 and five starts this visits frames 0 to 3; frame 4 has no end yet and opens the
  // next screen. If no whole frame lies between two captures, the times stay 0.
  for (size_t k = from_; k + 1 < n; ++k) {
    const double t = ms(starts[k + 1] - starts[k]);
    // The strict comparison keeps the earliest of equally slow frames.
    if (t > s.slowestMs) {
      s.slowestMs = t;
      s.slowestSplit = split(k);
    }
    // Overwritten on each pass, so the last whole frame is what remains.
    s.steadyMs = t;
    s.steadySplit = split(k);
    ++s.frames;
  }
  s.costs = board_.costsByFunction();
  // Cutting the tail keeps the costliest functions only if the list arrives sorted with the
  // costliest first.
  if (s.costs.size() > kFunctionsShown) s.costs.resize(kFunctionsShown);
  // The mark comes after the costs are read, since it separates this screen's cycles from the next
  // one's.
  board_.markCosts();
  screens_.push_back(s);
  from_ = n > 0 ? n - 1 : 0;
}

std::string BoardCostReport::text() const {
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "CPU time per frame at %.0f MHz (a frame has %.0f ms)\n",
                board_.cpuHz() / 1e6, kFrameBudgetMs);
  out += line;
  std::snprintf(line, sizeof line, "%-28s %7s %10s %11s\n", "screen", "frames", "steady ms",
                "slowest ms");
  out += line;
  for (const Screen& s : screens_) {
    std::snprintf(line, sizeof line, "%-28s %7llu %10.2f %11.2f%s\n", s.name.c_str(),
                  static_cast<unsigned long long>(s.frames), s.steadyMs, s.slowestMs,
                  s.steadyMs > kFrameBudgetMs ? "  over" : "");
    out += line;
  }
  out +=
      "\nwhere a frame's time goes, ms: drawing (the application), push (the LCD driver),\n"
      "card (the SD driver), sound (its interrupt, entry and return included), idle\n";
  std::snprintf(line, sizeof line, "%-28s %-8s %7s", "screen", "frame", "total");
  out += line;
  for (int g = 0; g < CostGroups::kCount; ++g) {
    std::snprintf(line, sizeof line, " %8s", CostGroups::name(static_cast<CostGroups::Group>(g)));
    out += line;
  }
  out += "\n";
  for (const Screen& s : screens_) {
    // Both names decay to const char*, which gives the two tuples one type, as the braced list
    // requires.
    for (const auto& [kind, total, parts] : {std::tuple{"steady", s.steadyMs, s.steadySplit},
                                             std::tuple{"slowest", s.slowestMs, s.slowestSplit}}) {
      std::snprintf(line, sizeof line, "%-28s %-8s %7.2f", s.name.c_str(), kind, total);
      out += line;
      for (double part : parts) {
        std::snprintf(line, sizeof line, " %8.2f", part);
        out += line;
      }
      out += "\n";
    }
  }
  for (const Screen& s : screens_) {
    out += "\n" + s.name + ": cycles per function\n";
    for (const auto& [function, cycles] : s.costs) {
      std::snprintf(line, sizeof line, "  %12llu  %s\n", static_cast<unsigned long long>(cycles),
                    function.c_str());
      out += line;
    }
  }
  // The frame count is the number of frame starts, so it includes the frame still under way when
  // the run ended.
  std::snprintf(line, sizeof line, "\nwhole run: %llu frames, %.1f ms of CPU time:",
                static_cast<unsigned long long>(board_.frameStarts().size()), ms(board_.cycles()));
  out += line;
  for (int g = 0; g < CostGroups::kCount; ++g) {
    std::snprintf(line, sizeof line, "%s %s %.1f", g ? "," : "",
                  CostGroups::name(static_cast<CostGroups::Group>(g)), ms(board_.groupCycles()[g]));
    out += line;
  }
  out += "\n";
  return out;
}

bool BoardCostReport::write(const std::string& path, std::string* error) const {
  return CostReport::writeText(path, text(), error);
}
