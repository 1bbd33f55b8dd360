/*
 * Emulates the registers around the core, driven by the runner's cycle counter. read() and write()
 * check an access against the register table and the clock gates, then pass it to the block that
 * owns the address. Timers are not stepped cycle by cycle: each stores the cycle it was last
 * brought up to, and catches up arithmetically when accessed or when advance() runs. Matches pend
 * interrupts in ispr_, which pendingException() filters through iser_ and take() clears.
 * nextEvent_ tells the runner how far it can go before calling advance() again, so a change to a
 * timer or to the interrupt state has to refresh it.
 */
#include "sim/board/BoardPeripherals.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Board.h"
#include "platform/device/Chip.h"
#include "sim/board/RegisterTable.h"

namespace {

using namespace Chip;

constexpr uint32_t kPint = 0xA0004000;
constexpr uint32_t kCore = 0xE000E000;
constexpr uint32_t kIrcHz = 12000000;
// Power-on values of the SYSCON registers the firmware reads back before writing.
constexpr uint32_t kResetClockGates = 0x1F;   // the core's own blocks: no peripheral clocked
// With the PLL bit set here, readSyscon() reports no lock until the firmware clears it.
constexpr uint32_t kResetPowerDown = 0xEDF0;  // the PLL and the ADC powered down
constexpr uint32_t kDeviceId = 0x00007C08;
constexpr uint32_t kSysTickEnable = 1u << 0, kSysTickInterrupt = 1u << 1;
constexpr uint32_t kSysTickCountFlag = 1u << 16;
constexpr uint32_t kSspTxEmpty = 1u << 0, kSspTxNotFull = 1u << 1;
constexpr uint32_t kUsartThrEmpty = 0x60;

// One block's address range and its enable bit in SYSAHBCLKCTRL. At reset only bits 0 to 4 are
// set, so each block in the table refuses accesses until the firmware turns its clock on.
struct Gate {
  uint32_t base, size, bit;
  const char* name;
};
constexpr Gate kGates[] = {
    {GPIO, 0x4000, 6, "GPIO"},    {CT32B0, 0x4000, 9, "CT32B0"},  {CT32B1, 0x4000, 10, "CT32B1"},
    {SSP0, 0x4000, 11, "SSP0"},   {USART0, 0x4000, 12, "USART0"}, {ADC, 0x4000, 13, "ADC"},
    {IOCON, 0x4000, 16, "IOCON"}, {kPint, 0x1000, 19, "PINT"},    {RTC, 0x4000, 30, "RTC"},
};

bool inBlock(uint32_t address, uint32_t base, uint32_t size) {
  // The first test has to come first: below the base the unsigned difference would wrap. The end
  // is exclusive.
  return address >= base && address - base < size;
}

}  // namespace

// The cycle counter stays the caller's and is read through the pointer on each access, so it has
// to outlive this object.
BoardPeripherals::BoardPeripherals(const uint64_t* cycles, const Setup& setup,
                                   SdCardModel::Kind card, std::vector<uint8_t> image)
    : cycles_(cycles), setup_(setup), card_(card, std::move(image)) {
  // clockOn() looks this register up with at(), which throws when the entry is missing, so it has
  // to be set here.
  syscon_[Syscon::SYSAHBCLKCTRL] = kResetClockGates;
  syscon_[Syscon::PDRUNCFG] = kResetPowerDown;
  syscon_[Syscon::SYSAHBCLKDIV] = 1;
  syscon_[SYSCON + 0x3F4] = kDeviceId;
  timers_[0].irq = kIrqCt32b0;
  timers_[1].irq = kIrqCt32b0 + 1;
  // The RTC runs on the console's own battery: it counts from the epoch at power-on.
  rtcCtrl_ = Rtc::kEnable;
  // A negative epoch starts the clock at 0.
  rtcBase_ = static_cast<uint64_t>(std::max<int64_t>(setup.epoch, 0));
  // The 1e-9 keeps rounding noise just above a whole number from being pushed up to the next one.
  // 3.7 V gives 2837.36 and so reads 2838; the clamp below keeps the result within 12 bits.
  const double scaled = std::ceil(setup.battery / (2.67 * 2) * 4095 - 1e-9);
  battery12_ = static_cast<uint16_t>(std::clamp(scaled, 0.0, 4095.0));
  if (setup.writeProtected) card_.setFault(SdCardModel::Fault::WriteRejected);
}

