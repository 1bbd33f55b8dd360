// What the dialogs share besides their drawing: waiting for the kit's next frame and centring a
// text on a column.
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

}  // namespace DialogFrame
