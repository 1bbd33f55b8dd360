// The console around the core, register by register: SYSCON (clock gates, the PLL and its
// lock, the main clock), IOCON, GPIO (the buttons, the LCD bus into the controller model, the
// card's chip select, the DAC pins), SSP0 with the SD card model, the two 32-bit timers,
// SysTick, the RTC, the ADC, USART0 (to a file, the runner's standard output), PINT, the
// flash controller and the NVIC. Only the register table's addresses answer (RegisterTable.h);
// time is the core's cycle count, which the runner keeps and the peripherals read.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/board/LcdControllerModel.h"
#include "sim/board/SdCardModel.h"

class BoardPeripherals {
 public:
  struct Setup {
    int64_t epoch = 0;            // the RTC's count at power-on (it runs on its own battery)
    double battery = 3.7;         // volts at the battery pin's divider
    bool writeProtected = false;  // the card refuses every write (its data response an error)
    std::FILE* uart = stdout;
  };
  BoardPeripherals(const uint64_t* cycles, const Setup& setup, SdCardModel::Kind card,
                   std::vector<uint8_t> image);

  // A register access; "" when it is fine, else why the chip would not take it (a reserved
  // address, a write to a read-only register, an unaligned access, a block with its clock
  // off).
  std::string read(uint32_t address, unsigned size, uint32_t* value);
  std::string write(uint32_t address, unsigned size, uint32_t value);

  // Called on each read of the buttons' port (one sample of the buttons): the buttons held
  // (bit n = button n, 0 LEFT ... 6 C).
  void setButtonSource(std::function<uint8_t()> source) { buttons_ = std::move(source); }
  // Called at each match of the sound timer with the DAC's output at that moment.
  void setSampleSink(std::function<void(uint8_t)> sink) { samples_ = std::move(sink); }

  // Brings the timers up to the current cycle and pends their interrupts.
  void advance();
  // The cycle of the next timer event (UINT64_MAX: none), as of the last advance or write.
  uint64_t nextEvent() const { return nextEvent_; }
  // The cycle of the next event that pends an interrupt the NVIC lets through, the one that
  // ends a WFI (UINT64_MAX: none), as of the last advance. A timer whose interrupt is not
  // enabled does not wake the core.
  uint64_t nextWake() const;
  // The exception the NVIC would take now (15 SysTick, 16 + n interrupt n; 0 none); taking it
  // clears its pending state.
  int pendingException() const;
  void take(int exception);
  uint32_t vectorTable() const { return vtor_; }
  bool vectorTableMoved() const { return vtorWritten_; }

  // The CPU clock: 12 MHz from the internal oscillator until the main clock is the PLL's.
  uint32_t cpuHz() const { return hz_; }
  // Microseconds since power-on at a cycle count.
  uint64_t microseconds(uint64_t cycles) const;

  const LcdControllerModel& lcd() const { return lcd_; }
  const SdCardModel& card() const { return card_; }
  bool cardWritten() const;

 private:
  struct TimerState {
    uint32_t ir = 0, tcr = 0, tc = 0, pr = 0, pc = 0, mcr = 0;
    uint32_t mr[4] = {};
    std::map<uint32_t, uint32_t> other;
    uint64_t last = 0;
    int irq = 0;
  };
  struct SysTick {
    uint32_t csr = 0, rvr = 0, cvr = 0;
    uint64_t last = 0;
  };

  bool clockOn(uint32_t address) const;
  void advanceTimer(TimerState& t);
  void advanceSysTick();
  uint64_t timerEvent(const TimerState& t) const;
  uint64_t sysTickEvent() const;
  void updateNextEvent();
  uint32_t readTimer(TimerState& t, uint32_t offset);
  void writeTimer(TimerState& t, uint32_t offset, uint32_t value);
  uint32_t readSyscon(uint32_t address) const;
  void writeSyscon(uint32_t address, uint32_t value);
  uint32_t readGpio(uint32_t address);
  void writeGpio(uint32_t address, uint32_t value);
  uint32_t readCore(uint32_t address);
  void writeCore(uint32_t address, uint32_t value);
  uint32_t readRtc(uint32_t address) const;
  void writeRtc(uint32_t address, uint32_t value);
  uint32_t readAdc(uint32_t address) const;
  void clockChanged();
  uint64_t sspReadyAt_ = 0;

  const uint64_t* cycles_;
  Setup setup_;
  LcdControllerModel lcd_;
  SdCardModel card_;
  std::function<uint8_t()> buttons_;
  std::function<void(uint8_t)> samples_;
  std::map<uint32_t, uint32_t> plain_;  // registers that only hold their value
  std::map<uint32_t, uint32_t> syscon_;
  TimerState timers_[2];
  SysTick sysTick_;
  bool sysTickPending_ = false;
  uint32_t iser_ = 0, ispr_ = 0;
  uint32_t vtor_ = 0;
  bool vtorWritten_ = false;
  uint64_t nextEvent_ = UINT64_MAX;
  // The clock: hz_ since cycle hzSince_, which was microsecond usSince_.
  uint32_t hz_ = 12000000;
  uint64_t hzSince_ = 0;
  double usSince_ = 0;
  // The RTC counts seconds from rtcBase_ at microsecond rtcSinceUs_ while enabled.
  uint32_t rtcCtrl_ = 0;
  uint64_t rtcBase_ = 0;
  uint64_t rtcSinceUs_ = 0;
  uint32_t adcSequence_ = 0;
  uint16_t battery12_ = 0;
  bool usartLatch_ = false;
};