// Searches the model's command log for CMD24, the SD command that writes a single block.
bool BoardPeripherals::cardWritten() const {
  const auto& c = card_.commands();
  return std::find(c.begin(), c.end(), 24) != c.end();
}

// Time up to the last clock change plus the cycles since then at the present rate. The cycle must
// not lie before hzSince_, or the unsigned difference wraps.
uint64_t BoardPeripherals::microseconds(uint64_t cycles) const {
  return static_cast<uint64_t>(usSince_ + double(cycles - hzSince_) * 1e6 / hz_);
}

bool BoardPeripherals::clockOn(uint32_t address) const {
  for (const Gate& g : kGates) {
    if (inBlock(address, g.base, g.size)) return syscon_.at(Syscon::SYSAHBCLKCTRL) & (1u << g.bit);
  }
  // Blocks without a gate in the table, such as SYSCON and the core's own registers, always
  // answer.
  return true;
}

std::string BoardPeripherals::read(uint32_t address, unsigned size, uint32_t* value) {
  // Rounding down to the word lets a misaligned access still be reported under its register's
  // name.
  const RegisterTable::Register reg = RegisterTable::find(address & ~3u);
  *value = 0;
  // The checks run from general to specific, and a refused read leaves 0 in *value. An accepted
  // read can change state: the button port takes a sample, and SYST_CSR loses its count flag.
  if (!reg.listed) return "a read of a reserved address";
  if (size != 4 || address % 4) return "a " + std::to_string(size * 8) + "-bit read of " + reg.name;
  if (!clockOn(address)) return "a read of " + reg.name + " with its block's clock off";
  if (inBlock(address, SYSCON, 0x4000)) {
    *value = readSyscon(address);
  } else if (inBlock(address, GPIO, 0x4000)) {
    *value = readGpio(address);
  } else if (inBlock(address, CT32B0, 0x4000) || inBlock(address, CT32B1, 0x4000)) {
    *value = readTimer(timers_[address >= CT32B1 ? 1 : 0], address & 0xFFF);
  } else if (inBlock(address, SSP0, 0x4000)) {
    // Until sspReadyAt_ the status is made up here and shows a transfer under way; after that the
    // card model's own bits are used. The transmit FIFO never shows full.
    if (address == Ssp::SR) {
      *value = *cycles_ < sspReadyAt_ ? (Ssp::kBusy | kSspTxNotFull)
                                      : (card_.read(address) | kSspTxEmpty | kSspTxNotFull);
    } else {
      *value = card_.read(address);
    }
  } else if (inBlock(address, USART0, 0x4000)) {
    *value = address == Usart::LSR ? kUsartThrEmpty : plain_[address];
    if (address == Usart::FCR) *value = 1;  // IIR: no interrupt pending
  } else if (inBlock(address, RTC, 0x4000)) {
    *value = readRtc(address);
  } else if (inBlock(address, ADC, 0x4000)) {
    *value = readAdc(address);
  } else if (inBlock(address, kCore, 0x1000)) {
    *value = readCore(address);
  } else {
    *value = plain_[address];  // IOCON, PINT, the flash controller
  }
  return "";
}

