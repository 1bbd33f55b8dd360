#include "browser/HexViewer.h"

#include "platform/Pokitto.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

using namespace Pokitto;

namespace {

// The EEPROM hex editor's rows and columns; the label column grows with its digits.
constexpr int16_t kRowPitch = 10;
constexpr int16_t kTextTop = 13;
constexpr int16_t kHexPitch = 14;
constexpr int16_t kDigitAdvance = 6;

int16_t rowY(uint32_t row) { return static_cast<int16_t>(kRowPitch * row + kTextTop); }

bool printable(uint8_t c) { return c >= 0x20 && c <= 0x7F; }

}  // namespace

HexViewer::HexViewer(const std::string& path) {
  opened_ = file_.open(path);
  const uint32_t size = file_.size();
  const uint32_t last = size ? size - 1 : 0;
  while (digits_ < 8 && (last >> (4 * digits_)) != 0) digits_++;
  const uint32_t rows = (size + kRowBytes - 1) / kRowBytes;
  lastTop_ = rows > kRows ? (rows - kRows) * kRowBytes : 0;
  load();
}

void HexViewer::moveTo(uint32_t offset) {
  top_ = offset - offset % kRowBytes;
  if (top_ > lastTop_) top_ = lastTop_;
  load();
}

void HexViewer::load() {
  shown_ = file_.read(top_, page_, kPageBytes);
  redraw_ = true;
}

bool HexViewer::update() {
  if (Buttons::pressed(BTN_B)) return false;
  uint32_t to = top_;
  if (Buttons::repeat(BTN_UP, 2)) {
    to = top_ >= kRowBytes ? top_ - kRowBytes : 0;
  } else if (Buttons::repeat(BTN_DOWN, 2)) {
    to = top_ + kRowBytes;
  } else if (Buttons::repeat(BTN_RIGHT, 5)) {
    to = lastTop_ - top_ > kPageBytes ? top_ + kPageBytes : lastTop_;
  } else if (Buttons::repeat(BTN_LEFT, 5)) {
    to = top_ >= kPageBytes ? top_ - kPageBytes : 0;
  }
  if (to != top_ && to <= lastTop_) moveTo(to);
  return true;
}

void HexViewer::draw() {
  if (!redraw_) return;
  redraw_ = false;
  const int16_t labelWidth = int16_t(kDigitAdvance * int(digits_) + 2);
  const int16_t hexLeft = int16_t(labelWidth + 2);
  // The characters end at the screen's edge; with eight digits they move closer together.
  const int16_t charPitch = digits_ > 7 ? 6 : 7;
  const int16_t charLeft = int16_t(Display::width - 1 - int(kRowBytes) * charPitch);
  Display::setColor(Palette::kSurface);
  Display::fillRect(labelWidth, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  Display::setColor(Palette::kDim);
  Display::fillRect(0, Layout::kScreenTop, labelWidth, Layout::kScreenHeight);
  for (uint32_t r = 0; r < kRows && r * kRowBytes < shown_; ++r) {
    const int16_t y = rowY(r);
    Display::setColor(Palette::kTextOnDark);
    Display::setCursor(1, y);
    Display::printf("%0*lx", int(digits_), static_cast<unsigned long>(top_ + kRowBytes * r));
    Display::setColor(Palette::kText);
    for (uint32_t i = 0; i < kRowBytes && r * kRowBytes + i < shown_; ++i) {
      const uint8_t value = page_[r * kRowBytes + i];
      Display::setCursor(int16_t(hexLeft + kHexPitch * int(i)), y);
      Display::printf("%02x", value);
      Display::setCursor(int16_t(charLeft + charPitch * int(i)), y);
      Display::print(printable(value) ? static_cast<char>(value) : '.');
    }
  }
}
