// The buttons the program was given in the window, frame by frame, as a key script
// (sim/core/KeyScript.h) that gives a fresh run the same buttons in the same frames: `down` and
// `up` where a button changes, `wait N` for the frames between.
#pragma once
#include <cstdint>
#include <string>

class KeyRecorder {
 public:
  // The buttons of the next frame (bit n = button n).
  void frame(uint8_t buttons);
  // The script so far, after `header` (comment lines).
  std::string script(const std::string& header) const;
  uint64_t frames() const { return frames_; }

 private:
  void flushWait();

  std::string body_;
  uint8_t held_ = 0;
  uint32_t waiting_ = 0;  // frames with held_ since the last change
  uint64_t frames_ = 0;
};
