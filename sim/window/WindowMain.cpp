// quernfold-window: the simulator in a window (WindowRun.h).
#include "WindowRun.h"

int main(int argc, char** argv) { return quernfold_window_run(argc, argv); }
