/*
 * Sorts a demangled function name into a cost group by comparing its start with a fixed list of
 * prefixes. The first match wins, and a name that matches none counts as drawing.
 */
#include "sim/board/CostGroups.h"

#include <iterator>
#include <string_view>

namespace {

struct Pattern {
  std::string_view prefix;  // the start of a demangled function name
  CostGroups::Group group;
};

constexpr Pattern kPatterns[] = {
    {"LcdDriver<", CostGroups::Push},
    {"DeviceKit::lcd", CostGroups::Push},
    {"SdCard<", CostGroups::Card},
    {"SdBlockDevice<", CostGroups::Card},
    {"CT32B0_IRQHandler", CostGroups::Sound},
    {"CT32B1_IRQHandler", CostGroups::Idle},  // the frame tick's wake-up
    {"DeviceKit::sleepWithin", CostGroups::Idle},
};

// Indexed by the Group value, so the order must follow the enum's.
constexpr const char* kNames[CostGroups::kCount] = {"drawing", "push", "card", "sound", "idle"};

}  // namespace

CostGroups::Group CostGroups::ofFunction(const std::string& name) {
  for (const Pattern& p : kPatterns) {
    if (std::string_view(name).substr(0, p.prefix.size()) == p.prefix) return p.group;
  }
  return Drawing;
}

const char* CostGroups::name(Group group) { return kNames[group]; }
