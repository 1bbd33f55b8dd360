/*
 * Loads a console image into an emulated Cortex-M core and runs it against modelled peripherals,
 * with cycle counts as the clock. open() must succeed first: it loads the files, builds the
 * peripherals, maps memory and installs the engine's hooks. run() then starts the engine again and
 * again. Between starts it handles sleep and exception returns, while the hooks charge each
 * block's cycles, deliver interrupts, serve registers and answer boot ROM calls. All of them share
 * cycles_, which the peripherals read through a pointer, and stopped_, which makes later callbacks
 * return early once an outcome is set.
 */
#include "sim/board/BoardRunner.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/DeviceMemory.h"
#include "platform/LittleEndian.h"
#include "platform/device/BootRom.h"
#include "platform/device/Chip.h"
#include "platform/host/HostDevice.h"
#include "platform/host/SimStop.h"
#include "sim/board/ThumbCycles.h"

namespace {

constexpr uint32_t kSram1 = 0x20000000, kSram1Size = 0x800;
constexpr uint32_t kUsbSram = 0x20004000, kUsbSramSize = 0x800;
constexpr uint32_t kApb = 0x40000000, kApbSize = 0x80000;
constexpr uint32_t kAhbGpio = 0xA0000000, kAhbGpioSize = 0x5000;
constexpr uint32_t kPpb = 0xE000E000, kPpbSize = 0x1000;
// The entry constant may carry the Thumb bit. Bit 0 is cleared because the code hook compares real
// instruction addresses, which are even.
constexpr uint32_t kIapAddress = Chip::kIapEntry & ~1u;
constexpr uint32_t kNever = 0x30000000;  // an address no code is at: runs end by stopping
// The EXC_RETURN value put in LR on an interrupt's entry: return to thread mode on the main stack.
// A handler that jumps to it leaves the mapped memory, which is how run() notices the return.
constexpr uint32_t kExcReturnThread = 0xFFFFFFF9;
constexpr uint32_t kEntryCycles = 15, kReturnCycles = 13;
// Bit 9 of the stacked xPSR records that four bytes of padding were added, so that the return can
// drop them again.
constexpr uint32_t kStackedAlign = 1u << 9;
constexpr uint32_t kThumb = 1u << 24;
constexpr uint32_t kRomScratch = 32;     // the top of RAM the boot ROM's calls use
constexpr uint32_t kRomStackNeed = 128;  // what they push below the caller's stack
// Device time of the boot ROM's commands, as the simulator counts them.
constexpr uint64_t kEepromReadUsPerByte = 2, kEepromWriteUsPerPage = 1000, kEepromPage = 64;
constexpr uint64_t kEraseUsPer4K = 100000, kProgramUsPerPage = 1000;

enum IapStatus : uint32_t {
  kCmdSuccess = 0,
  kSrcAddrError = 2,
  kDstAddrError = 3,
  kCountError = 6,
  kInvalidSector = 7,
  kSectorNotPrepared = 9,
  kInvalidCommand = 1,
  kParamError = 12,
};

void onBlockHook(uc_engine*, uint64_t address, uint32_t size, void* user) {
  static_cast<BoardRunner*>(user)->onBlock(static_cast<uint32_t>(address), size);
}
void onBootRomHook(uc_engine*, uint64_t, uint32_t, void* user) {
  static_cast<BoardRunner*>(user)->onBootRom();
}
bool onInvalidHook(uc_engine*, uc_mem_type type, uint64_t address, int, int64_t, void* user) {
  return static_cast<BoardRunner*>(user)->onInvalid(type, static_cast<uint32_t>(address));
}

// The chip's flash sectors: 4 KB up to 0x18000, then 32 KB.
uint32_t sectorOf(uint32_t address) {
  // Address 0x17FFF is in sector 23, 0x18000 in sector 24 and 0x20000 in 24 + 0x8000 / 0x8000 =
  // 25. iapFlash() holds the inverse as sectorStart, and the two must agree.
  return address < 0x18000 ? address / 0x1000 : 24 + (address - 0x18000) / 0x8000;
}

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

bool readFile(const std::string& path, std::vector<uint8_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

// The engine calls back with an offset into the mapped region, not an address. Each Region
// supplies the base to add back and the runner to call, so one pair of functions serves all three
// register areas.
struct BoardRunner::RegionHooks {
  static uint64_t read(uc_engine*, uint64_t offset, unsigned size, void* user) {
    auto* r = static_cast<Region*>(user);
    return r->runner->onRegisterRead(r->base + static_cast<uint32_t>(offset), size);
  }
  static void write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
    auto* r = static_cast<Region*>(user);
    r->runner->onRegisterWrite(r->base + static_cast<uint32_t>(offset), size,
                               static_cast<uint32_t>(value));
  }
};

BoardRunner::BoardRunner() = default;

BoardRunner::~BoardRunner() {
  if (uc_) uc_close(uc_);
}

bool BoardRunner::open(const Setup& setup, std::string* error) {
  setup_ = setup;
  std::vector<uint8_t> image;
  // Eight words is the least that run() needs for its checksum over the vectors, the first two of
  // which give the stack pointer and the entry point.
  if (!readFile(setup.image, &image) || image.size() < 8 * 4) {
    *error = "cannot read the program image '" + setup.image + "'";
    return false;
  }
  if (image.size() > Chip::kFlashSize) {
    *error = "the program image is larger than the flash";
    return false;
  }
  if (!setup.elf.empty()) {
    if (!symbols_.load(setup.elf, error)) return false;
    haveSymbols_ = true;
    // Zero turns the stack checks off, which is the case without an .elf or when it lacks this
    // symbol.
    stackLimit_ = symbols_.address("__stack_limit").value_or(0);
  }
  if (!loadFiles(error)) return false;
  std::vector<uint8_t> card;
  SdCardModel::Kind kind = SdCardModel::Kind::None;
  if (!setup.card.empty()) {
    if (!readFile(setup.card, &card) || card.size() < 512) {
      *error = "cannot read the card image '" + setup.card + "'";
      return false;
    }
    // Exactly 2 GiB still counts as standard capacity, and one byte more makes the card high
    // capacity. The 64-bit constant keeps the shift from overflowing an int.
    kind = card.size() > (uint64_t(2) << 30) ? SdCardModel::Kind::HighCapacity
                                             : SdCardModel::Kind::StandardCapacity;
  }
  BoardPeripherals::Setup ps;
  ps.epoch = setup.epoch;
  ps.battery = setup.battery;
  ps.writeProtected = setup.writeProtected;
  ps.uart = setup.uart;
  // The peripherals keep the address of cycles_, so the runner must stay where it is while they
  // exist. Its copy operations are deleted.
  peripherals_ = std::make_unique<BoardPeripherals>(&cycles_, ps, kind, std::move(card));
  peripherals_->setButtonSource([this] { return sampleButtons(); });
  if (!mapMemory(error)) return false;
  // The chip's flash: the state file's bytes with the program image where it was written.
  std::vector<uint8_t> chipFlash(flash_.data(), flash_.data() + flash_.size());
  // The image is laid over a copy, so flash_ and its state file never receive it here. From then
  // on the engine's memory and flash_ may differ wherever the image lies, and the programming code
  // updates both.
  std::copy(image.begin(), image.end(), chipFlash.begin());
  uc_mem_write(uc_, 0, chipFlash.data(), chipFlash.size());
  return true;
}

bool BoardRunner::loadFiles(std::string* error) {
  if (!eeprom_.open("EEPROM", setup_.eeprom, BootRom::kEepromSize, 0x00, error)) return false;
  if (!flash_.open("flash", setup_.flash, Chip::kFlashSize, 0xFF, error)) return false;
  if (setup_.bootrom.empty()) {
    bootrom_.resize(DeviceMemory::kBootRomSize);
    for (uint32_t i = 0; i < DeviceMemory::kBootRomSize; ++i)
      bootrom_[i] = HostDevice::syntheticBootRomByte(i);
  } else if (!readFile(setup_.bootrom, &bootrom_) ||
             bootrom_.size() != DeviceMemory::kBootRomSize) {
    *error = "the boot ROM file '" + setup_.bootrom + "' must hold 32768 bytes";
    return false;
  }
  return true;
}

// Each step runs only while e is still UC_ERR_OK, so the first failure skips the rest and is the
// one reported. An engine opened before a later failure is closed by the destructor.
bool BoardRunner::mapMemory(std::string* error) {
  uc_err e = uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &uc_);
  if (e == UC_ERR_OK) e = uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_CORTEX_M0);
  const struct {
    uint32_t base, size, prot;
  } plain[] = {
      {0, Chip::kFlashSize, UC_PROT_READ | UC_PROT_EXEC},
      {DeviceMemory::kBootRom, DeviceMemory::kBootRomSize, UC_PROT_READ | UC_PROT_EXEC},
      {Chip::kRamStart, Chip::kRamEnd - Chip::kRamStart, UC_PROT_ALL},
      {kSram1, kSram1Size, UC_PROT_ALL},
      {kUsbSram, kUsbSramSize, UC_PROT_ALL},
  };
  for (const auto& m : plain) {
    if (e == UC_ERR_OK) e = uc_mem_map(uc_, m.base, m.size, m.prot);
  }
  if (e == UC_ERR_OK)
    e = uc_mem_write(uc_, DeviceMemory::kBootRom, bootrom_.data(), bootrom_.size());
  // The engine keeps pointers to the elements pushed below. Without room reserved for all three, a
  // later push_back could move them and leave those pointers dangling.
  regions_.reserve(3);
  for (const auto& [base, size] :
       {std::pair{kApb, kApbSize}, std::pair{kAhbGpio, kAhbGpioSize}, std::pair{kPpb, kPpbSize}}) {
    regions_.push_back({this, base});
    if (e == UC_ERR_OK)
      e = uc_mmio_map(uc_, base, size, &RegionHooks::read, &regions_.back(), &RegionHooks::write,
                      &regions_.back());
  }
  uc_hook hook;
  // A begin of 1 with an end of 0 is the engine's way of saying the whole address space. The code
  // hook below has begin equal to end and so fires at that one instruction.
  if (e == UC_ERR_OK)
    e = uc_hook_add(uc_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&onBlockHook), this, 1, 0);
  if (e == UC_ERR_OK)
    e = uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&onBootRomHook), this,
                    kIapAddress, kIapAddress);
  if (e == UC_ERR_OK)
    e = uc_hook_add(uc_, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&onInvalidHook), this,
                    1, 0);
  if (e != UC_ERR_OK) {
    *error = std::string("the CPU engine: ") + uc_strerror(e);
    return false;
  }
  return true;
}

