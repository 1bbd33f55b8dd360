// Every register of the blocks the firmware may use, as the chip family's register table
// lists them by offset (SYSCON, IOCON, GPIO, PINT, the 32-bit timers, USART0, SSP0, the RTC,
// the ADC, the flash controller, SysTick, the NVIC and the SCB). An address the table does
// not list is reserved: the board runner stops on any access to one.
#pragma once
#include <cstdint>
#include <string>

namespace RegisterTable {

struct Register {
  bool listed = false;
  bool readOnly = false;
  std::string name;  // "SYSCON.SYSPLLSTAT"
};

Register find(uint32_t address);

}  // namespace RegisterTable
