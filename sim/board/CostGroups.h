// Where a frame's cycles go, in the groups the cost report splits a frame into: drawing (the
// application's work, everything not named below), the push (the LCD driver), the card's
// transfers (the SD driver on SSP0), the sound interrupt and idle (asleep or waiting for the
// frame's tick). A function belongs to a group by its demangled name; an interrupt handler's
// name gives the group of all its time, its callees and its exception entry and return
// included. This table is the one place that says which functions are which.
#pragma once
#include <cstdint>
#include <string>

class CostGroups {
 public:
  enum Group : uint8_t { Drawing, Push, Card, Sound, Idle };
  static constexpr int kCount = 5;

  static Group ofFunction(const std::string& name);
  static const char* name(Group group);
};