// ---- registers and memory of the core ----

uint32_t BoardRunner::reg(int id) const {
  uint32_t v = 0;
  uc_reg_read(uc_, id, &v);
  return v;
}

void BoardRunner::setReg(int id, uint32_t value) { uc_reg_write(uc_, id, &value); }

uint32_t BoardRunner::word(uint32_t address) const {
  // The bytes start as zero, so an address the engine refuses to read gives 0 and not stale stack
  // contents.
  uint8_t b[4] = {};
  uc_mem_read(uc_, address, b, 4);
  return LittleEndian::read32(b);
}

void BoardRunner::setWord(uint32_t address, uint32_t value) {
  uint8_t b[4];
  LittleEndian::write32(b, value);
  uc_mem_write(uc_, address, b, 4);
}

// ---- the run ----

BoardRunner::Result BoardRunner::run(KeySource* keys) {
  keys_ = keys;
  stopped_ = false;
  // The boot ROM starts an image only when its vector checksum holds.
  uint32_t sum = 0;
  // The sum wraps at 32 bits, so word 7 must be the two's complement of the sum of the other seven
  // for it to come to 0.
  for (uint32_t i = 0; i < 8; ++i) sum += word(4 * i);
  if (sum != 0) {
    stop(Fault, SimExit::kFault,
         "the image's vector checksum is wrong (word 7 is not minus the sum of words 0-6): "
         "the boot ROM would not start it");
    return result_;
  }
  setReg(UC_ARM_REG_SP, word(0));
  uint32_t pc = word(4);
  while (!stopped_) {
    // Bit 0 selects Thumb state, which this core needs at each start. The two zeros mean no time
    // limit and no instruction limit.
    const uc_err e = uc_emu_start(uc_, pc | 1, kNever, 0, 0);
    // Tested before the engine's status, because uc_emu_stop() also ends with UC_ERR_OK and would
    // otherwise be taken for a WFI.
    if (stopped_) break;
    pc = reg(UC_ARM_REG_PC);
    if (e == UC_ERR_OK) {  // WFI: sleep until the next interrupt
      // Peripheral time is brought up to cycles_ first: an interrupt already due means the core
      // does not sleep at all, and no idle time is charged.
      peripherals_->advance();
      if (!peripherals_->pendingException()) {
        const uint64_t wake = peripherals_->nextWake();
        if (wake == UINT64_MAX) {
          fault("WFI with no interrupt that could wake the core", pc);
          break;
        }
        // The sleep is a jump in time. With cycles_ at 1000 and the wake at 5000, 4000 cycles go
        // to Idle, and the next advance() then sees the event as due.
        if (wake > cycles_) charge(CostGroups::Idle, wake - cycles_);
        peripherals_->advance();
      }
      // With interrupts masked this returns false and the program goes on from pc with the
      // interrupt still pending.
      if (takeInterrupt(pc)) pc = reg(UC_ARM_REG_PC);
      continue;
    }
    // A handler's return shows up as a failed fetch at an EXC_RETURN address. Depending on how the
    // engine reports it, it is an exception or an unmapped fetch, so both are accepted.
    if ((e == UC_ERR_EXCEPTION || e == UC_ERR_FETCH_UNMAPPED) && pc >= 0xFFFFFFF0) {
      exceptionReturn();
      pc = reg(UC_ARM_REG_PC);
      continue;
    }
    if (e == UC_ERR_INSN_INVALID)
      fault("an undefined instruction", pc);
    else
      fault(std::string("the core stopped: ") + uc_strerror(e), pc);
  }
  return result_;
}

