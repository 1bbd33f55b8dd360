/*
 * Writes button changes as script lines as they come, counting the unchanged frames between them
 * into one wait.
 */
#include "KeyRecorder.h"

namespace {
const char* const kKeys[7] = {"LEFT", "UP", "RIGHT", "DOWN", "A", "B", "C"};
}  // namespace

void KeyRecorder::flushWait() {
  if (waiting_) body_ += "wait " + std::to_string(waiting_) + "\n";
  waiting_ = 0;
}

void KeyRecorder::frame(uint8_t buttons) {
  ++frames_;
  if (buttons != held_) {
    flushWait();
    for (int b = 0; b < 7; ++b) {
      const uint8_t bit = static_cast<uint8_t>(1u << b);
      if ((held_ & bit) && !(buttons & bit)) body_ += std::string("up ") + kKeys[b] + "\n";
    }
    for (int b = 0; b < 7; ++b) {
      const uint8_t bit = static_cast<uint8_t>(1u << b);
      if (!(held_ & bit) && (buttons & bit)) body_ += std::string("down ") + kKeys[b] + "\n";
    }
    held_ = buttons;
  }
  // Counted after the change: A held in frames 1 and 2 and released in frame 3 gives down A, wait
  // 2, up A.
  ++waiting_;
}

std::string KeyRecorder::script(const std::string& header) const {
  std::string out = header + body_;
  // Adds the open wait without resetting it, so recording can go on afterwards.
  if (waiting_) out += "wait " + std::to_string(waiting_) + "\n";
  return out;
}
