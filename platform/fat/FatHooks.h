// What the card layer needs from the rest of the simulator: the real-time clock for time
// stamps and the virtual clock that sector transfers advance. Both are function pointers so
// that the layer builds and runs alone (the card tool, the card tests); the simulated kit
// sets them to its RTC and its virtual clock whenever the device is reset.
#pragma once
#include <cstdint>
#include <ctime>

namespace FatHooks {

using ClockFn = std::time_t (*)();
using CostFn = void (*)(uint64_t us);

// Seconds since 1970 for new time stamps. Null restores the layer's default: 0, which packs
// as 1980-01-01 00:00:00.
void setClock(ClockFn fn);
// The clock set now (null: the default), to put back after a while on another one.
ClockFn clock();
// Receives the device time that each sector transfer takes. Null restores the layer's
// default: the time goes nowhere.
void setCostSink(CostFn fn);
// The sink set now (null: the default), to put back after transfers that cost nothing.
CostFn costSink();

std::time_t now();
void spend(uint64_t us);

}  // namespace FatHooks