void BoardRunner::stop(Outcome outcome, int exitCode, const std::string& message) {
  // The first reason wins. A fault can be followed by more callbacks before the engine really
  // halts, and they must not replace the result.
  if (stopped_) return;
  stopped_ = true;
  result_ = {outcome, exitCode, message, frameStarts_.size()};
  uc_emu_stop(uc_);
}

void BoardRunner::fault(const std::string& what, uint32_t address) {
  const uint32_t pc = reg(UC_ARM_REG_PC);
  std::string text = what + " at pc " + (haveSymbols_ ? symbols_.describe(pc) : hex(pc));
  if (address != pc) text += ", address " + hex(address);
  stop(Fault, SimExit::kFault, text);
}

uint8_t BoardRunner::sampleButtons() {
  if (stopped_ || !keys_) return 0;
  // Each button sample marks the start of a frame. The cycle count and the group totals are pushed
  // together, so both lists have the same length and index.
  frameStarts_.push_back(cycles_);
  frameGroups_.push_back(groupCycles_);
  // With maxFrames = 3 the fourth sample stops the run. Its entry has already been pushed and so
  // marks where the third frame ended.
  if (setup_.maxFrames && frameStarts_.size() > setup_.maxFrames) {
    stop(FrameLimit, SimExit::kFault,
         "frame limit of " + std::to_string(setup_.maxFrames) + " frames reached");
    return 0;
  }
  // SimStop is turned into an outcome here, since this call can come from within an engine
  // callback and an exception must not unwind through the engine's C frames.
  try {
    return keys_->nextFrame();
  } catch (const SimStop& s) {
    const Outcome o = s.reason == SimStop::ScriptEnd ? ScriptEnd
                      : s.reason == SimStop::Quit    ? Quit
                                                     : Fault;
    stop(o, s.exitCode, s.message);
    return 0;
  }
}

