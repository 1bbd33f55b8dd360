// A file of the card shown as text: its bytes as lines in font5x7 inside a frame, wrapped at
// the frame's width, with a gauge of the position. Characters beyond ASCII and bytes that start
// none are drawn as the replacement glyph. The position is an offset into the file: a page
// reads only its own bytes, whatever the file's size. The browser runs it as its sub-screen.
#pragma once
#include <cstdint>
#include <string>

#include "browser/FileWindow.h"

class TextViewer {
 public:
  // The lines of a page and the pixels a line may take.
  static constexpr unsigned kRows = 19;
  static constexpr int kRoom = 204;
  // How far back a line before the first one shown is looked for its paragraph's start; a
  // longer paragraph is wrapped from there on the way back.
  static constexpr uint32_t kLookBack = 2048;

  explicit TextViewer(const std::string& path);
  // Whether the file could be opened.
  bool ok() const { return opened_; }
  // UP and DOWN a line, LEFT and RIGHT a page; false on B.
  bool update();
  // The page, when it has changed.
  void draw();

  // The first line shown starts at `offset` (at most the end of the file).
  void moveTo(uint32_t offset);
  uint32_t position() const { return top_; }
  // Where the line that starts at `start` ends (the next line's start), its glyphs in `glyphs`
  // when given.
  uint32_t lineEnd(uint32_t start, std::string* glyphs);
  // The start of the line before the one at `start`.
  uint32_t previousLine(uint32_t start);

 private:
  // The bytes of the character at `at`: 2 to 4 for a whole UTF-8 sequence, else 1.
  uint32_t characterBytes(uint32_t at, int lead);
  bool lineDown();
  bool lineUp();
  void drawGauge();

  FileWindow file_;
  bool opened_ = false;
  bool redraw_ = true;
  uint32_t top_ = 0;  // offset of the first line shown
};
