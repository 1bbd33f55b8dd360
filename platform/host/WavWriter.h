// Records 8-bit unsigned mono samples into a WAV file; the header is completed on close.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  ~WavWriter();
  bool open(const std::string& path, uint32_t sampleRate, std::string* error);
  bool isOpen() const { return file_ != nullptr; }
  void write(const uint8_t* samples, size_t count);
  void close();

 private:
  void writeHeader();
  std::FILE* file_ = nullptr;
  uint32_t rate_ = 0;
  uint64_t samples_ = 0;
};
