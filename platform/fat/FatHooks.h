// What the card layer needs from the rest of the simulator: the real-time clock for time
// stamps and the virtual clock that sector transfers advance. Both are function pointers so
// that the layer builds and runs alone; the simulator sets them at start, and when nobody
// does, the kit's own functions are used if they are linked in.
#pragma once
#include <cstdint>
#include <ctime>

namespace FatHooks {

using ClockFn = std::time_t (*)();
using CostFn = void (*)(uint64_t us);

// Seconds since 1970 for new time stamps. Null restores the default (the kit's RTC when it
// is linked, else 0, which packs as 1980-01-01 00:00:00).
void setClock(ClockFn fn);
// Receives the device time that each sector transfer takes. Null restores the default (the
// kit's virtual clock when it is linked, else nothing).
void setCostSink(CostFn fn);

std::time_t now();
void spend(uint64_t us);

}  // namespace FatHooks
