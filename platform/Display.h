// The 4-bit screen buffer (palette indices), its drawing primitives and the text output.
// Everything clips pixel by pixel at the screen edges; pixels in the invisible colour are
// skipped for pixels, bitmaps and the text background.
#pragma once
#include <cstdint>

namespace Pokitto {
namespace Display {

// NOLINTBEGIN(readability-identifier-naming): the kit's names
constexpr int16_t width = 220;
constexpr int16_t height = 176;
// NOLINTEND(readability-identifier-naming)

// True: the buffer is kept after a push to the LCD. False: it is cleared to colour 0.
extern bool persistence;
// 1 or 2; 2 doubles every glyph pixel and the advance.
extern uint8_t fontSize;

void setColor(uint8_t color);
void setColor(uint8_t color, uint8_t background);
void setInvisibleColor(uint16_t color);  // 255 (or anything above 15): nothing is invisible
void setFont(const unsigned char* font);
void setCursor(int16_t x, int16_t y);
int16_t getCursorX();
int16_t getCursorY();

// Text: a NUL-terminated string; a number in base 10; with base 0 a single character code.
void print(const char* text);
void print(char c);
void print(long number, int base = 10);
void print(unsigned long number, int base = 10);
void print(int number, int base = 10);
void print(unsigned int number, int base = 10);
void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void fillScreen(uint8_t color);
void fillRect(int16_t x, int16_t y, int16_t w, int16_t h);
void drawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void drawFastHLine(int16_t x, int16_t y, int16_t w);
void drawFastVLine(int16_t x, int16_t y, int16_t h);
void drawRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r);
void fillRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r);
void fillTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawPixel(int16_t x, int16_t y);
void drawPixel(int16_t x, int16_t y, uint8_t color);
uint8_t getPixel(int16_t x, int16_t y);
// width, height, then two pixels per byte, left pixel in the high nibble.
void drawBitmap(int16_t x, int16_t y, const uint8_t* bitmap);

// Copies 16 RGB565 entries into the palette used when the buffer is pushed.
void load565Palette(const uint16_t* palette);

// Pushes the buffer to the LCD now, through the palette.
void update(bool useDirectMode = false, uint8_t updRectX = 0, uint8_t updRectY = 0,
            uint8_t updRectW = 220, uint8_t updRectH = 176);

// Fills the whole LCD memory with one RGB565 colour, past the buffer.
void fillLCD(uint16_t color);

}  // namespace Display
}  // namespace Pokitto
