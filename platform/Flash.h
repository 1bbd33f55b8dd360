// The 256 KB program flash and the start of another program image.
#pragma once
#include <cstdint>

constexpr uint32_t kFlashSize = 0x40000;
constexpr uint32_t kFlashPageSize = 256;
// The loader's area: the last 32 KB sector of flash, above everything of this program.
constexpr uint32_t kLoaderAreaStart = 0x38000;

// Programs one 256-byte page at a page-aligned address. A page that begins a sector erases
// that sector first (4 KB sectors below 0x18000, 32 KB sectors above); the page at 0x39000
// first erases 0x38000..0x3FFFF page by page. 0 = success.
int CopyPageToFlash(uint32_t address, const uint8_t* data);

// Hands the chip to the program image at address: vector table there, stack pointer from its
// first word, jump to its second. Never returns.
[[noreturn]] void start_application(uint32_t address);
