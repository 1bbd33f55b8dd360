// The speaker and the music stream: unsigned 8-bit mono at 11025 Hz from a file on the card,
// looping. As on the device, two sides share a ring of RAM buffers: the timer-0 interrupt
// plays them sample by sample (here: as virtual time passes, serviceSound), and the frame
// update on the main loop refills the ones played out from the card, through the same file
// layer as everything else (feedStream, from Core::update). The main loop never waits for
// the sound: a buffer not refilled in time is a gap, in which the speaker is silent and the
// played count stands still.
#include "platform/Sound.h"

#include <algorithm>
#include <string>

#include "platform/SDFileSystem.h"
#include "platform/host/HeapMeter.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "platform/host/WavWriter.h"

volatile uint32_t streamcounter = 0;

namespace {

constexpr uint32_t kRate = 11025;
constexpr uint8_t kSilence = 128;

// One sector of the file per buffer, so that a refill is one sector read (two where the file
// ends and starts again). Four of them, 2 KB of the device's RAM, hold 186 ms of sound: a
// frame may take that long before the sound runs dry. Every buffer is filled whole, however
// short the file: one no longer than a buffer is read from the card once, and its later
// passes are copied from the pass before them, which lies in this buffer or the one before.
constexpr size_t kBufferSize = 512;
constexpr size_t kBuffers = 4;

// Where a buffer holds no start of the file.
constexpr size_t kNoRestart = kBufferSize;

struct Buffer {
  uint8_t data[kBufferSize];
  size_t length = 0;
  bool full = false;
  // The place of the file's first byte after a wrap: the played count starts again there,
  // and again every `restartEvery` samples after it (0: once).
  size_t restartAt = kNoRestart;
  size_t restartEvery = 0;
};

struct Stream {
  FileHandle* file = nullptr;
  Buffer buffers[kBuffers];
  size_t play = 0;    // the buffer the interrupt plays
  size_t at = 0;      // its next sample
  size_t fill = 0;    // the next buffer to refill (buffers are played and refilled in turn)
  bool dead = false;  // the file gives no more data (empty, or the card failed)
  bool playing = false;
  uint64_t written = 0;     // samples put into the buffers since the start
  uint64_t passBytes = 0;   // of the pass being read
  uint64_t period = 0;      // the length of a pass of the file; 0 until it first ends
  uint64_t secondPass = 0;  // where the second pass starts
} g_stream;

uint8_t g_volume = 255;
bool g_amp = false;
uint64_t g_lastSample = 0;
WavWriter g_wav;
HostDevice::SoundTap g_tap = nullptr;  // a front end's live output, kept across resets
void* g_tapUser = nullptr;
HostDevice::StreamStats g_stats;
uint64_t g_lastRefillFrame = 0;

void closeStream() {
  if (g_stream.file) g_stream.file->close();
  g_stream = Stream{};
}

// The interrupt's side: the next sample for the speaker.
uint8_t playSample() {
  if (!g_stream.playing || !HostDevice::soundInterruptEnabled()) return kSilence;
  Buffer& b = g_stream.buffers[g_stream.play];
  if (!b.full) {
    if (!g_stream.dead) ++g_stats.gapSamples;
    return kSilence;
  }
  if (g_stream.at == b.restartAt) {
    streamcounter = 0;
    if (b.restartEvery) b.restartAt += b.restartEvery;
  }
  const uint8_t raw = b.data[g_stream.at++];
  streamcounter = streamcounter + 1;
  if (g_stream.at == b.length) {
    b.full = false;
    g_stream.at = 0;
    g_stream.play = (g_stream.play + 1) % kBuffers;
  }
  if (!g_amp) return kSilence;
  return static_cast<uint8_t>(kSilence + (static_cast<int>(raw) - kSilence) * g_volume / 255);
}

// The sample at a place of the stream already written: every buffer before the one being
// filled is whole, so the place tells the buffer.
uint8_t writtenSample(uint64_t place) {
  return g_stream.buffers[(place / kBufferSize) % kBuffers].data[place % kBufferSize];
}

// Marks a start of the file at `have` in the buffer being filled (once, where the end of the
// file is read and the copying of passes begins at the same place).
void markRestart(Buffer& b, size_t have) {
  if (have == b.restartAt) return;
  if (b.restartAt == kNoRestart) {
    b.restartAt = have;
  } else if (!b.restartEvery) {
    b.restartEvery = have - b.restartAt;
  }
}

// Fills the buffer from `have` on with the passes of a file no longer than a buffer.
size_t copyPasses(Buffer& b, size_t have) {
  for (; have < kBufferSize; ++have, ++g_stream.written) {
    const uint64_t place = g_stream.written;
    if ((place - g_stream.secondPass) % g_stream.period == 0) markRestart(b, have);
    b.data[have] = writtenSample(place - g_stream.period);
  }
  return have;
}

// Reads the file into the buffer from `have` on, from its start again at its end; the number
// of samples in the buffer then (fewer than a buffer when the card fails or the file is empty).
size_t readPasses(Buffer& b, size_t have) {
  while (have < kBufferSize) {
    if (g_stream.period && g_stream.period <= kBufferSize) return copyPasses(b, have);
    const ssize_t got = g_stream.file->read(b.data + have, kBufferSize - have);
    if (got < 0) return have;
    if (got > 0) {
      have += static_cast<size_t>(got);
      g_stream.written += static_cast<uint64_t>(got);
      g_stream.passBytes += static_cast<uint64_t>(got);
      continue;
    }
    // The end of the file: a pass that gave nothing means there is nothing to loop.
    if (!g_stream.passBytes || g_stream.file->lseek(0, 0) != 0) return have;
    if (!g_stream.period) {
      g_stream.period = g_stream.passBytes;
      g_stream.secondPass = g_stream.written;
    }
    g_stream.passBytes = 0;
    markRestart(b, have);
  }
  return have;
}

// The main loop's side: fills the next free buffer from the file; at the file's end the same
// buffer goes on with the file's start, so that the loop has no gap. False when no buffer is
// free or the file gives nothing.
bool refillOne() {
  Buffer& b = g_stream.buffers[g_stream.fill];
  if (!g_stream.file || g_stream.dead || b.full) return false;
  // The interrupt goes on playing the other buffers while the card is read.
  HostDevice::serviceSound();
  b.restartAt = kNoRestart;
  b.restartEvery = 0;
  const size_t have = readPasses(b, 0);
  HostDevice::serviceSound();
  if (!have) {
    g_stream.dead = true;
    return false;
  }
  // A buffer left short ends the stream: the card failed, and the places of the samples no
  // longer follow the buffers.
  if (have < kBufferSize) g_stream.dead = true;
  b.length = have;
  b.full = true;
  g_stream.fill = (g_stream.fill + 1) % kBuffers;

  const uint64_t frame = HostDevice::framesConsumed();
  if (g_stats.refills)
    g_stats.maxFramesBetweenRefills =
        std::max(g_stats.maxFramesBetweenRefills, frame - g_lastRefillFrame);
  g_lastRefillFrame = frame;
  ++g_stats.refills;
  return true;
}

}  // namespace

