// The program's entry point. On the host the simulator calls quernfold_entry() from its own
// main, after it has set up the simulated device.
#include "app/Quernfold.h"

#ifdef QUERNFOLD_HOST
int quernfold_entry() {
  quernfold.init();
  quernfold.run();
}
#else
int main() {
  quernfold.init();
  quernfold.run();
}
#endif
