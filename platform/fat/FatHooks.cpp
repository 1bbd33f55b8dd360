/*
 * Keeps the two hooks in plain globals without locking; now() and spend() test for null on each
 * call, so neither needs setup.
 */
#include "platform/fat/FatHooks.h"

namespace FatHooks {
namespace {
ClockFn clockFn = nullptr;
CostFn costFn = nullptr;
}  // namespace

void setClock(ClockFn fn) { clockFn = fn; }
ClockFn clock() { return clockFn; }
void setCostSink(CostFn fn) { costFn = fn; }
CostFn costSink() { return costFn; }

std::time_t now() { return clockFn ? clockFn() : 0; }

void spend(uint64_t us) {
  if (costFn) costFn(us);
}

}  // namespace FatHooks
