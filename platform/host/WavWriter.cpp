/*
 * Streams samples to a file behind a 44-byte header that is written twice: open() puts it down
 * with a length of zero to reserve the place, and close() rewrites it with the final count. Until
 * then the file declares no audio data.
 */
#include "platform/host/WavWriter.h"

#include <cerrno>
#include <cstring>

#include "platform/LittleEndian.h"

namespace {
using LittleEndian::write16;
using LittleEndian::write32;
}  // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, uint32_t sampleRate, std::string* error) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write audio file '" + path + "': " + std::strerror(errno);
    return false;
  }
  rate_ = sampleRate;
  samples_ = 0;
  writeHeader();
  return true;
}

void WavWriter::writeHeader() {
  uint8_t h[44];
  // The size field at offset 4 holds 36 + data in 32 bits; the cap keeps that sum at 0xFFFFFFF4 at
  // most, so it can't wrap.
  const uint32_t data = static_cast<uint32_t>(samples_ > 0xFFFFFFD0u ? 0xFFFFFFD0u : samples_);
  std::memcpy(h, "RIFF", 4);
  write32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  write32(h + 16, 16);
  write16(h + 20, 1);  // PCM
  write16(h + 22, 1);  // mono
  write32(h + 24, rate_);
  write32(h + 28, rate_);  // bytes per second
  write16(h + 32, 1);      // block align
  write16(h + 34, 8);      // bits per sample
  std::memcpy(h + 36, "data", 4);
  write32(h + 40, data);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, file_);
  // Back to the end, so that the samples written next follow the header instead of overwriting
  // data.
  std::fseek(file_, 0, SEEK_END);
}

void WavWriter::write(const uint8_t* samples, size_t count) {
  if (!file_ || !count) return;
  std::fwrite(samples, 1, count, file_);
  samples_ += count;
}

void WavWriter::close() {
  if (!file_) return;
  writeHeader();
  std::fclose(file_);
  file_ = nullptr;
}