std::string BoardPeripherals::write(uint32_t address, unsigned size, uint32_t value) {
  const RegisterTable::Register reg = RegisterTable::find(address & ~3u);
  if (!reg.listed) return "a write to a reserved address";
  if (size != 4 || address % 4)
    return "a " + std::to_string(size * 8) + "-bit write to " + reg.name;
  // Refused accesses return before any block is touched, so a failed write has no effect.
  if (reg.readOnly) return "a write to the read-only " + reg.name;
  if (!clockOn(address)) return "a write to " + reg.name + " with its block's clock off";
  if (inBlock(address, SYSCON, 0x4000)) {
    writeSyscon(address, value);
  } else if (inBlock(address, GPIO, 0x4000)) {
    writeGpio(address, value);
  } else if (inBlock(address, CT32B0, 0x4000) || inBlock(address, CT32B1, 0x4000)) {
    writeTimer(timers_[address >= CT32B1 ? 1 : 0], address & 0xFFF, value);
  } else if (inBlock(address, SSP0, 0x4000)) {
    card_.write(address, value);
    if (address == Ssp::DR) {
      // The card model gets the data at once; only the busy status lasts for the transfer time. A
      // bit takes divider * prescaler * (rate + 1) cycles: with 1, 2 and 0 that is 2, so an 8-bit
      // frame (size field 7) takes 16. The lower limits keep unset registers from making a
      // transfer free.
      const uint32_t cr0 = card_.read(Ssp::CR0);
      const uint64_t bitCycles = uint64_t(std::max<uint32_t>(syscon_[Syscon::SSP0CLKDIV], 1)) *
                                 std::max<uint32_t>(card_.read(Ssp::CPSR), 2) *
                                 (((cr0 >> 8) & 0xFF) + 1);
      sspReadyAt_ = *cycles_ + bitCycles * ((cr0 & 0xF) + 1);
    }
  } else if (inBlock(address, USART0, 0x4000)) {
    // While the divisor latch is open, the transmit address holds part of the baud divisor, so
    // such a write is stored and not printed.
    if (address == Usart::LCR) usartLatch_ = value & Usart::kDivisorLatch;
    if (address == Usart::THR && !usartLatch_) {
      std::fputc(static_cast<int>(value & 0xFF), setup_.uart);
      // Flushed per character, so the output is complete even if the run stops abruptly.
      std::fflush(setup_.uart);
    } else {
      plain_[address] = value;
    }
  } else if (inBlock(address, RTC, 0x4000)) {
    writeRtc(address, value);
  } else if (inBlock(address, ADC, 0x4000)) {
    // Kept apart as well as in plain_, because readAdc() works out its result from the channels
    // selected here.
    if (address == Adc::SEQA_CTRL) adcSequence_ = value;
    plain_[address] = value;
  } else if (inBlock(address, kCore, 0x1000)) {
    writeCore(address, value);
  } else {
    plain_[address] = value;
  }
  return "";
}

uint32_t BoardPeripherals::readSyscon(uint32_t address) const {
  // Lock follows power directly: the PLL counts as locked as soon as its power-down bit is clear,
  // with no settling time.
  if (address == Syscon::SYSPLLSTAT)
    return (syscon_.count(Syscon::PDRUNCFG) &&
            !(syscon_.at(Syscon::PDRUNCFG) & Syscon::kPllPowerDown))
               ? 1
               : 0;
  const auto it = syscon_.find(address);
  return it == syscon_.end() ? 0 : it->second;
}

void BoardPeripherals::writeSyscon(uint32_t address, uint32_t value) {
  // The old value has to be read before the store, or the 0 to 1 step could not be seen.
  const uint32_t before = readSyscon(address);
  syscon_[address] = value;
  // A clock source takes effect when its update register goes from 0 to 1.
  if ((address == Syscon::MAINCLKUEN && !(before & 1) && (value & 1)) ||
      address == Syscon::SYSAHBCLKDIV)
    clockChanged();
}

