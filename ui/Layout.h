// The screen's division, shared by every screen: the status bar (app/StatusBar.h) holds the
// top rows, and the open screen paints from screenTop down to the bottom.
#pragma once
#include <cstdint>

#include "platform/Display.h"

namespace Layout {

constexpr int16_t kStatusBarHeight = 9;
constexpr int16_t kScreenTop = 10;
constexpr int16_t kScreenHeight = Pokitto::Display::height - kScreenTop;

}  // namespace Layout
