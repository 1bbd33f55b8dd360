// The LCD controller's memory (220 x 176 RGB565) and its direct access: a write window, a
// write position and the pixel-data command 0x22.
#include "platform/Lcd.h"

#include <algorithm>
#include <cstring>

#include "platform/Display.h"
#include "platform/host/HeapMeter.h"
#include "platform/host/HostDevice.h"
#include "platform/kit/ScreenBuffer.h"

namespace {

constexpr int kW = HostDevice::kWidth;
constexpr int kH = HostDevice::kHeight;

uint16_t g_lcd[kW * kH];
bool g_lcdShown = true;
int g_winX1 = 0, g_winX2 = kW - 1, g_winY1 = 0, g_winY2 = kH - 1;
int g_posX = 0, g_posY = 0;
uint16_t g_register = 0;
HostDevice::LcdCallTap g_callTap = nullptr;  // kept across resets
void* g_callTapUser = nullptr;

void tap(HostDevice::LcdCall::Kind kind, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  const HeapMeter::Paused paused;
  if (g_callTap) g_callTap(HostDevice::LcdCall{kind, a, b, c, d}, g_callTapUser);
}

}  // namespace

namespace Pokitto {

void setWindow(uint8_t y1, uint8_t x1, uint8_t y2, uint8_t x2) {
  tap(HostDevice::LcdCall::Window, y1, x1, y2, x2);
  g_winY1 = std::min<int>(y1, kH - 1);
  g_winY2 = std::min<int>(y2, kH - 1);
  g_winX1 = std::min<int>(x1, kW - 1);
  g_winX2 = std::min<int>(x2, kW - 1);
  if (g_winY2 < g_winY1) std::swap(g_winY1, g_winY2);
  if (g_winX2 < g_winX1) std::swap(g_winX1, g_winX2);
  g_posX = g_winX1;
  g_posY = g_winY1;
}

void write_command_16(uint16_t command) {
  tap(HostDevice::LcdCall::Command, command);
  g_register = command;
}

void write_data_16(uint16_t data) {
  tap(HostDevice::LcdCall::Data, data);
  if (g_register != 0x22) return;  // other registers: accepted and ignored
  if (g_posX >= 0 && g_posX < kW && g_posY >= 0 && g_posY < kH) g_lcd[g_posY * kW + g_posX] = data;
  // Advance along the row; past the window's right edge (or the screen's) wrap to the
  // window's left edge on the next row, and past its bottom back to its top.
  ++g_posX;
  if (g_posX > g_winX2 || g_posX >= kW) {
    g_posX = g_winX1;
    ++g_posY;
    if (g_posY > g_winY2 || g_posY >= kH) g_posY = g_winY1;
  }
}

void setDRAMpoint(int16_t x, int16_t y) {
  tap(HostDevice::LcdCall::Point, x, y);
  g_posX = std::clamp<int>(x, 0, kW - 1);
  g_posY = std::clamp<int>(y, 0, kH - 1);
  g_register = 0x22;
}

namespace Display {
void fillLCD(uint16_t color) {
  tap(HostDevice::LcdCall::Fill, color);
  std::fill(g_lcd, g_lcd + kW * kH, color);
}
}  // namespace Display

}  // namespace Pokitto

namespace HostDevice {

void resetLcd() {
  std::memset(g_lcd, 0, sizeof g_lcd);
  g_winX1 = 0;
  g_winX2 = kW - 1;
  g_winY1 = 0;
  g_winY2 = kH - 1;
  g_posX = g_posY = 0;
  g_register = 0;
}

const uint16_t* lcd() { return g_lcd; }

namespace {
LcdHook g_lcdHook = nullptr;
void* g_lcdHookUser = nullptr;
}  // namespace

void setLcdCallTap(LcdCallTap hook, void* user) {
  g_callTap = hook;
  g_callTapUser = user;
}

void setLcdHook(LcdHook hook, void* user) {
  g_lcdHook = hook;
  g_lcdHookUser = user;
}

void lcdPushed() {
  const HeapMeter::Paused paused;
  if (g_lcdHook) g_lcdHook(g_lcdHookUser);
}

void setLcdShown(bool shown) { g_lcdShown = shown; }

void pushToLcd(int x, int y, int w, int h) {
  if (!g_lcdShown) return;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, kW), y1 = std::min(y + h, kH);
  const uint8_t* fb = ScreenBuffer::pixels();
  const uint16_t* pal = ScreenBuffer::palette();
  if (x0 == 0 && x1 == kW) {
    // Whole rows: one buffer byte, two pixels, in a table of palette pairs.
    uint32_t pairs[256];
    for (int i = 0; i < 256; ++i) pairs[i] = pal[i >> 4] | static_cast<uint32_t>(pal[i & 15]) << 16;
    const uint8_t* src = fb + y0 * ScreenBuffer::kRowBytes;
    uint16_t* dst = g_lcd + y0 * kW;
    const int n = (y1 - y0) * ScreenBuffer::kRowBytes;
    for (int i = 0; i < n; ++i) std::memcpy(dst + 2 * i, &pairs[src[i]], 4);
    return;
  }
  for (int yy = y0; yy < y1; ++yy) {
    const uint8_t* src = fb + yy * ScreenBuffer::kRowBytes;
    uint16_t* dst = g_lcd + yy * kW;
    for (int xx = x0; xx < x1; ++xx) {
      const uint8_t b = src[xx >> 1];
      dst[xx] = pal[(xx & 1) ? (b & 0x0F) : (b >> 4)];
    }
  }
}

}  // namespace HostDevice