// Adds to both counters at once, which keeps the groups' sum equal to cycles_. Code that raises
// cycles_ directly has to add the same amount to a group afterwards, as onBootRom() does.
void BoardRunner::charge(CostGroups::Group group, uint64_t cycles) {
  cycles_ += cycles;
  groupCycles_[group] += cycles;
}

CostGroups::Group BoardRunner::groupAt(uint32_t address) const {
  return haveSymbols_ ? CostGroups::ofFunction(symbols_.functionAt(address)) : CostGroups::Drawing;
}

// ---- the engine's callbacks ----

void BoardRunner::onBlock(uint32_t address, uint32_t size) {
  if (stopped_) return;
  if (cycles_ >= peripherals_->nextEvent()) {
    peripherals_->advance();
    // The handler returns to this block's address and the hook fires for it again. Charging the
    // block before returning here would count it twice.
    if (takeInterrupt(address)) return;  // the block runs after the handler
  }
  BlockCost& b = blocks_[address];
  // A new entry has size 0, so the first visit decodes the block and later visits reuse its cost.
  // A different size at the same address decodes it again.
  if (b.size != size) {
    std::vector<uint8_t> code(size);
    uc_mem_read(uc_, address, code.data(), size);
    b.size = size;
    b.cycles = ThumbCycles::block(code.data(), size, address, setup_.waitStates);
    b.group = groupAt(address);
  }
  ++b.runs;
  // While a handler runs, its blocks count for the handler's group, even in functions that
  // normally belong to another one.
  charge(handling_ ? handlerGroup_ : b.group, b.cycles);
  if (stackLimit_ && reg(UC_ARM_REG_SP) < stackLimit_)
    fault("the stack ran into the heap (sp " + hex(reg(UC_ARM_REG_SP)) + " below " +
              hex(stackLimit_) + ")",
          address);
}