void BoardPeripherals::clockChanged() {
  const bool pllLocked = readSyscon(Syscon::SYSPLLSTAT) & 1;
  uint32_t hz = kIrcHz;
  // Source 3 is the PLL output and counts only once locked; otherwise the 12 MHz oscillator is
  // used. A multiplier field of 3 gives 12 * (3 + 1) = 48 MHz before the divider.
  if (readSyscon(Syscon::MAINCLKSEL) == 3 && pllLocked)
    hz = kIrcHz * ((readSyscon(Syscon::SYSPLLCTRL) & 0x1F) + 1);
  hz /= std::max<uint32_t>(readSyscon(Syscon::SYSAHBCLKDIV), 1);
  if (hz == hz_) return;
  // The time so far is banked at the old rate before hz_ changes: 12000 cycles at 12 MHz add 1000
  // us, and later cycles count at the new rate. Swapping these lines would rescale time already
  // past.
  usSince_ += double(*cycles_ - hzSince_) * 1e6 / hz_;
  hzSince_ = *cycles_;
  hz_ = hz;
}

uint32_t BoardPeripherals::readGpio(uint32_t address) {
  const uint32_t port1 = gpioPin(Board::kButtonPort);
  // Other GPIO reads must not call the button source, which counts each call as one sample.
  if (address != port1) return lcd_.read(address);
  // One sample of the buttons: the pressed ones read high on their input pins.
  const uint8_t held = buttons_ ? buttons_() : 0;
  uint32_t pins = lcd_.read(address);
  const uint32_t dir = lcd_.read(gpioDir(Board::kButtonPort));
  for (int b = 0; b < 7; ++b) {
    const uint32_t bit = 1u << Board::kButtonBits[b];
    // A pin set as an output keeps the level the port model holds for it. Input pins are both set
    // and cleared, so a released button reads low.
    if (dir & bit) continue;
    pins = (held & (1u << b)) ? (pins | bit) : (pins & ~bit);
  }
  return pins;
}

void BoardPeripherals::writeGpio(uint32_t address, uint32_t value) {
  // The LCD model keeps the state of all ports, which readGpio() and the DAC sampling read back,
  // so it gets every GPIO write. The card model also sees set and clear writes to its chip
  // select's port.
  lcd_.write(address, value);
  if (address == gpioSet(Board::kSdCs.port) || address == gpioClr(Board::kSdCs.port))
    card_.write(address, value);
}

uint32_t BoardPeripherals::readRtc(uint32_t address) const {
  if (address == Rtc::CTRL) return rtcCtrl_;
  if (address == Rtc::COUNT) {
    // While stopped, the count stays at its base. While running, whole seconds are added: base
    // 1000 and 2.5 s elapsed read 1002.
    if (!(rtcCtrl_ & Rtc::kEnable)) return static_cast<uint32_t>(rtcBase_);
    return static_cast<uint32_t>(rtcBase_ + (microseconds(*cycles_) - rtcSinceUs_) / 1000000);
  }
  const auto it = plain_.find(address);
  return it == plain_.end() ? 0 : it->second;
}

void BoardPeripherals::writeRtc(uint32_t address, uint32_t value) {
  const uint64_t now = microseconds(*cycles_);
  if (address == Rtc::CTRL) {
    // The count is taken while the old control value is still in place, since readRtc() depends on
    // the enable bit. The base then restarts at this moment, so a stopped spell is not counted
    // later.
    rtcBase_ = readRtc(Rtc::COUNT);
    rtcSinceUs_ = now;
    rtcCtrl_ = value;
    if (value & Rtc::kSoftwareReset) rtcBase_ = 0;
  } else if (address == Rtc::COUNT) {
    rtcBase_ = value;
    rtcSinceUs_ = now;
  } else {
    plain_[address] = value;
  }
}

uint32_t BoardPeripherals::readAdc(uint32_t address) const {
  if (address != Adc::SEQA_GDAT) {
    const auto it = plain_.find(address);
    return it == plain_.end() ? 0 : it->second;
  }
  // A conversion takes no time: with the sequence enabled, each read returns a valid result at
  // once, and without it the valid bit stays clear.
  if (!(adcSequence_ & Adc::kSequenceEnable)) return 0;
  // The board's analog pins by their channel bit (Board.h): the reference reads full scale,
  // the battery pin its voltage through the divider.
  uint32_t value = 0;
  if (adcSequence_ & (1u << Board::kAdcP0_22.channel)) value = 4095;
  if (adcSequence_ & (1u << Board::kAdcP0_23.channel)) value = battery12_;
  // The 12-bit result sits above four low bits, so a battery reading of 2838 comes out as 2838 *
  // 16 = 45408 plus the valid flag.
  return Adc::kDataValid | value << 4;
}

