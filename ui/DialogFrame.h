// What the dialogs share: waiting for the kit's next frame, centring a text on a column, and
// the key hints along the bottom of the frame.
#pragma once
#include <cstddef>
#include <cstdint>

namespace DialogFrame {

// Runs the kit's frame update (pushing the buffer, reading the keys, feeding the sound) until a
// new frame begins.
void waitForFrame();

// The x at which a text of `length` characters of `advance` pixels each is centred on
// `centre`, kept inside the kit's cursor range for very long texts.
int16_t centredX(int centre, size_t length, int advance);

// A key hint on the frame: a rounded button (x, 115, w, 15, radius 3) filled in `fill`, its
// label in white at (labelX, 119).
void drawButton(uint8_t fill, int16_t x, int16_t w, const char* label, int16_t labelX);

}  // namespace DialogFrame
