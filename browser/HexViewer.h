// A file of the card as a hex and character dump in the layout of the EEPROM hex editor, read
// only: 16 rows of 8 bytes, each row's offset in a column on the left as wide as the file's
// last offset needs (six digits at least, as the editor's). Files of any size up to FAT's
// 4 GB - 1; a page reads only its own 128 bytes. The browser runs it as its sub-screen.
#pragma once
#include <cstdint>
#include <string>

#include "browser/FileWindow.h"

class HexViewer {
 public:
  static constexpr uint32_t kRows = 16;
  static constexpr uint32_t kRowBytes = 8;
  static constexpr uint32_t kPageBytes = kRows * kRowBytes;
  // The fewest digits of an offset label, as many as the EEPROM hex editor's.
  static constexpr unsigned kFewestDigits = 6;

  explicit HexViewer(const std::string& path);
  // Whether the file could be opened.
  bool ok() const { return opened_; }
  // UP and DOWN a row, LEFT and RIGHT a page; false on B.
  bool update();
  // The page, when it has changed.
  void draw();

  // The page whose first row holds `offset`, kept from running past the file's last page.
  void moveTo(uint32_t offset);
  uint32_t position() const { return top_; }
  // The digits of the offset labels.
  unsigned digits() const { return digits_; }

 private:
  void load();

  FileWindow file_;
  bool opened_ = false;
  bool redraw_ = true;
  uint32_t top_ = 0;      // offset of the first row shown, a multiple of kRowBytes
  uint32_t lastTop_ = 0;  // the first row of the last page
  unsigned digits_ = kFewestDigits;
  uint32_t shown_ = 0;  // bytes of the page held
  uint8_t page_[kPageBytes] = {};
};
