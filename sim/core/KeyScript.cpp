/*
 * Parses a script into steps_ and plays it with a cursor: at_ is the step, done_ the frames it has
 * played, and down_ the mask of keys held between steps. nextFrame() first lets
 * runPendingActions() work through the steps that take no frame, then plays one frame of the step
 * it stopped at. keysSoFar() reads the same cursor to write the played part back as script text.
 * The end of the script, `quit` and a failed capture all leave by throwing SimStop.
 */
#include "sim/core/KeyScript.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "platform/Buttons.h"
#include "platform/host/HeapMeter.h"
#include "platform/host/SimStop.h"
#include "sim/core/Capture.h"

namespace {

// The position is the key's number and its bit in the masks: LEFT is bit 0, A is bit 4 (mask 16).
// parseKey reads the first Pokitto::kNumButtons entries, so the table must not be shorter than
// that.
const char* const kKeyNames[] = {"LEFT", "UP", "RIGHT", "DOWN", "A", "B", "C"};

bool parseKey(const std::string& word, uint8_t* key) {
  for (uint8_t i = 0; i < Pokitto::kNumButtons; ++i) {
    if (word == kKeyNames[i]) {
      *key = i;
      return true;
    }
  }
  return false;
}

bool parseCount(const std::string& word, uint32_t* n) {
  // Nine digits give at most 999999999, which fits 32 bits, so the conversion below cannot
  // overflow or throw. Signs fail the digit test.
  if (word.empty() || word.size() > 9) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  *n = static_cast<uint32_t>(std::stoul(word));
  return true;
}

}  // namespace

bool KeyScript::parse(const std::string& text, const std::string& name, std::string* error) {
  // Rewinds playback along with the steps, so one object can take a new script; the capture hook
  // stays set.
  steps_.clear();
  text_ = text;
  name_ = name;
  at_ = 0;
  done_ = 0;
  down_ = 0;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Blank and comment-only lines make no step but have been counted in lineNo, so messages name
    // the line as the user's editor shows it.
    if (w.empty()) continue;
    // Drops the steps parsed so far, so that a refused script plays nothing, and returns false for
    // the caller to pass on.
    auto fail = [&](const std::string& message) {
      if (error) *error = name + ":" + std::to_string(lineNo) + ": " + message;
      steps_.clear();
      return false;
    };
    // The line number stays with the step because a capture can fail long after parsing, and its
    // message needs it.
    Step step{Wait, 0, 0, "", lineNo};
    const std::string& cmd = w[0];
    if (cmd == "wait") {
      if (w.size() != 2 || !parseCount(w[1], &step.count)) return fail("expected 'wait N'");
      step.kind = Wait;
    } else if (cmd == "press" || cmd == "down" || cmd == "up") {
      if (w.size() != 2) return fail("expected '" + cmd + " KEY'");
      if (!parseKey(w[1], &step.key)) return fail("unknown key '" + w[1] + "'");
      step.kind = cmd == "press" ? Press : cmd == "down" ? Down : Up;
    } else if (cmd == "hold") {
      if (w.size() != 3) return fail("expected 'hold KEY N'");
      if (!parseKey(w[1], &step.key)) return fail("unknown key '" + w[1] + "'");
      if (!parseCount(w[2], &step.count)) return fail("expected a frame count, not '" + w[2] + "'");
      step.kind = Hold;
    } else if (cmd == "png" || cmd == "lcd" || cmd == "fb") {
      if (w.size() != 2) return fail("expected '" + cmd + " FILE'");
      step.kind = cmd == "png" ? Png : cmd == "lcd" ? Lcd : Fb;
      step.path = w[1];
    } else if (cmd == "quit") {
      if (w.size() != 1) return fail("expected 'quit'");
      step.kind = Quit;
    } else {
      return fail("unknown command '" + cmd + "'");
    }
    steps_.push_back(step);
  }
  return true;
}

bool KeyScript::load(const std::string& path, std::string* error) {
  std::stringstream text;
  if (path == "-") {
    text << std::cin.rdbuf();
    return parse(text.str(), "<stdin>", error);
  }
  std::error_code ec;
  // On Linux a folder can be opened for reading and fails only at the first read; testing for it
  // here gives a clearer message.
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = "script '" + path + "' is a folder, not a file";
    return false;
  }
  // Read to the end with its errors seen: a file that opens but cannot be read is refused.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  bool ok = f != nullptr;
  char buffer[4096];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    text.write(buffer, std::streamsize(n));
  if (f) {
    ok = ok && !std::ferror(f);
    std::fclose(f);
  }
  if (!ok) {
    if (error) *error = "cannot read script '" + path + "'";
    return false;
  }
  return parse(text.str(), path, error);
}