// ---- the 32-bit timers: TC counts every PR + 1 cycles; MR0 can interrupt and reset it ----

void BoardPeripherals::advanceTimer(TimerState& t) {
  const uint64_t now = *cycles_;
  const uint64_t ticks = now - t.last;
  // Moved on even for a stopped timer, so the time it stood still is not counted once it starts.
  t.last = now;
  if (!(t.tcr & Timer::kEnable) || (t.tcr & Timer::kReset) || ticks == 0) return;
  // The prescaler carries its remainder over: with PR 2, PC 1 and 7 cycles, the total of 8 gives 2
  // counts and leaves PC at 2.
  const uint64_t step = uint64_t(t.pr) + 1;
  const uint64_t total = t.pc + ticks;
  const uint64_t n = total / step;
  t.pc = static_cast<uint32_t>(total % step);
  if (n == 0) return;
  uint64_t matches = 0;
  const uint64_t mr0 = t.mr[0];
  uint64_t counts = n;
  if ((t.mcr & Timer::kMr0ResetCounter) && t.tc <= mr0) {
    // TC runs 0 .. MR0 and starts again: a period of MR0 + 1 counts, the match at MR0.
    const uint64_t period = mr0 + 1;
    if (t.tc == mr0) {  // the count after a match starts the period again
      t.tc = 0;
      --counts;
      if (mr0 == 0) matches = counts;
    }
    // With MR0 9, TC 4 and 17 counts, the first match comes after 5; the 12 left hold one more
    // period of 10, which makes 2 matches, and 2 counts past the last one leave TC at 1. With
    // nothing left over, TC rests on MR0 until the next count.
    const uint64_t toMatch = mr0 - t.tc;
    if (mr0 == 0) {
      // every count matches (counted above)
    } else if (counts < toMatch) {
      t.tc += static_cast<uint32_t>(counts);
    } else {
      matches = 1 + (counts - toMatch) / period;
      const uint64_t past = (counts - toMatch) % period;  // counts after the last match
      t.tc = static_cast<uint32_t>(past == 0 ? mr0 : past - 1);
    }
  } else {
    const uint64_t before = t.tc;
    t.tc = static_cast<uint32_t>(before + counts);
    if (mr0 > before && mr0 <= before + counts) matches = 1;
  }
  // Without the interrupt bit a match leaves no flag and yields no sample.
  if (matches && (t.mcr & Timer::kMr0Interrupt)) {
    t.ir |= 1;
    ispr_ |= 1u << t.irq;
    // Only the first timer drives the sound. The two 4-bit halves come from separate ports: high
    // 0xA and low 0x3 make 0xA3. The sample does not depend on the NVIC enable.
    if (samples_ && t.irq == kIrqCt32b0) {
      const uint32_t lo = (lcd_.read(gpioPin(Board::kDacLowPort)) >> Board::kDacLowShift) & 0xF;
      const uint32_t hi = (lcd_.read(gpioPin(Board::kDacHighPort)) >> Board::kDacHighShift) & 0xF;
      // A run of matches between two looks (interrupts off) plays the same level.
      for (uint64_t i = 0; i < matches; ++i) samples_(static_cast<uint8_t>(hi << 4 | lo));
    }
  }
}

