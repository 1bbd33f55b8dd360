// The screen's division, shared by every screen: the status bar (app/StatusBar.h) holds the
// top rows, and the open screen paints from screenTop down to the bottom.
#pragma once
#include <cstdint>

#include "platform/Display.h"

namespace Layout {

constexpr int16_t statusBarHeight = 9;
constexpr int16_t screenTop = 10;
constexpr int16_t screenHeight = Pokitto::Display::height - screenTop;

}  // namespace Layout