uint32_t BoardRunner::onRegisterRead(uint32_t address, unsigned size) {
  if (stopped_) return 0;
  uint32_t value = 0;
  // An empty string means the access was accepted; any other text is the reason it was refused and
  // becomes the fault's message.
  const std::string refused = peripherals_->read(address, size, &value);
  if (!refused.empty()) fault(refused, address);
  return value;
}

void BoardRunner::onRegisterWrite(uint32_t address, unsigned size, uint32_t value) {
  if (stopped_) return;
  const std::string refused = peripherals_->write(address, size, value);
  if (!refused.empty()) {
    fault(refused, address);
    return;
  }
  if (peripherals_->vectorTableMoved()) {
    // start_application: the program hands the chip to another image.
    std::string name;
    // The name is read from the start of this SRAM up to its first zero byte. The region's size
    // bounds the loop when there is no terminator.
    for (uint32_t i = 0; i < kSram1Size; ++i) {
      char c = 0;
      uc_mem_read(uc_, kSram1 + i, &c, 1);
      if (!c) break;
      name += c;
    }
    const std::string message =
        "start_application " + hex(peripherals_->vectorTable()) + ", file name \"" + name + "\"";
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    stop(StartApplication, SimExit::kStartApplication, message);
  }
}

bool BoardRunner::onInvalid(int type, uint32_t address) {
  // No fault is raised for this one: returning false makes the engine stop with an error that
  // run() recognises as an exception return. For the other cases fault() has already set stopped_,
  // so run() ends.
  if (type == UC_MEM_FETCH_UNMAPPED && address >= 0xFFFFFFF0) return false;  // EXC_RETURN
  const char* what = "an access outside the memory map";
  switch (type) {
    case UC_MEM_READ_UNMAPPED:
      what = "a read outside the memory map";
      break;
    case UC_MEM_WRITE_UNMAPPED:
      what = "a write outside the memory map";
      break;
    case UC_MEM_FETCH_UNMAPPED:
      what = "a jump outside the memory map";
      break;
    case UC_MEM_WRITE_PROT:
      what = "a write to read-only memory";
      break;
    case UC_MEM_FETCH_PROT:
      what = "a jump into memory that holds no code";
      break;
    default:
      break;
  }
  fault(what, address);
  return false;
}

// ---- exceptions, as ARMv6-M takes and returns from them ----

bool BoardRunner::takeInterrupt(uint32_t returnAddress) {
  const int exception = peripherals_->pendingException();
  if (!exception || (reg(UC_ARM_REG_PRIMASK) & 1) || (reg(UC_ARM_REG_IPSR) & 0x1FF)) return false;
  uint32_t sp = reg(UC_ARM_REG_SP);
  uint32_t xpsr = (reg(UC_ARM_REG_XPSR) & ~0x1FFu) | kThumb;
  // With sp = 0x10001004 the padding gives 0x10001000 and the frame starts at 0x10000FE0.
  // exceptionReturn() sees bit 9 and adds 32 + 4, which is 0x10001004 again.
  if (sp & 4) {  // the frame is 8-byte aligned; the stacked xPSR says so
    sp -= 4;
    xpsr |= kStackedAlign;
  }
  sp -= 32;
  // The registers are collected before LR is overwritten below. The order is the one the hardware
  // stacks, lowest address first, and exceptionReturn() reads it back by the same indexes.
  const uint32_t frame[8] = {
      reg(UC_ARM_REG_R0),  reg(UC_ARM_REG_R1), reg(UC_ARM_REG_R2),  reg(UC_ARM_REG_R3),
      reg(UC_ARM_REG_R12), reg(UC_ARM_REG_LR), returnAddress & ~1u, xpsr};
  // Checked before the frame is written, so an overflow is reported without first damaging what
  // lies below the limit.
  if (stackLimit_ && sp < stackLimit_) {
    fault("the stack ran into the heap on an interrupt's entry (sp " + hex(sp) + ")",
          returnAddress);
    return false;
  }
  for (int i = 0; i < 8; ++i) setWord(sp + 4 * i, frame[i]);
  setReg(UC_ARM_REG_SP, sp);
  setReg(UC_ARM_REG_LR, kExcReturnThread);
  setReg(UC_ARM_REG_IPSR, static_cast<uint32_t>(exception));
  peripherals_->take(exception);
  const uint32_t handler = word(peripherals_->vectorTable() + 4 * exception);
  handling_ = true;
  // The symbol lookup is done on a handler's first entry. Later interrupts find its group in the
  // map, keyed by the vector's value with its Thumb bit.
  const auto known = handlerGroups_.try_emplace(handler, CostGroups::Drawing);
  if (known.second) known.first->second = groupAt(handler & ~1u);
  handlerGroup_ = known.first->second;
  charge(handlerGroup_, kEntryCycles);
  setReg(UC_ARM_REG_PC, handler | 1);
  return true;
}