uint64_t BoardPeripherals::timerEvent(const TimerState& t) const {
  // Only a match that interrupts counts as an event; UINT64_MAX means none is due.
  if (!(t.tcr & Timer::kEnable) || (t.tcr & Timer::kReset) || !(t.mcr & Timer::kMr0Interrupt))
    return UINT64_MAX;
  const uint64_t mr0 = t.mr[0];
  uint64_t counts;
  if (t.tc < mr0) {
    counts = mr0 - t.tc;
  } else if (t.mcr & Timer::kMr0ResetCounter) {
    counts = t.tc == mr0 ? mr0 + 1 : UINT64_MAX;
  } else {
    counts = (uint64_t(1) << 32) - t.tc + mr0;
  }
  if (counts == UINT64_MAX) return UINT64_MAX;
  const uint64_t step = uint64_t(t.pr) + 1;
  // The first count needs only what the prescaler still lacks, the others a full step. From cycle
  // 1000 with PR 2, PC 1, TC 7 and MR0 9, two counts are needed: 1000 + 2 + 3 = 1005.
  return t.last + (step - t.pc) + (counts - 1) * step;
}

uint32_t BoardPeripherals::readTimer(TimerState& t, uint32_t offset) {
  // Catching up first makes TC and PC current; it can also raise the match flag that this same
  // read returns.
  advanceTimer(t);
  switch (offset) {
    case Timer::IR:
      return t.ir;
    case Timer::TCR:
      return t.tcr;
    case Timer::TC:
      return t.tc;
    case Timer::PR:
      return t.pr;
    case 0x10:
      return t.pc;
    case Timer::MCR:
      return t.mcr;
    default:
      break;
  }
  // The four match registers lie 4 bytes apart. Registers without behaviour fall through to a map,
  // where one never written reads 0.
  if (offset >= Timer::MR0 && offset < Timer::MR0 + 16) return t.mr[(offset - Timer::MR0) / 4];
  return t.other[offset];
}

void BoardPeripherals::writeTimer(TimerState& t, uint32_t offset, uint32_t value) {
  // The cycles already past have to be counted under the old settings before a register changes.
  advanceTimer(t);
  switch (offset) {
    case Timer::IR:
      t.ir &= ~value;  // writing a 1 clears the flag
      break;
    case Timer::TCR:
      t.tcr = value;
      // Clears the counters once; while the bit stays set, advanceTimer() also keeps them from
      // counting.
      if (value & Timer::kReset) t.tc = t.pc = 0;
      break;
    case Timer::TC:
      t.tc = value;
      break;
    case Timer::PR:
      t.pr = value;
      break;
    case 0x10:
      t.pc = value;
      break;
    case Timer::MCR:
      t.mcr = value;
      break;
    default:
      if (offset >= Timer::MR0 && offset < Timer::MR0 + 16)
        t.mr[(offset - Timer::MR0) / 4] = value;
      else
        t.other[offset] = value;
  }
  // A write can move or remove the next match, so the stored event cycle has to be worked out
  // again.
  updateNextEvent();
}

// ---- SysTick, the NVIC and the SCB ----

void BoardPeripherals::advanceSysTick() {
  SysTick& s = sysTick_;
  const uint64_t ticks = *cycles_ - s.last;
  s.last = *cycles_;
  if (!(s.csr & kSysTickEnable) || ticks == 0) return;
  // The counter runs from RVR down to 0, which takes RVR + 1 cycles.
  const uint64_t period = uint64_t(s.rvr & 0xFFFFFF) + 1;
  if (ticks < s.cvr) {
    s.cvr -= static_cast<uint32_t>(ticks);
    return;
  }
  // Reaching 0 sets the count flag (and interrupts); the next count reloads RVR.
  const uint64_t after = ticks - s.cvr;
  // With RVR 9, CVR 3 and 5 cycles, 0 is reached after 3 and the 2 left take it to 9 and then 8:
  // 10 - 2. The outer remainder turns a full period into 0.
  s.cvr = static_cast<uint32_t>((period - after % period) % period);
  s.csr |= kSysTickCountFlag;
  // However many periods have passed, a single exception is left pending.
  if (s.csr & kSysTickInterrupt) sysTickPending_ = true;
}

