// The application object: start-up, the frame loop, the main menu, and the one screen that is
// open at a time.
//
// Screen protocol (every screen and sub-screen): `bool update()` runs once per frame while the
// screen is open, reads the keys, may run modal dialogs, and returns false to leave;
// `void draw()` runs right after an update() that returned true and paints from row 10 down.
// The owner creates the screen with new when the user enters it and deletes it in the frame in
// which update() returns false.
#pragma once
#include <cstdint>

#include "app/StatusBar.h"

class SDBrowse;
class EEPROMManager;
class Settings;
class About;
class Help;

class Quernfold {
 public:
  // Main-menu items, also the state minus one while their screen is open.
  enum Item : uint32_t { SD_CARD = 0, EEPROM = 1, SETTINGS = 2, HELP = 3, ABOUT = 4 };
  static constexpr uint32_t kItemCount = 5;
  static constexpr uint32_t kMainMenu = 0;
  // Frames after start-up during which the keys are ignored and the splash stays.
  static constexpr uint32_t kSplashFrames = 10;

  // Starts the device, shows the splash, mounts the card and makes the working folders.
  void init();
  // The frame loop; never returns.
  [[noreturn]] void run();
  // Back to the state the start-up gives the object (main menu, first item, no screen, a
  // status bar that has seen no clock yet), deleting the open screen a run left behind.
  void reset();

 private:
  // One new frame of the loop after the splash: status bar, then the main menu or the open
  // screen.
  void frame();
  // Creates the screen of the highlighted item; false when that item has no screen yet.
  bool enter();
  // One frame of the open screen: update(), then draw(); when update() says to leave, the
  // screen is deleted and the main menu is back.
  template <typename Screen>
  void runScreen(Screen*& screen);
  void updateMenu();
  void drawMenu();
  void makeWorkingFolders();

  StatusBar statusBar;
  SDBrowse* sdBrowse = nullptr;
  EEPROMManager* eepromManager = nullptr;
  Settings* settings = nullptr;
  About* about = nullptr;
  Help* help = nullptr;
  uint32_t state = kMainMenu;
  uint32_t selected = SD_CARD;
};

extern Quernfold quernfold;

// The program: starts the application and runs its frame loop (never returns). Each target's
// main() calls it.
int quernfold_entry();

// The program's state in static storage as the start-up leaves it for main(): the application
// object and the POP reader as they are initialised, what a run before left open released.
// On the console the start-up code sets every static before main(); the simulator calls this
// whenever it powers a device on (SimHarness), so that each run starts as the first one in a
// process does.
void quernfold_reset();