namespace HostDevice {

bool resetSound(const DeviceConfig& config, std::string* error) {
  closeStream();
  g_wav.close();
  streamcounter = 0;
  g_volume = 255;
  g_amp = false;
  g_lastSample = 0;
  g_stats = StreamStats{};
  g_lastRefillFrame = 0;
  if (!config.audioOutPath.empty() && !g_wav.open(config.audioOutPath, kRate, error)) return false;
  return true;
}

void shutdownSound() {
  serviceSound();
  g_wav.close();
  closeStream();
}

void serviceSound() {
  const uint64_t target = VirtualTime::nowUs() * kRate / 1000000;
  if (target <= g_lastSample) return;
  uint64_t count = target - g_lastSample;
  g_lastSample = target;
  const bool output = g_wav.isOpen() || g_tap;
  if (!output && !g_stream.playing) return;
  uint8_t out[1024];
  size_t n = 0;
  auto flush = [&] {
    const HeapMeter::Paused paused;  // the recording and the front end's sound
    if (g_wav.isOpen()) g_wav.write(out, n);
    if (g_tap) g_tap(out, n, g_tapUser);
    n = 0;
  };
  while (count--) {
    const uint8_t s = playSample();
    if (output) {
      out[n++] = s;
      if (n == sizeof out) flush();
    }
  }
  if (n) flush();
}

void feedStream() {
  if (g_stream.playing) refillOne();
}

StreamStats streamStats() { return g_stats; }

void setSoundTap(SoundTap tap, void* user) {
  g_tap = tap;
  g_tapUser = user;
}

}  // namespace HostDevice

namespace Pokitto {
namespace Sound {

void ampEnable(uint8_t on) {
  HostDevice::serviceSound();
  g_amp = on != 0;
}

uint8_t getVolume() { return g_volume; }

void setVolume(int volume) {
  HostDevice::serviceSound();
  g_volume = static_cast<uint8_t>(std::clamp(volume, 0, 255));
}

int playMusicStream(const char* path, uint8_t) {
  HostDevice::serviceSound();
  closeStream();
  g_stats = HostDevice::StreamStats{};
  if (!path || !sdFs) return 0;
  g_stream.file = sdFs->open(path, O_RDONLY_);
  if (!g_stream.file) return 0;
  // The first buffers are read at once, so that the sound starts with the call.
  while (refillOne()) {
  }
  g_stream.playing = true;
  return 1;
}

void playMusicStream() {
  HostDevice::serviceSound();
  if (g_stream.file) g_stream.playing = true;
}

void pauseMusicStream() {
  HostDevice::serviceSound();
  g_stream.playing = false;
}

uint32_t getMusicStreamElapsedSec() { return streamcounter / kRate; }

}  // namespace Sound
}  // namespace Pokitto
