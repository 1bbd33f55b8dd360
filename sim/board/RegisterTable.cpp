/*
 * Builds a map from absolute register address to name and read-only flag, and answers find from
 * it. Each block's function adds its own registers, mostly as the block's base plus an offset, and
 * table runs them all once on first use. Offsets left out of the lists stay out of the map, so a
 * lookup there returns a Register with listed false.
 */
#include "sim/board/RegisterTable.h"

#include <map>

#include "platform/device/Chip.h"

namespace {

struct Entry {
  std::string name;
  bool readOnly;
};
using Table = std::map<uint32_t, Entry>;

constexpr uint32_t kFlashCtrl = 0x4003C000;
constexpr uint32_t kPint = 0xA0004000;

void add(Table& t, uint32_t base, const char* block, uint32_t offset, const std::string& name,
         bool readOnly = false) {
  // The key is the absolute address. Adding an address twice keeps the later entry without notice,
  // so a mistyped offset can hide another register.
  t[base + offset] = {std::string(block) + "." + name, readOnly};
}

// Adds count registers four bytes apart, named by the stem and a number that starts at firstIndex.
// First 0xFC, stem PIO2_ and firstIndex 2 give PIO2_2 at 0xFC, PIO2_3 at 0x100 and so on.
void addRun(Table& t, uint32_t base, const char* block, uint32_t first, int count,
            const std::string& stem, bool readOnly = false, int firstIndex = 0) {
  for (int i = 0; i < count; ++i)
    add(t, base, block, first + 4u * i, stem + std::to_string(firstIndex + i), readOnly);
}

void addSyscon(Table& t) {
  const uint32_t b = Chip::SYSCON;
  const char* s = "SYSCON";
  const struct {
    uint32_t offset;
    const char* name;
    bool readOnly;
  } regs[] = {
      {0x000, "SYSMEMREMAP", false},  {0x004, "PRESETCTRL", false},
      {0x008, "SYSPLLCTRL", false},   {0x00C, "SYSPLLSTAT", true},
      {0x010, "USBPLLCTRL", false},   {0x014, "USBPLLSTAT", true},
      {0x01C, "RTCOSCCTRL", false},   {0x020, "SYSOSCCTRL", false},
      {0x024, "WDTOSCCTRL", false},   {0x030, "SYSRSTSTAT", false},
      {0x040, "SYSPLLCLKSEL", false}, {0x044, "SYSPLLCLKUEN", false},
      {0x048, "USBPLLCLKSEL", false}, {0x04C, "USBPLLCLKUEN", false},
      {0x070, "MAINCLKSEL", false},   {0x074, "MAINCLKUEN", false},
      {0x078, "SYSAHBCLKDIV", false}, {0x080, "SYSAHBCLKCTRL", false},
      {0x094, "SSP0CLKDIV", false},   {0x098, "USART0CLKDIV", false},
      {0x09C, "SSP1CLKDIV", false},   {0x0A0, "FRGCLKDIV", false},
      {0x0C0, "USBCLKSEL", false},    {0x0C4, "USBCLKUEN", false},
      {0x0C8, "USBCLKDIV", false},    {0x0E0, "CLKOUTSEL", false},
      {0x0E4, "CLKOUTUEN", false},    {0x0E8, "CLKOUTDIV", false},
      {0x0F0, "UARTFRGDIV", false},   {0x0F4, "UARTFRGMULT", false},
      {0x0FC, "EXTTRACECMD", false},  {0x150, "BODCTRL", false},
      {0x154, "SYSTCKCAL", false},    {0x158, "AHBMATRIXPRIO", false},
      {0x170, "IRQLATENCY", false},   {0x174, "NMISRC", false},
      {0x198, "USBCLKCTRL", false},   {0x19C, "USBCLKST", true},
      {0x204, "STARTERP0", false},    {0x214, "STARTERP1", false},
      {0x230, "PDSLEEPCFG", false},   {0x234, "PDAWAKECFG", false},
      {0x238, "PDRUNCFG", false},     {0x3F4, "DEVICE_ID", true},
  };
  for (const auto& r : regs) add(t, b, s, r.offset, r.name, r.readOnly);
  addRun(t, b, s, 0x100, 3, "PIOPORCAP", true);
  // These dividers are numbered downward in memory, which addRun can't do: IOCONCLKDIV0 is at
  // 0x14C and IOCONCLKDIV6 at 0x134.
  for (int i = 0; i < 7; ++i) add(t, b, s, 0x14C - 4u * i, "IOCONCLKDIV" + std::to_string(i));
  addRun(t, b, s, 0x178, 8, "PINTSEL");
}

// Both 32-bit timers share this layout, so the base and the block name come from the caller.
void addTimer(Table& t, uint32_t b, const char* s) {
  const struct {
    uint32_t offset;
    const char* name;
  } regs[] = {{0x00, "IR"},  {0x04, "TCR"}, {0x08, "TC"},  {0x0C, "PR"},   {0x10, "PC"},
              {0x14, "MCR"}, {0x28, "CCR"}, {0x3C, "EMR"}, {0x70, "CTCR"}, {0x74, "PWMC"}};
  for (const auto& r : regs) add(t, b, s, r.offset, r.name);
  addRun(t, b, s, 0x18, 4, "MR");
  // The capture registers are loaded by the timer itself, so they are marked read-only.
  addRun(t, b, s, 0x2C, 3, "CR", true);
}

// A name with slashes stands for registers that share one offset, told apart by the direction of
// the access or by the divisor latch bit. Such an entry can't be read-only, since one of its
// registers takes writes.
void addUsart(Table& t) {
  const uint32_t b = Chip::USART0;
  const char* s = "USART0";
  const struct {
    uint32_t offset;
    const char* name;
    bool readOnly;
  } regs[] = {
      {0x00, "RBR/THR/DLL", false}, {0x04, "IER/DLM", false},       {0x08, "IIR/FCR", false},
      {0x0C, "LCR", false},         {0x10, "MCR", false},           {0x14, "LSR", true},
      {0x18, "MSR", true},          {0x1C, "SCR", false},           {0x20, "ACR", false},
      {0x24, "ICR", false},         {0x28, "FDR", false},           {0x2C, "OSR", false},
      {0x30, "TER", false},         {0x40, "HDEN", false},          {0x48, "SCICTRL", false},
      {0x4C, "RS485CTRL", false},   {0x50, "RS485ADRMATCH", false}, {0x54, "RS485DLY", false},
      {0x58, "SYNCCTRL", false}};
  for (const auto& r : regs) add(t, b, s, r.offset, r.name, r.readOnly);
}

void addAdc(Table& t) {
  const uint32_t b = Chip::ADC;
  const char* s = "ADC";
  const struct {
    uint32_t offset;
    const char* name;
    bool readOnly;
  } regs[] = {{0x00, "CTRL", false},        {0x08, "SEQA_CTRL", false}, {0x0C, "SEQB_CTRL", false},
              {0x10, "SEQA_GDAT", true},    {0x14, "SEQB_GDAT", true},  {0x50, "THR0_LOW", false},
              {0x54, "THR1_LOW", false},    {0x58, "THR0_HIGH", false}, {0x5C, "THR1_HIGH", false},
              {0x60, "CHAN_THRSEL", false}, {0x64, "INTEN", false},     {0x68, "FLAGS", false},
              {0x6C, "TRM", false}};
  for (const auto& r : regs) add(t, b, s, r.offset, r.name, r.readOnly);
  // DAT0 to DAT11 fill 0x20 to 0x4C, right up to THR0_LOW at 0x50.
  addRun(t, b, s, 0x20, 12, "DAT", true);
}

void addSmallBlocks(Table& t) {
  const char* ssp[] = {"CR0", "CR1", "DR", "SR", "CPSR", "IMSC", "RIS", "MIS", "ICR"};
  // The position in the array gives the offset, and the flags go by position too: 3, 6 and 7 are
  // SR, RIS and MIS. A name inserted in the middle would shift both.
  for (uint32_t i = 0; i < 9; ++i)
    add(t, Chip::SSP0, "SSP0", 4 * i, ssp[i], i == 3 || i == 6 || i == 7);
  const char* rtc[] = {"CTRL", "MATCH", "COUNT", "WAKE"};
  for (uint32_t i = 0; i < 4; ++i) add(t, Chip::RTC, "RTC", 4 * i, rtc[i]);
  addRun(t, Chip::IOCON, "IOCON", 0x00, 24, "PIO0_");
  addRun(t, Chip::IOCON, "IOCON", 0x60, 32, "PIO1_");
  // Port 2 isn't one run: 0xF8, between PIO2_1 and PIO2_2, stays unlisted. The run below therefore
  // starts at 0xFC with index 2 and ends with PIO2_23 at 0x150.
  add(t, Chip::IOCON, "IOCON", 0xF0, "PIO2_0");
  add(t, Chip::IOCON, "IOCON", 0xF4, "PIO2_1");
  addRun(t, Chip::IOCON, "IOCON", 0xFC, 22, "PIO2_", false, 2);
  add(t, kFlashCtrl, "FLASHCTRL", 0x10, "FLASHCFG");
  add(t, kFlashCtrl, "FLASHCTRL", 0x20, "FMSSTART");
  add(t, kFlashCtrl, "FLASHCTRL", 0x24, "FMSSTOP");
  add(t, kFlashCtrl, "FLASHCTRL", 0x2C, "FMSW0", true);
  const char* pint[] = {"ISEL", "IENR", "SIENR", "CIENR",  "IENF",  "SIENF", "CIENF",
                        "RISE", "FALL", "IST",   "PMCTRL", "PMSRC", "PMCFG"};
  // The offsets again follow from the order of the names, from ISEL at 0x00 to PMCFG at 0x30.
  for (uint32_t i = 0; i < 13; ++i) add(t, kPint, "PINT", 4 * i, pint[i]);
  const char* gpio[] = {"DIR", "MASK", "PIN", "MPIN", "SET", "CLR", "NOT"};
  // Each kind of register has its own stretch of 0x80 bytes with one word per port, so MPIN1 is at
  // 0x2000 + 3 * 0x80 + 4 = 0x2184.
  for (uint32_t r = 0; r < 7; ++r) {
    for (int port = 0; port < 3; ++port)
      add(t, Chip::GPIO, "GPIO", 0x2000 + 0x80 * r + 4u * port,
          std::string(gpio[r]) + std::to_string(port));
  }
}

void addCore(Table& t) {
  const struct {
    uint32_t address;
    const char* name;
  } regs[] = {{0xE000E010, "SysTick.CSR"}, {0xE000E014, "SysTick.RVR"}, {0xE000E018, "SysTick.CVR"},
              {0xE000E100, "NVIC.ISER0"},  {0xE000E180, "NVIC.ICER0"},  {0xE000E200, "NVIC.ISPR0"},
              {0xE000E280, "NVIC.ICPR0"},  {0xE000ED08, "SCB.VTOR"},    {0xE000ED0C, "SCB.AIRCR"},
              {0xE000ED1C, "SCB.SHPR2"},   {0xE000ED20, "SCB.SHPR3"}};
  // The core's registers are listed by full address and with the block in the name, so they go
  // into the map without add.
  for (const auto& r : regs) t[r.address] = {r.name, false};
  // Each priority word covers four interrupts, so eight words serve 32.
  for (uint32_t i = 0; i < 8; ++i) t[0xE000E400 + 4 * i] = {"NVIC.IPR" + std::to_string(i), false};
}

const Table& table() {
  // The map is built on the first call and shared by later ones; being const, it can't change
  // after that.
  static const Table kTable = [] {
    Table built;
    addSyscon(built);
    addTimer(built, Chip::CT32B0, "CT32B0");
    addTimer(built, Chip::CT32B1, "CT32B1");
    addUsart(built);
    addAdc(built);
    addSmallBlocks(built);
    addCore(built);
    return built;
  }();
  return kTable;
}

}  // namespace

namespace RegisterTable {

// Only a register's exact start address matches. An address one or two bytes into a register
// counts as unlisted, so a caller with a narrower access has to align it first.
Register find(uint32_t address) {
  const auto it = table().find(address);
  if (it == table().end()) return {};
  return {true, it->second.readOnly, it->second.name};
}

}  // namespace RegisterTable
