// The speaker and the music stream: unsigned 8-bit mono at 11025 Hz from a file, looping,
// played as virtual time passes (the device's timer-0 interrupt does it there).
#include "platform/Sound.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Eeprom.h"
#include "platform/SDFileSystem.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "platform/host/WavWriter.h"

volatile uint32_t streamcounter = 0;

namespace {

constexpr uint32_t kRate = 11025;

struct Stream {
  FileHandle* card = nullptr;   // a file on the card
  std::FILE* host = nullptr;    // or a host file, when no card file system is mounted
  uint8_t buffer[512];
  size_t have = 0;
  size_t at = 0;
  bool playing = false;
  bool empty = false;
} g_stream;

uint8_t g_volume = 255;
bool g_amp = false;
uint64_t g_lastSample = 0;
WavWriter g_wav;
HostDevice::SoundTap g_tap = nullptr;  // a front end's live output, kept across resets
void* g_tapUser = nullptr;
std::string g_streamRoot = ".";

void closeStream() {
  if (g_stream.card) g_stream.card->close();
  if (g_stream.host) std::fclose(g_stream.host);
  g_stream.card = nullptr;
  g_stream.host = nullptr;
  g_stream.have = g_stream.at = 0;
  g_stream.playing = false;
  g_stream.empty = false;
}

size_t readStream(uint8_t* dst, size_t n) {
  if (g_stream.card) {
    const ssize_t got = g_stream.card->read(dst, n);
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  if (g_stream.host) return std::fread(dst, 1, n, g_stream.host);
  return 0;
}

void rewindStream() {
  if (g_stream.card) g_stream.card->lseek(0, 0);
  if (g_stream.host) std::fseek(g_stream.host, 0, SEEK_SET);
}

// The next sample of the stream; false when the file holds none at all.
bool nextSample(uint8_t* out) {
  if (g_stream.at >= g_stream.have) {
    g_stream.have = readStream(g_stream.buffer, sizeof g_stream.buffer);
    g_stream.at = 0;
    if (!g_stream.have) {
      // End of the file: play it again from the start; the elapsed count starts again.
      rewindStream();
      streamcounter = 0;
      g_stream.have = readStream(g_stream.buffer, sizeof g_stream.buffer);
      if (!g_stream.have) {
        g_stream.empty = true;
        return false;
      }
    }
  }
  *out = g_stream.buffer[g_stream.at++];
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
  g_streamRoot = config.streamRoot.empty() ? "." : config.streamRoot;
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
  const bool feeding = g_stream.playing && !g_stream.empty && soundInterruptEnabled();
  const bool output = g_wav.isOpen() || g_tap;
  if (!feeding && !output) return;
  uint8_t out[1024];
  size_t n = 0;
  auto flush = [&] {
    if (g_wav.isOpen()) g_wav.write(out, n);
    if (g_tap) g_tap(out, n, g_tapUser);
    n = 0;
  };
  while (count--) {
    uint8_t s = 128;
    if (g_stream.playing && !g_stream.empty && soundInterruptEnabled()) {
      uint8_t raw;
      if (nextSample(&raw)) {
        streamcounter = streamcounter + 1;
        if (g_amp) s = static_cast<uint8_t>(128 + (static_cast<int>(raw) - 128) * g_volume / 255);
      }
    }
    if (output) {
      out[n++] = s;
      if (n == sizeof out) flush();
    }
  }
  if (n) flush();
}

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
  if (!path) return 0;
  if (sdFs) g_stream.card = sdFs->open(path, O_RDONLY_);
  if (!g_stream.card && !sdFs) {
    std::string p = path;
    while (!p.empty() && p[0] == '/') p.erase(0, 1);
    g_stream.host = std::fopen((g_streamRoot + "/" + p).c_str(), "rb");
  }
  if (!g_stream.card && !g_stream.host) return 0;
  g_stream.playing = true;
  return 1;
}

void playMusicStream() {
  HostDevice::serviceSound();
  if (g_stream.card || g_stream.host) g_stream.playing = true;
}

void pauseMusicStream() {
  HostDevice::serviceSound();
  g_stream.playing = false;
}

uint32_t getMusicStreamElapsedSec() { return streamcounter / kRate; }

}  // namespace Sound
}  // namespace Pokitto