uint32_t BoardPeripherals::readCore(uint32_t address) {
  advanceSysTick();
  switch (address) {
    case SYST_CSR: {
      const uint32_t v = sysTick_.csr;
      // Reading the register clears its count flag, so the value is copied first.
      sysTick_.csr &= ~kSysTickCountFlag;
      return v;
    }
    case SYST_CSR + 4:
      return sysTick_.rvr;
    case SYST_CSR + 8:
      return sysTick_.cvr;
    // The set and clear registers of a pair read the same state.
    case NVIC_ISER0:
    case NVIC_ICER0:
      return iser_;
    case NVIC_ICER0 + 0x80:
    case NVIC_ICPR0:
      return ispr_;
    case SCB_VTOR:
      return vtor_;
    default:
      return plain_[address];
  }
}

void BoardPeripherals::writeCore(uint32_t address, uint32_t value) {
  advanceSysTick();
  switch (address) {
    case SYST_CSR:
      // The count flag is kept, as software can write only the three low bits.
      sysTick_.csr = (sysTick_.csr & kSysTickCountFlag) | (value & 7);
      break;
    case SYST_CSR + 4:
      sysTick_.rvr = value & 0xFFFFFF;
      break;
    case SYST_CSR + 8:
      sysTick_.cvr = 0;  // any write clears it, and the count flag
      sysTick_.csr &= ~kSysTickCountFlag;
      break;
    case NVIC_ISER0:
      // Zero bits in a write leave the other interrupts alone, here and in the clear and pend
      // registers below.
      iser_ |= value;
      break;
    case NVIC_ICER0:
      iser_ &= ~value;
      break;
    case NVIC_ICER0 + 0x80:
      ispr_ |= value;
      break;
    case NVIC_ICPR0:
      ispr_ &= ~value;
      break;
    case SCB_VTOR:
      // The table is aligned to 128 bytes: 0x1234 becomes 0x1200.
      vtor_ = value & ~0x7Fu;
      vtorWritten_ = true;
      break;
    default:
      plain_[address] = value;
  }
  // Enabling or pending an interrupt can make one due immediately.
  updateNextEvent();
}

void BoardPeripherals::advance() {
  for (TimerState& t : timers_) advanceTimer(t);
  advanceSysTick();
  updateNextEvent();
}

uint64_t BoardPeripherals::sysTickEvent() const {
  if (!(sysTick_.csr & kSysTickEnable) || !(sysTick_.csr & kSysTickInterrupt)) return UINT64_MAX;
  // At least one cycle ahead: an event at the very cycle of the last catch-up would find no
  // elapsed ticks and do nothing.
  return sysTick_.last + std::max<uint32_t>(sysTick_.cvr, 1);
}

uint64_t BoardPeripherals::nextWake() const {
  uint64_t next = sysTickEvent();
  for (const TimerState& t : timers_) {
    // Unlike nextEvent_, this leaves out timers the NVIC masks, because their matches must not end
    // a wait.
    if (iser_ & (1u << t.irq)) next = std::min(next, timerEvent(t));
  }
  return next;
}

void BoardPeripherals::updateNextEvent() {
  // Masked timers are included, since their matches still set flags and deliver sound samples on
  // time. The 0 below is never later than the current cycle, so a pending interrupt is seen at the
  // next comparison.
  uint64_t next = std::min({timerEvent(timers_[0]), timerEvent(timers_[1]), sysTickEvent()});
  // An interrupt that is already pending is due at once.
  if (pendingException()) next = 0;
  nextEvent_ = next;
}

int BoardPeripherals::pendingException() const {
  // SysTick goes first, then the lowest interrupt number; interrupt 5 comes back as exception 21.
  if (sysTickPending_) return 15;
  const uint32_t ready = ispr_ & iser_;
  if (!ready) return 0;
  for (int n = 0; n < 32; ++n) {
    if (ready & (1u << n)) return 16 + n;
  }
  return 0;
}

void BoardPeripherals::take(int exception) {
  if (exception == 15)
    sysTickPending_ = false;
  else if (exception >= 16)
    ispr_ &= ~(1u << (exception - 16));
  // While the exception was pending, nextEvent_ was 0; this puts the next real event back unless
  // another interrupt is waiting.
  updateNextEvent();
}
