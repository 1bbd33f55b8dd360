#include "sim/board/ThumbCycles.h"

#include <bit>

#include "platform/LittleEndian.h"

namespace {

constexpr uint32_t kFlashEnd = 0x40000;

// Cycles of one 16-bit instruction; literal: a load from the literal pool.
uint32_t narrow(uint16_t op, bool* literal) {
  const auto registers = [op](uint32_t extra) {
    return static_cast<uint32_t>(std::popcount(static_cast<unsigned>(op & 0xFF))) + extra;
  };
  if ((op & 0xFC00) == 0x4400) {            // hi-register ADD / CMP / MOV, BX, BLX
    if ((op & 0xFF00) == 0x4700) return 2;  // BX, BLX
    if ((op & 0x0087) == 0x0087 && (op & 0x0300) != 0x0100) return 2;  // writes PC
    return 1;
  }
  if ((op & 0xF800) == 0x4800) {  // LDR Rt, [PC, #imm]
    *literal = true;
    return 2;
  }
  if ((op & 0xF000) == 0x5000 || (op & 0xE000) == 0x6000 || (op & 0xE000) == 0x8000) return 2;
  if ((op & 0xFE00) == 0xB400) return 1 + registers(op & 0x100 ? 1 : 0);                 // PUSH
  if ((op & 0xFE00) == 0xBC00) return op & 0x100 ? 3 + registers(1) : 1 + registers(0);  // POP
  if ((op & 0xF000) == 0xC000) return 1 + registers(0);                                  // LDM, STM
  if ((op & 0xFF00) == 0xDF00) return 15;                                                // SVC
  if ((op & 0xF000) == 0xD000 || (op & 0xF800) == 0xE000) return 2;  // branches, taken
  return 1;
}

uint32_t wide(uint16_t first, uint16_t second) {
  if ((first & 0xF800) == 0xF000 && (second & 0xD000) == 0xD000) return 3;  // BL
  if (first == 0xF3BF) return 3;                                            // DMB, DSB, ISB
  return 4;                                                                 // MSR, MRS
}

}  // namespace

namespace ThumbCycles {

uint32_t block(const uint8_t* code, uint32_t size, uint32_t address, int waitStates) {
  uint32_t cycles = 0;
  uint32_t literals = 0;
  for (uint32_t at = 0; at + 2 <= size;) {
    const uint16_t op = LittleEndian::read16(code + at);
    if ((op & 0xE000) == 0xE000 && (op & 0x1800) != 0 && at + 4 <= size) {
      cycles += wide(op, LittleEndian::read16(code + at + 2));
      at += 4;
      continue;
    }
    bool literal = false;
    cycles += narrow(op, &literal);
    literals += literal ? 1 : 0;
    at += 2;
  }
  if (address < kFlashEnd && waitStates > 0)
    cycles += static_cast<uint32_t>(waitStates) * ((size + 3) / 4 + literals);
  return cycles;
}

}  // namespace ThumbCycles
