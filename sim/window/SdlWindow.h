// The simulator's window: the LCD scaled by 3 with square pixels, and the keyboard as the
// device's seven buttons (arrows; Z or Enter = A, X or Backspace = B, C = C). F12 asks for a
// PNG of the screen, G starts or ends a GIF; P pauses or resumes the run, N steps one frame, F
// runs it at 4x speed or back at 1x; closing the window or Escape ends the run.
#pragma once
#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class SdlWindow {
 public:
  static constexpr int kScale = 3;

  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window (SDL's video must be initialised). False with SDL's message.
  bool open(std::string* error);
  // Shows 220 x 176 RGB565 pixels, each channel widened to 8 bits by bit replication. A
  // picture the same as the one shown is not drawn again, unless the window needs repainting.
  void present(const uint16_t* lcd);
  // Handles the pending window and keyboard events.
  void poll();
  // The buttons for the next frame (bit n = button n): those held now, and those pressed and
  // released again since the last call, so a quick tap is never lost between two frames.
  uint8_t takeButtons();
  bool closed() const { return closed_; }
  // True once for each F12 press.
  bool takeScreenshotRequest();
  // The developer's keys, true once for each press: P, N, F and G.
  enum Request { kPause, kStep, kFast, kGif, kRequests };
  bool takeRequest(Request r);
  // The window's title: its keys, and `state` ("paused", "4x") when not empty.
  void setState(const std::string& state);

  // Which button (0..6) a key stands for, or -1.
  static int buttonForKey(int sdlKeycode);

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint8_t held_ = 0;
  uint8_t tapped_ = 0;
  bool closed_ = false;
  bool repaint_ = true;
  uint16_t shown_[220 * 176] = {};
  int screenshots_ = 0;
  int requests_[kRequests] = {};
};
