// The display controller on the device's bus: the screen push and the direct access.
#include "platform/Lcd.h"

#include "platform/Display.h"
#include "platform/device/DeviceKit.h"
#include "platform/device/LcdDriver.h"
#include "platform/device/Mmio.h"

namespace {
Mmio g_bus;
LcdDriver<Mmio> g_lcd(g_bus);
}  // namespace

namespace DeviceKit {
void lcdBegin() { g_lcd.begin(); }
void lcdPush(const uint8_t* buffer, const uint16_t* palette, int x, int y, int w, int h) {
  g_lcd.push(buffer, palette, x, y, w, h);
}
}  // namespace DeviceKit

namespace Pokitto {

void setWindow(uint8_t y1, uint8_t x1, uint8_t y2, uint8_t x2) { g_lcd.setWindow(y1, x1, y2, x2); }
void write_command_16(uint16_t command) { g_lcd.command(command); }
void write_data_16(uint16_t data) { g_lcd.data(data); }
void setDRAMpoint(int16_t x, int16_t y) { g_lcd.setPoint(x, y); }

namespace Display {
void fillLCD(uint16_t color) { g_lcd.fill(color); }
}  // namespace Display

}  // namespace Pokitto