void KeyScript::runAction(const Step& step) {
  // Picture buffers and file work belong to the simulator, so they stay out of the program's heap
  // figure.
  const HeapMeter::Paused paused;
  std::string error;
  bool ok = true;
  switch (step.kind) {
    case Png:
      ok = Capture::writePng(step.path, &error);
      break;
    case Lcd:
      ok = Capture::writeLcd(step.path, &error);
      break;
    case Fb:
      ok = Capture::writeFb(step.path, &error);
      break;
    default:
      break;
  }
  if (!ok) {
    throw SimStop{SimStop::Fault, SimExit::kUsage,
                  name_ + ":" + std::to_string(step.line) + ": " + error};
  }
  // at_ still points at this capture while the hook runs, so keysSoFar() called from it gives the
  // keys that led up to the picture.
  if (captureHook_) captureHook_(step.path, captureUser_);
}

void KeyScript::setCaptureHook(CaptureHook hook, void* user) {
  captureHook_ = hook;
  captureUser_ = user;
}

std::string KeyScript::keysSoFar() const {
  std::string out;
  for (size_t i = 0; i < steps_.size() && i <= at_; ++i) {
    const Step& s = steps_[i];
    // The step under way counts with the frames it has played.
    const bool current = i == at_;
    // A step that has played no frame adds nothing. For "press A", "wait 5" after four frames, the
    // press is complete and the wait has done_ 2, so the result is "press A", "wait 2".
    if (current && done_ == 0) break;
    const uint32_t count = current ? done_ : s.count;
    switch (s.kind) {
      case Wait:
        out += "wait " + std::to_string(count) + "\n";
        break;
      case Press:
        out += std::string("press ") + kKeyNames[s.key] + "\n";
        break;
      case Hold:
        out += std::string("hold ") + kKeyNames[s.key] + " " + std::to_string(count) + "\n";
        break;
      case Down:
        out += std::string("down ") + kKeyNames[s.key] + "\n";
        break;
      case Up:
        out += std::string("up ") + kKeyNames[s.key] + "\n";
        break;
      default:
        break;
    }
  }
  return out;
}

// Stops at the first step that needs a frame or quits, without consuming it, so calling it again
// there does nothing.
void KeyScript::runPendingActions() {
  while (at_ < steps_.size()) {
    const Step& s = steps_[at_];
    if (s.kind == Png || s.kind == Lcd || s.kind == Fb) {
      runAction(s);
    } else if (s.kind == Down) {
      down_ |= 1u << s.key;
    } else if (s.kind == Up) {
      down_ &= ~(1u << s.key);
    } else if ((s.kind == Wait || s.kind == Hold) && s.count == 0) {
      // `hold KEY 0` takes no frame but still releases a key that `down` had put down, just as a
      // longer hold does when it ends.
      if (s.kind == Hold) down_ &= ~(1u << s.key);
    } else {
      return;  // a frame, or quit
    }
    ++at_;
    done_ = 0;
  }
}

uint8_t KeyScript::nextFrame() {
  runPendingActions();
  if (at_ >= steps_.size()) throw SimStop{SimStop::ScriptEnd, SimExit::kNormal, "script ended"};
  const Step& s = steps_[at_];
  const uint8_t key = static_cast<uint8_t>(1u << s.key);
  uint8_t mask = down_;
  uint32_t frames = 1;
  switch (s.kind) {
    case Wait:
      frames = s.count;
      break;
    case Press:
      frames = 2;
      // The second frame shows the key released even if `down` was holding it. With LEFT held,
      // `press A` gives the masks 17 and then 1.
      mask = done_ == 0 ? (down_ | key) : (down_ & ~key);
      break;
    case Hold:
      frames = s.count;
      mask = down_ | key;
      break;
    case Quit:
      // at_ stays on the quit step, so a further call throws again.
      throw SimStop{SimStop::Quit, SimExit::kNormal, "quit"};
    default:
      break;
  }
  // Counts the frame being returned, so `wait 1` is finished by this very call. mask was worked
  // out before down_ changes, which keeps the key in the last frame of a hold: `hold A 2` gives
  // 16, 16, and the next step starts without it.
  if (++done_ >= frames) {
    if (s.kind == Hold || s.kind == Press) down_ &= ~key;
    ++at_;
    done_ = 0;
  }
  return mask;
}
