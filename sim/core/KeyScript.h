// A key script: one command per line, '#' starts a comment.
//   wait N         N frames, no key held (keys put down with `down` stay held)
//   press KEY      KEY held for one frame, then released for one frame
//   hold KEY N     KEY held for N frames, released from the next frame on
//   down KEY       KEY held from the next frame on, until `up KEY`
//   up KEY         KEY released from the next frame on
//   png FILE       the LCD as a PNG
//   lcd FILE       the LCD raw (220 x 176 little-endian RGB565 words)
//   fb FILE        the screen buffer raw (220 x 176 palette indices)
//   quit           ends the run
// KEY is LEFT, UP, RIGHT, DOWN, A, B or C. A script is a KeySource: each frame of input runs
// the captures that come before it; when the script is used up (after its last captures) or
// says `quit`, nextFrame() throws SimStop (ScriptEnd or Quit, exit code 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/KeySource.h"

class KeyScript : public KeySource {
 public:
  // Parses the script; false with "NAME:LINE: message" for the first bad line.
  bool parse(const std::string& text, const std::string& name, std::string* error);
  bool load(const std::string& path, std::string* error);  // "-" = standard input

  uint8_t nextFrame() override;
  // Runs the captures still pending at the current position (up to the next frame).
  void runPendingActions();
  bool finished() const { return at_ >= steps_.size(); }
  // The script as it was parsed.
  const std::string& text() const { return text_; }

  // The key commands the script has played so far, one a line, without its comments and
  // captures: a script that brings a fresh device to the same frame.
  std::string keysSoFar() const;
  // Called after each capture the script makes, with the capture's file (null: none).
  using CaptureHook = void (*)(const std::string& path, void* user);
  void setCaptureHook(CaptureHook hook, void* user);

 private:
  enum Kind { Wait, Press, Hold, Down, Up, Png, Lcd, Fb, Quit };
  struct Step {
    Kind kind;
    uint8_t key;
    uint32_t count;
    std::string path;
    int line;
  };
  void runAction(const Step& step);

  std::vector<Step> steps_;
  std::string text_;
  std::string name_;
  size_t at_ = 0;
  uint32_t done_ = 0;  // frames done in the current step
  uint8_t down_ = 0;
  CaptureHook captureHook_ = nullptr;
  void* captureUser_ = nullptr;
};
