/*
 * Draws the LCD picture into an SDL window and gathers key events for the frame loop. open() comes
 * first, as present() and setState() use what it creates. poll() turns events into state that the
 * take functions hand out afterwards: held and tapped buttons, and counters of requests still to
 * be served. present() and poll() share repaint_, by which an uncovered or resized window is
 * redrawn though its picture is unchanged.
 */
#include "SdlWindow.h"

#include <SDL.h>

#include <cstring>

namespace {
const char* const kTitle =
    "Quernfold  (arrows; Z/Enter = A, X/Backspace = B, C; F12 = picture, G = GIF; P = pause, "
    "N = step, F = 4x)";
}  // namespace

// Undoes open() in reverse, and copes with one that stopped halfway, as what was not made is null.
SdlWindow::~SdlWindow() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::open(std::string* error) {
  // SDL reads this hint when a texture is created, so it has to be set before.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp 3 x 3 pixels
  // The window can be made larger; the picture then grows by whole multiples, centred.
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 220 * kScale,
                             176 * kScale, SDL_WINDOW_RESIZABLE);
  if (window_) SDL_SetWindowMinimumSize(window_, 220, 176);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_ && window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_) {
    SDL_RenderSetLogicalSize(renderer_, 220, 176);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 220, 176);
  }
  // A missing texture covers every failure above, since each step needs the one before.
  if (!texture_) {
    *error = SDL_GetError();
    return false;
  }
  return true;
}

void SdlWindow::present(const uint16_t* lcd) {
  // shown_ starts all zero, so a black first picture would match it; repaint_ starting true gets
  // it drawn.
  if (!repaint_ && std::memcmp(shown_, lcd, sizeof shown_) == 0) return;
  std::memcpy(shown_, lcd, sizeof shown_);
  repaint_ = false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < 176; ++y) {
    // The pitch is in bytes and may exceed the 880 that 220 pixels take.
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < 220; ++x) {
      const uint16_t c = lcd[y * 220 + x];
      const uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
      // Full red, 0xF800, becomes 0xFFFF0000.
      row[x] = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
  }
  SDL_UnlockTexture(texture_);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// The numbers are the bits of the button mask, in the order of KeyRecorder's names.
int SdlWindow::buttonForKey(int key) {
  switch (key) {
    case SDLK_LEFT:
      return 0;
    case SDLK_UP:
      return 1;
    case SDLK_RIGHT:
      return 2;
    case SDLK_DOWN:
      return 3;
    case SDLK_z:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 4;
    case SDLK_x:
    case SDLK_BACKSPACE:
      return 5;
    case SDLK_c:
      return 6;
    default:
      return -1;
  }
}

void SdlWindow::poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_KEYDOWN:
        // Auto-repeat would otherwise count a held P or F12 as more presses.
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE) closed_ = true;
        if (e.key.keysym.sym == SDLK_F12) ++screenshots_;
        if (e.key.keysym.sym == SDLK_p) ++requests_[kPause];
        if (e.key.keysym.sym == SDLK_n) ++requests_[kStep];
        if (e.key.keysym.sym == SDLK_f) ++requests_[kFast];
        if (e.key.keysym.sym == SDLK_g) ++requests_[kGif];
        if (int b = buttonForKey(e.key.keysym.sym); b >= 0) {
          held_ |= uint8_t(1u << b);
          tapped_ |= uint8_t(1u << b);
        }
        break;
      case SDL_KEYUP:
        if (int b = buttonForKey(e.key.keysym.sym); b >= 0) held_ &= uint8_t(~(1u << b));
        break;
      case SDL_WINDOWEVENT:
        // Keys let go while the window was in the background would stay held for ever.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) held_ = 0;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          repaint_ = true;
        break;
      default:
        break;
    }
  }
}

uint8_t SdlWindow::takeButtons() {
  // A key pressed and released within one poll() is gone from held_ but still in tapped_, so it
  // lasts one frame.
  const uint8_t mask = held_ | tapped_;
  tapped_ = 0;
  return mask;
}

bool SdlWindow::takeRequest(Request r) {
  if (!requests_[r]) return false;
  --requests_[r];
  return true;
}

void SdlWindow::setState(const std::string& state) {
  // Skips the 9 letters of the name, so that "paused" gives "Quernfold [paused]" followed by the
  // key list.
  const std::string title = state.empty() ? kTitle : "Quernfold [" + state + "]" + (kTitle + 9);
  SDL_SetWindowTitle(window_, title.c_str());
}

bool SdlWindow::takeScreenshotRequest() {
  if (!screenshots_) return false;
  --screenshots_;
  return true;
}
