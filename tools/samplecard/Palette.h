// The program's 16-colour palette (RGB565), which POP icons index.
#pragma once
#include <cstdint>

namespace samplecard {

inline constexpr uint16_t kPalette[16] = {0x18E4, 0x4A8A, 0xA513, 0xFFFF, 0x2173, 0x52BF, 0x0D11, 0x3D9B,
                                          0x8915, 0xF494, 0xA102, 0xFC23, 0xFEE7, 0x7225, 0x53E2, 0x8663};

}  // namespace samplecard
