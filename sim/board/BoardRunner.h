// Runs the console's linked image, unmodified, on an emulated Cortex-M0+ (the Unicorn engine,
// Thumb and M-profile, as the core only) inside a model of the console: flash holding the
// image at 0, the 32 KB SRAM (and the two small ones), the boot ROM whose IAP entry the
// runner answers over the EEPROM and flash state files, and the peripherals of the register
// table (BoardPeripherals.h). Interrupts are taken as ARMv6-M takes them (the frame stacked,
// the vector, the return through EXC_RETURN, unstacked here), and time is the core's cycle
// count (ThumbCycles.h), so the timers, the RTC and the card's transfers count from it; WFI
// jumps to the next timer event whose interrupt the NVIC has enabled (with interrupts masked
// too, as the core wakes then), and stops the run when there is none. The run is deterministic: the
// same image, files and keys give the same cycles, pictures and files.
//
// Anything the chip would not take stops the run with the program counter, its function (from
// the .elf) and the address: a reserved or unaligned register access, a write to a read-only
// register or to flash, an access outside the memory map, an undefined instruction, the stack
// run down into the heap, an IAP call with interrupts on.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/KeySource.h"
#include "platform/host/StateFile.h"
#include "sim/board/BoardPeripherals.h"
#include "sim/board/CostGroups.h"
#include "sim/board/ElfSymbols.h"

struct uc_struct;

class BoardRunner {
 public:
  struct Setup {
    std::string image;                   // the program image (quernfold.bin)
    std::string elf;                     // its symbols (quernfold.elf); "" = none
    std::string card;                    // the card image file; "" = no card
    std::string eeprom, flash, bootrom;  // state files; "" = fresh (bootrom: synthetic)
    int64_t epoch = 0;
    double battery = 3.7;
    bool writeProtected = false;  // --read-only: every write to the card fails
    int waitStates = 0;
    uint64_t maxFrames = 0;  // 0 = no limit
    std::FILE* uart = stdout;
  };
  enum Outcome { ScriptEnd, Quit, StartApplication, Fault, FrameLimit };
  struct Result {
    Outcome outcome;
    int exitCode;  // as quernfold-sim's
    std::string message;
    uint64_t frames;
  };

  BoardRunner();
  ~BoardRunner();
  BoardRunner(const BoardRunner&) = delete;
  BoardRunner& operator=(const BoardRunner&) = delete;

  bool open(const Setup& setup, std::string* error);
  // Runs from reset until the keys are used up (KeyScript throws SimStop) or the run stops.
  Result run(KeySource* keys);
  // Writes the EEPROM, flash and card files the run changed.
  bool save(std::string* error);

  // Called at each match of the sound timer with the DAC's level (--audio-out).
  void setSampleSink(std::function<void(uint8_t)> sink) {
    peripherals_->setSampleSink(std::move(sink));
  }
  const uint16_t* lcd() const { return peripherals_->lcd().picture().data(); }
  // The program's screen buffer, one palette index a byte (empty without symbols).
  std::vector<uint8_t> screenBuffer() const;

  // What the cost report shows.
  uint64_t cycles() const { return cycles_; }
  uint32_t cpuHz() const { return peripherals_->cpuHz(); }
  const std::vector<uint64_t>& frameStarts() const { return frameStarts_; }
  // The cycles of each group (CostGroups.h) since the run began, at each frame's start: the
  // difference of two is where the frames between them spent their time. The groups of a
  // moment add up to its cycle count.
  using GroupCycles = std::array<uint64_t, CostGroups::kCount>;
  const std::vector<GroupCycles>& frameGroups() const { return frameGroups_; }
  const GroupCycles& groupCycles() const { return groupCycles_; }
  // Cycles spent in each function (by the .elf's symbols) since the last markCosts(), the
  // costliest first.
  std::vector<std::pair<std::string, uint64_t>> costsByFunction() const;
  void markCosts();

  // The engine's callbacks.
  void onBlock(uint32_t address, uint32_t size);
  void onBootRom();
  uint32_t onRegisterRead(uint32_t address, unsigned size);
  void onRegisterWrite(uint32_t address, unsigned size, uint32_t value);
  bool onInvalid(int type, uint32_t address);

 private:
  struct RegionHooks;
  struct Region {
    BoardRunner* runner;
    uint32_t base;
  };
  struct BlockCost {
    uint32_t size = 0;
    uint32_t cycles = 0;
    uint64_t runs = 0;
    CostGroups::Group group = CostGroups::Drawing;
  };

  bool mapMemory(std::string* error);
  bool loadFiles(std::string* error);
  uint32_t reg(int id) const;
  void setReg(int id, uint32_t value);
  uint32_t word(uint32_t address) const;
  void setWord(uint32_t address, uint32_t value);
  bool takeInterrupt(uint32_t returnAddress);
  void exceptionReturn();
  void charge(CostGroups::Group group, uint64_t cycles);
  CostGroups::Group groupAt(uint32_t address) const;
  void stop(Outcome outcome, int exitCode, const std::string& message);
  void fault(const std::string& what, uint32_t address);
  uint32_t iap(const uint32_t* command);
  void eraseFlash(uint32_t from, uint32_t to);
  uint32_t iapFlash(const uint32_t* command);
  uint8_t sampleButtons();

  Setup setup_;
  uc_struct* uc_ = nullptr;
  std::unique_ptr<BoardPeripherals> peripherals_;
  ElfSymbols symbols_;
  bool haveSymbols_ = false;
  std::vector<Region> regions_;
  KeySource* keys_ = nullptr;
  uint64_t cycles_ = 0;
  std::vector<uint64_t> frameStarts_;
  GroupCycles groupCycles_{};
  std::vector<GroupCycles> frameGroups_;
  bool handling_ = false;  // in an interrupt's handler (they never nest here)
  CostGroups::Group handlerGroup_ = CostGroups::Drawing;
  std::unordered_map<uint32_t, CostGroups::Group> handlerGroups_;  // by the handler's address
  std::unordered_map<uint32_t, BlockCost> blocks_;
  std::unordered_map<uint32_t, uint64_t> marked_;  // block runs at the last markCosts()
  StateFile flash_;  // the flash as the state file holds it (the image is the chip's only)
  StateFile eeprom_;
  std::vector<uint8_t> bootrom_;
  uint32_t prepared_ = 0;  // sectors prepared for writing (bit n = sector n)
  uint32_t stackLimit_ = 0;
  bool stopped_ = false;
  Result result_{};
};
