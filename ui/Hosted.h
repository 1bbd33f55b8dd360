// A screen that another one hosts (the application hosts the open screen; the browser, the
// EEPROM manager and the settings menu host one sub-screen each): the owner forwards update()
// and draw() to it while it is open, and deletes it in the frame in which update() says to
// leave.
#pragma once

namespace Hosted {

// Runs the screen's update(); when that returns false, deletes the screen and clears the
// pointer. False then: the owner takes the keys and the screen area again.
template <typename Screen>
bool update(Screen*& screen) {
  if (screen->update()) return true;
  delete screen;
  screen = nullptr;
  return false;
}

}  // namespace Hosted
