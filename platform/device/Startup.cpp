// The vector table (with the boot ROM's checksum word, written into the linked image by
// tools/firmware/checksum.py) and the reset handler: the stack moved below the RAM the boot
// ROM uses, clocks to 48 MHz, .data copied, .bss and the screen buffer cleared, static
// constructors, then main.
#include <cstddef>
#include <cstdint>

#include "platform/device/DeviceKit.h"

extern "C" {
extern uint32_t __data_load[], __data_start[], __data_end[];
extern uint32_t __bss_start[], __bss_end[], __screen_start[], __screen_end[];
extern uint32_t __stack_top[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();

int main();
void Reset_Handler();
[[noreturn]] void resetStart();
void HardFault_Handler();
void CT32B0_IRQHandler();
void CT32B1_IRQHandler();
void Unused_Handler();
}

namespace {

using Handler = void (*)();

struct VectorTable {
  uint32_t* stack;
  Handler core[15];  // exceptions 1..15
  Handler irq[32];   // interrupts 0..31 (exceptions 16..47)
};

constexpr int kChecksumIndex = 7;  // word 7 of the table: minus the sum of words 0..6

}  // namespace

__attribute__((section(".isr_vector"), used)) const VectorTable kVectors = {
    __stack_top,
    {
        Reset_Handler,      // 1 reset
        Unused_Handler,     // 2 NMI
        HardFault_Handler,  // 3 hard fault
        nullptr, nullptr, nullptr,
        nullptr,  // 7: the checksum, written after linking
        nullptr, nullptr, nullptr,
        Unused_Handler,  // 11 SVCall
        nullptr, nullptr,
        Unused_Handler,  // 14 PendSV
        Unused_Handler,  // 15 SysTick
    },
    {
        Unused_Handler,    Unused_Handler, Unused_Handler, Unused_Handler,  // PINT0-3
        Unused_Handler,    Unused_Handler, Unused_Handler, Unused_Handler,  // PINT4-7
        Unused_Handler,    Unused_Handler, Unused_Handler, Unused_Handler, Unused_Handler,
        Unused_Handler,    Unused_Handler, Unused_Handler, Unused_Handler, Unused_Handler,
        CT32B0_IRQHandler,  // 18 CT32B0: the sound samples
        CT32B1_IRQHandler,  // 19 CT32B1: the end of a wait
        Unused_Handler,    Unused_Handler, Unused_Handler, Unused_Handler, Unused_Handler,
        Unused_Handler,    Unused_Handler, Unused_Handler, Unused_Handler, Unused_Handler,
        Unused_Handler,    Unused_Handler,
    },
};
static_assert(sizeof(VectorTable) == 48 * 4, "16 core vectors and 32 interrupts");
static_assert(offsetof(VectorTable, core) + (kChecksumIndex - 1) * 4 == kChecksumIndex * 4);

// The first word of the table (the top of RAM) marks a program image; the boot ROM's calls
// use the top 32 bytes, so the stack starts below them.
extern "C" __attribute__((naked)) void Reset_Handler() {
  asm volatile(
      "ldr r0, =__stack_start\n"
      "mov sp, r0\n"
      "ldr r0, =resetStart\n"
      "bx r0\n");
}

extern "C" void resetStart() {
  DeviceKit::clocksTo48MHz();
  for (uint32_t *src = __data_load, *dst = __data_start; dst < __data_end;) *dst++ = *src++;
  for (uint32_t* p = __bss_start; p < __bss_end;) *p++ = 0;
  for (uint32_t* p = __screen_start; p < __screen_end;) *p++ = 0;
  for (void (**ctor)() = __init_array_start; ctor < __init_array_end; ++ctor) (*ctor)();
  main();
  DeviceKit::fault("main returned", 0);
}

extern "C" void Unused_Handler() { DeviceKit::fault("unexpected interrupt", 0); }
