// The application's 16-colour palette (RGB565, red in the top bits), loaded into the kit once
// at start-up. Colours everywhere else are indices into this table.
#pragma once
#include <cstdint>

extern const uint16_t popPalette[16];
