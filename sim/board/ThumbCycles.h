// The Cortex-M0+'s cycle counts for a straight run of Thumb code (one block the engine
// translates), from the core's published timings at zero wait states: data processing 1,
// loads and stores 2, PUSH/LDM/STM 1 + N, POP 1 + N (3 + N with PC), branches 2 (the block's
// last branch is counted as taken), BL 3, BX/BLX 2, DMB/DSB/ISB 3, MSR/MRS 4. Each flash wait
// state adds a cycle to every 32-bit fetch from flash and to every literal load.
#pragma once
#include <cstdint>

namespace ThumbCycles {

// The cycles of the instructions in code[0, size), fetched from address.
uint32_t block(const uint8_t* code, uint32_t size, uint32_t address, int waitStates);

}  // namespace ThumbCycles
