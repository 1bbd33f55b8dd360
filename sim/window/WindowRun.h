// The window front end's run: the program on the simulated device in a window (see
// SdlWindow.h for the keys), from the simulator's command line (SimOptions.h). A --script runs
// in the window as it would headless, its captures included, and the run ends with the script.
// Its files are chosen as for every run (SimOptions::chooseFiles): without --card, --card-dir
// or --no-card the built-in sample card (build/sample/) and its EEPROM and flash images.
//
// Returns the exit code: those of quernfold-sim (0 the run ended or the window was closed, 2 a
// bad option, script line or state file, 3 the program started another image, 4 a device fault
// or the frame limit), or kNoDisplay when no display can be opened (nothing has run then).
#pragma once

constexpr int kNoDisplay = 5;

int quernfold_window_run(int argc, char** argv);

// What the captures of a key script write (png, lcd, fb), for each front end's --help.
const char* quernfold_capture_help();
