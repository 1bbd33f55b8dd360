#include "browser/TextViewer.h"

#include "platform/Pokitto.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace {

// The frame and the text in it; the gauge right of the frame.
constexpr int16_t kFrameX = 2;
constexpr int16_t kFrameY = 12;
constexpr int16_t kFrameWidth = 208;
constexpr int16_t kFrameHeight = 162;
constexpr int16_t kTextX = 5;
constexpr int16_t kTextY = 15;
constexpr int16_t kLinePitch = 8;
constexpr int16_t kGaugeX = 213;
constexpr int16_t kGaugeWidth = 4;
constexpr int16_t kSliderHeight = 10;
// The advance of font5x7's glyphs and of its blank.
constexpr int kGlyphAdvance = 6;
constexpr int kBlankAdvance = 4;

bool continuation(int c) { return c >= 0x80 && c <= 0xBF; }

}  // namespace

TextViewer::TextViewer(const std::string& path) { opened_ = file_.open(path); }

void TextViewer::moveTo(uint32_t offset) {
  top_ = offset < file_.size() ? offset : file_.size();
  redraw_ = true;
}

uint32_t TextViewer::characterBytes(uint32_t at, int lead) {
  const uint32_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 1;
  for (uint32_t i = 1; i < length; i++)
    if (!continuation(file_.at(at + i))) return 1;
  return length;
}

uint32_t TextViewer::lineEnd(uint32_t start, std::string* glyphs) {
  uint32_t at = start;
  int width = 0;
  // After the last blank of the line: where a line too long for the frame is broken, when
  // that keeps at least half of it.
  uint32_t afterBlank = start;
  int blankWidth = 0;
  size_t blankGlyphs = 0, count = 0;
  for (;;) {
    const int c = file_.at(at);
    if (c < 0) return at;
    if (c == '\n') return at + 1;
    if (c == '\r' && file_.at(at + 1) == '\n') {
      at++;
      continue;
    }
    uint32_t bytes = 1;
    char glyph = char(c);
    if (c == '\t') {
      glyph = ' ';
    } else if (c < 0x20 || c >= 0x7F) {
      glyph = TextFit::kReplacement;
      bytes = characterBytes(at, c);
    }
    const int advance = glyph == ' ' ? kBlankAdvance : kGlyphAdvance;
    // The last glyph needs no spacing after it; a glyph always fits an empty line.
    if (width > 0 && width + advance - 1 > kRoom) {
      // A blank at the break goes with the line it ends.
      if (glyph == ' ') return at + bytes;
      if (afterBlank == start || 2 * blankWidth < kRoom) return at;
      if (glyphs) glyphs->resize(glyphs->size() - (count - blankGlyphs));
      return afterBlank;
    }
    width += advance;
    if (glyphs) glyphs->push_back(glyph);
    at += bytes;
    count++;
    if (glyph == ' ') {
      afterBlank = at;
      blankWidth = width;
      blankGlyphs = count;
    }
  }
}

uint32_t TextViewer::previousLine(uint32_t start) {
  if (start == 0) return 0;
  // The paragraph of the line before: after the last newline before the one that may end it.
  const uint32_t limit = start > kLookBack ? start - kLookBack : 0;
  uint32_t paragraph = limit;
  for (uint32_t q = start - 1; q > limit; q--) {
    if (file_.at(q - 1) == '\n') {
      paragraph = q;
      break;
    }
  }
  // Cut off at the look-back limit, it starts on a character.
  for (int i = 0; i < 3 && paragraph > 0 && paragraph < start && continuation(file_.at(paragraph));
       i++)
    paragraph++;
  uint32_t line = paragraph;
  for (;;) {
    const uint32_t next = lineEnd(line, nullptr);
    if (next >= start || next == line) return line;
    line = next;
  }
}

bool TextViewer::lineDown() {
  const uint32_t next = lineEnd(top_, nullptr);
  if (next >= file_.size() || next == top_) return false;
  top_ = next;
  return true;
}

bool TextViewer::lineUp() {
  if (top_ == 0) return false;
  top_ = previousLine(top_);
  return true;
}

bool TextViewer::update() {
  if (Buttons::pressed(BTN_B)) return false;
  bool moved = false;
  if (Buttons::repeat(BTN_UP, 2)) {
    moved = lineUp();
  } else if (Buttons::repeat(BTN_DOWN, 2)) {
    moved = lineDown();
  } else if (Buttons::repeat(BTN_RIGHT, 5)) {
    for (unsigned i = 0; i < kRows && lineDown(); i++) moved = true;
  } else if (Buttons::repeat(BTN_LEFT, 5)) {
    for (unsigned i = 0; i < kRows && lineUp(); i++) moved = true;
  }
  if (moved) redraw_ = true;
  return true;
}

void TextViewer::drawGauge() {
  Display::setColor(Palette::kDim);
  Display::fillRect(kGaugeX, kFrameY, kGaugeWidth, kFrameHeight);
  const uint64_t last = file_.size() > 1 ? file_.size() - 1 : 1;
  const int16_t y = int16_t(kFrameY + uint64_t(kFrameHeight - kSliderHeight) *
                                          (top_ < last ? top_ : last) / last);
  Display::setColor(Palette::kHighlight);
  Display::fillRect(kGaugeX, y, kGaugeWidth, kSliderHeight);
}

void TextViewer::draw() {
  if (!redraw_) return;
  redraw_ = false;
  Display::setColor(Palette::kListBackground);
  Display::fillRect(0, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  Display::setColor(Palette::kSurface);
  Display::fillRoundRect(kFrameX, kFrameY, kFrameWidth, kFrameHeight, 3);
  Display::setColor(Palette::kText);
  Display::drawRoundRect(kFrameX, kFrameY, kFrameWidth, kFrameHeight, 3);
  Display::setFont(font5x7);
  uint32_t at = top_;
  std::string glyphs;
  for (unsigned row = 0; row < kRows && at < file_.size(); row++) {
    glyphs.clear();
    const uint32_t next = lineEnd(at, &glyphs);
    Display::setCursor(kTextX, int16_t(kTextY + kLinePitch * int(row)));
    Display::print(glyphs.c_str());
    if (next == at) break;
    at = next;
  }
  drawGauge();
}