void BoardRunner::exceptionReturn() {
  uint32_t sp = reg(UC_ARM_REG_SP);
  uint32_t frame[8];
  for (int i = 0; i < 8; ++i) frame[i] = word(sp + 4 * i);
  sp += 32 + ((frame[7] & kStackedAlign) ? 4 : 0);
  const int ids[] = {UC_ARM_REG_R0, UC_ARM_REG_R1,  UC_ARM_REG_R2,
                     UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR};
  for (int i = 0; i < 6; ++i) setReg(ids[i], frame[i]);
  setReg(UC_ARM_REG_SP, sp);
  // The exception number and the padding mark belong to the stacked copy, so both are removed
  // before the flags go back to the core.
  setReg(UC_ARM_REG_XPSR, (frame[7] & ~(0x1FFu | kStackedAlign)) | kThumb);
  setReg(UC_ARM_REG_IPSR, 0);
  setReg(UC_ARM_REG_PC, frame[6] | 1);
  // Charged before handling_ is cleared, so the return still counts for the handler and the next
  // block for the interrupted code.
  charge(handlerGroup_, kReturnCycles);
  handling_ = false;
}

// ---- the boot ROM's IAP entry ----

void BoardRunner::onBootRom() {
  if (stopped_) return;
  const uint32_t lr = reg(UC_ARM_REG_LR);
  if (!(reg(UC_ARM_REG_PRIMASK) & 1)) {
    fault("a boot ROM call with interrupts on", kIapAddress);
    return;
  }
  const uint32_t commandAt = reg(UC_ARM_REG_R0), resultAt = reg(UC_ARM_REG_R1);
  uint32_t command[5], result[5] = {};
  for (int i = 0; i < 5; ++i) command[i] = word(commandAt + 4 * i);
  // The ROM's time is its caller's.
  const uint64_t before = cycles_;
  result[0] = iap(command);
  // iap() raises cycles_ alone. The difference is added to one group here, which restores the
  // match between the groups' sum and the total.
  groupCycles_[handling_ ? handlerGroup_ : groupAt(lr & ~1u)] += cycles_ - before;
  for (int i = 0; i < 5; ++i) setWord(resultAt + 4 * i, result[i]);
  // The ROM's own use of RAM: the top 32 bytes and the stack below the caller's.
  const uint32_t sp = reg(UC_ARM_REG_SP);
  std::vector<uint8_t> scratch(kRomStackNeed, 0xA5);
  // Overwrites RAM the ROM may use, so whatever the program kept there is lost. This comes after
  // the results are stored, and a result table placed in those 32 bytes would be overwritten too.
  uc_mem_write(uc_, Chip::kRamEnd - kRomScratch, scratch.data(), kRomScratch);
  if (sp - kRomStackNeed >= Chip::kRamStart)
    uc_mem_write(uc_, sp - kRomStackNeed, scratch.data(), kRomStackNeed);
  setReg(UC_ARM_REG_PC, lr);
}

