// The speaker through SDL audio: unsigned 8-bit mono at 11025 Hz, queued as the simulated
// device plays it. The queue is kept short (at most a quarter second), so the sound stays
// with the picture; what the device plays while the queue is full is dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class SdlAudio {
 public:
  static constexpr int kRate = 11025;

  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the default output device; false with SDL's message (the run goes on silent).
  bool open(std::string* error);
  void push(const uint8_t* samples, size_t count);
  // For HostDevice::setSoundTap, with the SdlAudio as user pointer.
  static void tap(const uint8_t* samples, size_t count, void* self);
  bool isOpen() const { return device_ != 0; }

 private:
  uint32_t device_ = 0;
};
