// The program's entry point, called by each target's own main(): the device's
// (platform/device/main.cpp) and the simulator's front ends (sim/), which set up the
// simulated device first.
#include "app/Quernfold.h"

#include "browser/Pop.h"

int quernfold_entry() {
  quernfold.init();
  quernfold.run();
}

void quernfold_reset() {
  quernfold.reset();
  Pop::reset();
}