uint32_t BoardRunner::iap(const uint32_t* command) {
  // At 48 MHz this is 48, so reading 64 EEPROM bytes takes 48 * 2 * 64 = 6144 cycles. Fractions of
  // a megahertz are dropped.
  const uint64_t cyclesPerUs = peripherals_->cpuHz() / 1000000;
  switch (command[0]) {
    case BootRom::kReadEeprom:
    case BootRom::kWriteEeprom: {
      const uint32_t address = command[1], ram = command[2], count = command[3];
      // Comparing count with the space left avoids address + count, which could wrap around for a
      // huge count and pass.
      if (address > BootRom::kEepromSize || count > BootRom::kEepromSize - address)
        return kDstAddrError;
      if (ram < Chip::kRamStart || ram + count > Chip::kRamEnd) return kSrcAddrError;
      uint8_t* e = eeprom_.data() + address;
      if (command[0] == BootRom::kReadEeprom) {
        uc_mem_write(uc_, ram, e, count);
        cycles_ += cyclesPerUs * kEepromReadUsPerByte * std::max<uint32_t>(count, 1);
      } else {
        uc_mem_read(uc_, ram, e, count);
        eeprom_.sync(address, count);
        // Counts the pages touched, not just the bytes: 8 bytes at address 60 cross a boundary,
        // and (60 + 8 + 63) / 64 = 2 pages.
        const uint64_t pages = (address % kEepromPage + count + kEepromPage - 1) / kEepromPage;
        cycles_ += cyclesPerUs * kEepromWriteUsPerPage * pages;
      }
      return kCmdSuccess;
    }
    case BootRom::kPrepare:
      // The upper bound also keeps the shift below inside the 32-bit mask. Bits add up over
      // several prepare calls until the next write or erase command.
      if (command[1] > command[2] || command[2] > 28) return kInvalidSector;
      for (uint32_t s = command[1]; s <= command[2]; ++s) prepared_ |= 1u << s;
      return kCmdSuccess;
    case BootRom::kCopyRamToFlash:
    case BootRom::kEraseSectors:
    case BootRom::kErasePages: {
      const uint32_t status = iapFlash(command);
      // Cleared whatever the status, so a refused command also uses up the preparation.
      prepared_ = 0;  // every write or erase needs its own prepare
      return status;
    }
    default:
      return kInvalidCommand;
  }
}

// Erases from up to but not including to, in both the state copy and the engine's memory, so image
// bytes in that range go as well. Callers must have checked the range and the preparation.
void BoardRunner::eraseFlash(uint32_t from, uint32_t to) {
  std::memset(flash_.data() + from, 0xFF, to - from);
  flash_.sync(from, to - from);
  uc_mem_write(uc_, from, flash_.data() + from, to - from);
  // The engine may hold translated blocks from this range and would go on running the old code
  // without this.
  uc_ctl_remove_cache(uc_, from, to);
  // Time is counted in started 4 KB units: 256 bytes cost one unit, 100 ms, and a 32 KB sector
  // costs eight, 800 ms.
  cycles_ += peripherals_->cpuHz() / 1000000 * kEraseUsPer4K * ((to - from + 4095) / 4096);
}

