// What the dialogs share: waiting for the kit's next frame and for A or B, the white frame
// with its coloured outline and rule, the key-hint buttons, and centring a text on a column.
#pragma once
#include <cstddef>
#include <cstdint>

namespace DialogFrame {

// The frame: a white rounded box across the screen, outlined in a colour, with a rule under
// its head.
constexpr int16_t kFrameX = 10;
constexpr int16_t kFrameWidth = 200;
constexpr int16_t kFrameRadius = 5;
constexpr int16_t kRuleX = 15;
constexpr int16_t kRuleWidth = 190;
// The first column right of the texts inside the frame: one pixel clear of the outline.
constexpr int16_t kTextRight = kFrameX + kFrameWidth - 2;
// The key-hint buttons: rounded boxes 15 pixels high, the label 4 pixels below their top.
constexpr int16_t kButtonHeight = 15;
constexpr int16_t kButtonRadius = 3;
constexpr int16_t kButtonLabelDown = 4;

// Runs the kit's frame update (pushing the buffer, reading the keys, feeding the sound) until a
// new frame begins.
void waitForFrame();

// Waits for new frames until A or B is pressed in one; true for A (tested first).
bool waitForAorB();

// Polls the keys without the frame update, so that a picture written straight to the LCD
// stays there, until A or B is pressed; true for A (tested first).
bool pollAorB();

// The frame from row `top`, `height` rows high, outlined in `outline`, with its rule at row
// `ruleY` in the same colour. The drawing colour stays `outline`.
void frame(int16_t top, int16_t height, uint8_t outline, int16_t ruleY);

// A key-hint button: filled in `fill` at (x, y), `width` wide, with its label in white from
// column `labelX`.
void button(uint8_t fill, int16_t x, int16_t y, int16_t width, int16_t labelX, const char* label);

// The x at which a text of `length` characters of `advance` pixels each is centred on
// `centre`, kept inside the kit's cursor range for very long texts.
int16_t centredX(int centre, size_t length, int advance);

}  // namespace DialogFrame
