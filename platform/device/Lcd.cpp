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

// The loop of LcdDriver::pushWords, each path in as few cycles as the bus allows: a word of eight
// equal pixels 51 cycles (one bus word and sixteen stores to WR's toggle), the same word again
// 39, any other word 79 (four pairs looked up, eight bus words written and strobed). The data
// port's mask (set by begin) keeps a pair's other half off the pins.
// The arguments arrive as the calling convention has them: at in r0, end in r1, pairs in r2.
__attribute__((naked)) void lcdPushWords(const uint32_t*, const uint32_t*, const uint32_t*) {
  asm volatile(
      ".syntax unified\n"
      "  push {r4, r5, r6, r7, lr}\n"
      "  mov r4, r8\n"
      "  push {r4}\n"
      "  mov r8, r1\n"    // r8: the end
      "  mov r1, r2\n"    // r1: the pairs
      "  ldr r2, =%c0\n"  // r2: the data pins
      "  ldr r3, =%c1\n"  // r3, r4: WR toggled
      "  ldr r4, =%c2\n"
      "  movs r7, #16\n"
      "  ldm r0!, {r5}\n"  // r5: the word
      "1:\n"
      "  lsls r6, r5, #4\n"  // eight equal pixels?
      "  eors r6, r5\n"
      "  lsrs r6, r6, #4\n"
      "  bne 3f\n"
      "2:\n"
      "  lsls r6, r5, #24\n"  // their bus word
      "  lsrs r6, r6, #22\n"
      "  ldr r6, [r1, r6]\n"
      "  str r6, [r2]\n"
      "4:\n"
      "  str r4, [r3]\n"  // eight strobes
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  cmp r0, r8\n"  // the same word again: strobes only
      "  beq 9f\n"
      "  ldm r0!, {r6}\n"
      "  cmp r6, r5\n"
      "  beq 4b\n"
      "  mov r5, r6\n"
      "  b 1b\n"
      "3:\n"
      "  lsls r6, r5, #24\n"  // byte 0, then its right pixel rotated in
      "  lsrs r6, r6, #22\n"
      "  ldr r6, [r1, r6]\n"
      "  str r6, [r2]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  rors r6, r7\n"
      "  str r6, [r2]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  lsls r6, r5, #16\n"  // byte 1
      "  lsrs r6, r6, #24\n"
      "  lsls r6, r6, #2\n"
      "  ldr r6, [r1, r6]\n"
      "  str r6, [r2]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  rors r6, r7\n"
      "  str r6, [r2]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  lsls r6, r5, #8\n"  // byte 2
      "  lsrs r6, r6, #24\n"
      "  lsls r6, r6, #2\n"
      "  ldr r6, [r1, r6]\n"
      "  str r6, [r2]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  rors r6, r7\n"
      "  str r6, [r2]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  lsrs r6, r5, #24\n"  // byte 3
      "  lsls r6, r6, #2\n"
      "  ldr r6, [r1, r6]\n"
      "  str r6, [r2]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  rors r6, r7\n"
      "  str r6, [r2]\n"
      "  str r4, [r3]\n"
      "  str r4, [r3]\n"
      "  cmp r0, r8\n"  // the next word, checked here
      "  beq 9f\n"
      "  ldm r0!, {r5}\n"
      "  lsls r6, r5, #4\n"
      "  eors r6, r5\n"
      "  lsrs r6, r6, #4\n"
      "  bne 3b\n"
      "  b 2b\n"
      "9:\n"
      "  pop {r4}\n"
      "  mov r8, r4\n"
      "  pop {r4, r5, r6, r7, pc}\n"
      "  .ltorg\n"
      :
      : "i"(Chip::gpioMpin(Board::kLcdDataPort)), "i"(Chip::gpioNot(Board::kLcdWr.port)),
        "i"(Board::kLcdWr.mask()));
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