uint32_t BoardRunner::iapFlash(const uint32_t* command) {
  const auto sectorStart = [](uint32_t s) {
    return s < 24 ? s * 0x1000 : 0x18000 + (s - 24) * 0x8000;
  };
  const auto preparedFor = [this](uint32_t from, uint32_t to) {
    // The end is exclusive, so to - 1 is the last byte touched. Using to itself would demand the
    // next sector as well when a range ends on a sector boundary.
    for (uint32_t s = sectorOf(from); s <= sectorOf(to - 1); ++s) {
      if (!(prepared_ & (1u << s))) return false;
    }
    return true;
  };
  if (command[0] == BootRom::kEraseSectors) {
    if (command[1] > command[2] || command[2] > 28) return kInvalidSector;
    const uint32_t from = sectorStart(command[1]);
    const uint32_t to = command[2] == 28 ? Chip::kFlashSize : sectorStart(command[2] + 1);
    if (!preparedFor(from, to)) return kSectorNotPrepared;
    eraseFlash(from, to);
    return kCmdSuccess;
  }
  if (command[0] == BootRom::kErasePages) {
    const uint32_t pages = Chip::kFlashSize / BootRom::kPageSize;
    if (command[1] > command[2] || command[2] >= pages) return kParamError;
    const uint32_t from = command[1] * BootRom::kPageSize,
                   to = (command[2] + 1) * BootRom::kPageSize;
    if (!preparedFor(from, to)) return kSectorNotPrepared;
    eraseFlash(from, to);
    return kCmdSuccess;
  }
  const uint32_t dst = command[1], src = command[2], count = command[3];
  if (dst % BootRom::kPageSize || dst >= Chip::kFlashSize) return kDstAddrError;
  if (src % 4 || src < Chip::kRamStart || src >= Chip::kRamEnd) return kSrcAddrError;
  // Limiting count to these four sizes comes before the two sums below, so neither can wrap
  // around. The order of the checks also decides which status is returned when several arguments
  // are wrong.
  if (count != 256 && count != 512 && count != 1024 && count != 4096) return kCountError;
  if (dst + count > Chip::kFlashSize) return kDstAddrError;
  if (src + count > Chip::kRamEnd) return kSrcAddrError;
  if (!preparedFor(dst, dst + count)) return kSectorNotPrepared;
  std::vector<uint8_t> data(count), chip(count);
  uc_mem_read(uc_, src, data.data(), count);
  // The chip's present bytes are read separately from flash_, because under the program image the
  // two can hold different values.
  uc_mem_read(uc_, dst, chip.data(), count);
  // Programming only clears bits: what was not erased keeps the AND of both.
  for (uint32_t i = 0; i < count; ++i) {
    // For example, 0xF0 programmed with 0x3C leaves 0x30. An erased 0xFF takes the new byte
    // unchanged.
    flash_.data()[dst + i] &= data[i];
    chip[i] &= data[i];
  }
  flash_.sync(dst, count);
  uc_mem_write(uc_, dst, chip.data(), count);
  uc_ctl_remove_cache(uc_, dst, dst + count);
  cycles_ += peripherals_->cpuHz() / 1000000 * kProgramUsPerPage * (count / BootRom::kPageSize);
  return kCmdSuccess;
}

// ---- what the run leaves ----

bool BoardRunner::save(std::string* error) {
  // Only the card is written here. Changes to the EEPROM and flash were passed to sync() as they
  // happened.
  if (setup_.card.empty() || !peripherals_->cardWritten()) return true;
  const std::vector<uint8_t>& image = peripherals_->card().image();
  // Opening for both input and output keeps the existing file without truncating it, and fails if
  // the file is gone.
  std::ofstream out(setup_.card, std::ios::binary | std::ios::in | std::ios::out);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  out.close();
  // One test after close() covers a failed open, a short write and an error in the final flush.
  if (!out) {
    *error = "cannot write the card image '" + setup_.card + "'";
    return false;
  }
  return true;
}

std::vector<uint8_t> BoardRunner::screenBuffer() const {
  const auto at = symbols_.address("_ZN12ScreenBuffer8g_pixelsE");
  if (!at) return {};
  constexpr int kW = 220, kH = 176;
  std::vector<uint8_t> packed(kW * kH / 2), out(kW * kH);
  uc_mem_read(uc_, *at, packed.data(), packed.size());
  // Two pixels share a byte, so 19360 bytes become 38720 indexes. A byte of 0x3A gives 3 and then
  // 10.
  for (size_t i = 0; i < packed.size(); ++i) {
    out[2 * i] = packed[i] >> 4;  // the left pixel in the high nibble
    out[2 * i + 1] = packed[i] & 0xF;
  }
  return out;
}

void BoardRunner::markCosts() {
  marked_.clear();
  for (const auto& [address, b] : blocks_) marked_[address] = b.runs;
}

// Sums block costs by function name. Interrupt entry and return, boot ROM calls and idle time are
// charged outside the blocks, so these totals can be less than the cycles that passed.
std::vector<std::pair<std::string, uint64_t>> BoardRunner::costsByFunction() const {
  std::map<std::string, uint64_t> byName;
  for (const auto& [address, b] : blocks_) {
    const auto it = marked_.find(address);
    // A block first run after the last markCosts() has no entry in marked_, so all its runs count.
    // One that ran 10 times before the mark and 14 in all counts 4.
    const uint64_t runs = b.runs - (it == marked_.end() ? 0 : it->second);
    if (!runs) continue;
    std::string name = haveSymbols_ ? symbols_.functionAt(address) : "";
    if (name.empty()) name = hex(address);
    byName[name] += runs * b.cycles;
  }
  std::vector<std::pair<std::string, uint64_t>> out(byName.begin(), byName.end());
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}
