// The speaker: an 8-bit DAC on GPIO written by the timer-0 interrupt at 11025 Hz from a ring
// of samples, which the main loop refills from the music stream's file on the card.
#include "platform/Sound.h"

#include "platform/FileHandle.h"
#include "platform/SDFileSystem.h"
#include "platform/device/Board.h"
#include "platform/device/Chip.h"
#include "platform/device/DeviceKit.h"
#include "platform/device/Mmio.h"
#include "platform/device/SampleRing.h"

// Advanced in the interrupt and read from ordinary code, hence volatile; an aligned 32-bit load is
// one access, so no masking is needed.
volatile uint32_t streamcounter = 0;

namespace {

constexpr uint32_t kRate = 11025;
constexpr uint8_t kSilence = 128;

SampleRing g_ring;
volatile bool g_playing = false;
volatile uint8_t g_volume = 255;
volatile bool g_amp = false;
FileHandle* g_file = nullptr;

// The set and clear registers act only on the bits written as 1, so other pins of the port keep
// their state. For 0xA5, lo = 5 raises bits 0 and 2 and clears 1 and 3.
void dac(uint8_t s) {
  using namespace Chip;
  const uint32_t lo = s & 0x0F, hi = s >> 4;
  Mmio::write(gpioSet(Board::kDacLowPort), lo << Board::kDacLowShift);
  Mmio::write(gpioClr(Board::kDacLowPort), (~lo & 0x0F) << Board::kDacLowShift);
  Mmio::write(gpioSet(Board::kDacHighPort), hi << Board::kDacHighShift);
  Mmio::write(gpioClr(Board::kDacHighPort), (~hi & 0x0F) << Board::kDacHighShift);
}

void closeStream() {
  // Stopped first, so that the interrupt no longer takes samples while the file is closed and the
  // ring emptied.
  g_playing = false;
  if (g_file) g_file->close();
  g_file = nullptr;
  g_ring.clear();
}

}  // namespace

extern "C" void CT32B0_IRQHandler() {
  // Clears the match flag; left set, the interrupt would be entered again at once.
  Mmio::write(Chip::CT32B0 + Chip::Timer::IR, 1);
  uint8_t out = kSilence;
  uint8_t raw;
  const SampleRing::Take t = g_playing ? g_ring.take(&raw) : SampleRing::kEmpty;
  if (t != SampleRing::kEmpty) {
    // The count of samples played starts again with the file.
    streamcounter = t == SampleRing::kRestart ? 1 : streamcounter + 1;
    // With the amplifier off the samples are still taken and counted, so the elapsed time runs on.
    // Volume scales the signed distance from the middle: raw 228 at volume 128 gives 128 + 100 *
    // 128 / 255 = 178.
    if (g_amp)
      out = static_cast<uint8_t>(kSilence + (static_cast<int>(raw) - kSilence) * g_volume / 255);
  }
  dac(out);
}

namespace DeviceKit {

void soundBegin() {
  using namespace Chip;
  const uint32_t dirLo = gpioDir(Board::kDacLowPort), dirHi = gpioDir(Board::kDacHighPort);
  const uint32_t dirAmp = gpioDir(Board::kAmpEnable.port);
  Mmio::write(dirLo, Mmio::read(dirLo) | 0xFu << Board::kDacLowShift);
  Mmio::write(dirHi, Mmio::read(dirHi) | 0xFu << Board::kDacHighShift);
  Mmio::write(dirAmp, Mmio::read(dirAmp) | Board::kAmpEnable.mask());
  dac(kSilence);
  Mmio::write(Syscon::SYSAHBCLKCTRL, Mmio::read(Syscon::SYSAHBCLKCTRL) | kClockCt32b0);
  Mmio::write(CT32B0 + Timer::TCR, Timer::kReset);
  Mmio::write(CT32B0 + Timer::PR, 0);
  // Rounded to the nearest period, less one because the counter includes 0: 48000000 / 11025 gives
  // 4354 ticks, so 4353 is written.
  Mmio::write(CT32B0 + Timer::MR0, (kCpuKhz * 1000 + kRate / 2) / kRate - 1);
  Mmio::write(CT32B0 + Timer::MCR, Timer::kMr0Interrupt | Timer::kMr0ResetCounter);
  Mmio::write(CT32B0 + Timer::TCR, Timer::kEnable);
  Mmio::write(NVIC_ISER0, 1u << kIrqCt32b0);
}

void soundService() {
  // An empty or unreadable file plays silence.
  if (g_file && g_playing && !g_ring.refill(g_file)) g_playing = false;
}

}  // namespace DeviceKit

namespace Pokitto {
namespace Sound {

void ampEnable(uint8_t on) {
  g_amp = on != 0;
  const uint32_t reg =
      on ? Chip::gpioSet(Board::kAmpEnable.port) : Chip::gpioClr(Board::kAmpEnable.port);
  Mmio::write(reg, Board::kAmpEnable.mask());
}

uint8_t getVolume() { return g_volume; }

void setVolume(int volume) {
  g_volume = static_cast<uint8_t>(volume < 0 ? 0 : volume > 255 ? 255 : volume);
}

int playMusicStream(const char* path, uint8_t /*options*/) {
  closeStream();
  if (!path || !sdFs) return 0;
  g_file = sdFs->open(path, 0);
  if (!g_file) return 0;
  // Set before the first refill, since soundService skips a stream that is not playing.
  g_playing = true;
  DeviceKit::soundService();
  return 1;
}

void playMusicStream() {
  // Pausing leaves file and ring alone, so play resumes where it stopped.
  if (g_file) g_playing = true;
}

void pauseMusicStream() { g_playing = false; }

uint32_t getMusicStreamElapsedSec() { return streamcounter / kRate; }

}  // namespace Sound
}  // namespace Pokitto
