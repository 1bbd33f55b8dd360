/*
 * Plays the device's samples through an SDL output queue. Opening it starts playback on a cushion
 * of silence; after that push, which tap calls on the object it gets as user pointer, appends
 * blocks of samples.
 */
#include "SdlAudio.h"

#include <SDL.h>

#include <vector>

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
}

bool SdlAudio::open(std::string* error) {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    *error = SDL_GetError();
    return false;
  }
  // A little silence first, so that the first frames do not run the queue dry.
  std::vector<uint8_t> silence(kRate / 16, 128);
  SDL_QueueAudio(device_, silence.data(), uint32_t(silence.size()));
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::push(const uint8_t* samples, size_t count) {
  if (!device_ || !count) return;
  // One sample is one byte, so above 11025 / 4 = 2756 queued bytes the whole block is dropped.
  if (SDL_GetQueuedAudioSize(device_) > uint32_t(kRate / 4)) return;
  SDL_QueueAudio(device_, samples, uint32_t(count));
}

void SdlAudio::tap(const uint8_t* samples, size_t count, void* self) {
  static_cast<SdlAudio*>(self)->push(samples, count);
}
