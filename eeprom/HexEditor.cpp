/*
 * Edits the EEPROM through a RAM copy of one chunk at a time. Loading fills the buffer and clears
 * the marks, edits change the buffer and set marks, and saving writes just the marked bytes back.
 * A chunk must therefore be loaded before input or drawing, and pending marks have to be saved or
 * given up before another load. Row and nibble column select the byte: row 2, column 5 is the low
 * nibble of buffer index 18.
 */
#include "eeprom/HexEditor.h"

#include <cstring>

#include "eeprom/EEPROMManager.h"
#include "platform/Pokitto.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace {

// Layout: the address column on the left, the hex dump, then the characters.
constexpr int16_t kAddressColumnWidth = 38;
constexpr int16_t kRowPitch = 10;
constexpr int16_t kTextTop = 13;
constexpr int16_t kHexLeft = 40;
constexpr int16_t kHexPitch = 14;  // per byte
constexpr int16_t kCharLeft = 163;
constexpr int16_t kCharPitch = 7;
constexpr int16_t kMarkWidth = 7;
constexpr int16_t kMarkHeight = 10;

// The strings must stay in the order of the enum below, because the menu's result is compared with
// its values.
const std::string kActions[] = {"Save & Exit", "Save", "Reload", "Next chunk", "Prev chunk"};
enum Action : uint32_t { SAVE_EXIT, SAVE, RELOAD, NEXT, PREV, ACTION_COUNT };

int16_t rowY(uint32_t row) { return static_cast<int16_t>(kRowPitch * row + kTextTop); }

bool printable(uint8_t c) { return c >= 0x20 && c <= 0x7F; }

}  // namespace

// Drops unsaved edits without asking, so callers that want to keep them run saveNeeded first. In
// the last chunk the upper 64 buffer bytes are zeroed, as all 16 rows are still drawn and would
// otherwise show the previous chunk.
bool HexEditor::loadEEPROM(unsigned address) {
  if (address == kLastChunk) {
    chunkLength = EEPROMManager::kAreaSize - kLastChunk;
    std::memset(buffer + chunkLength, 0, kChunkSize - chunkLength);
  } else {
    chunkLength = kChunkSize;
  }
  readEEPROM(static_cast<uint16_t>(address), buffer, chunkLength);
  chunkAddress = address;
  std::memset(modified, 0, sizeof modified);
  return true;
}

bool HexEditor::saveEEPROM(unsigned address) {
  // The chunkLength bound keeps the zero padding of the last chunk from reaching EEPROM addresses
  // 4032 and up.
  for (uint32_t i = 0; i < chunkLength && i < kChunkSize; ++i)
    if (modified[i]) eeprom_write_byte(static_cast<uint16_t>(address + i), buffer[i]);
  std::memset(modified, 0, sizeof modified);
  return true;
}

// On a refusal the marks stay set; it is the caller's following load, or leaving the editor, that
// discards the edits.
void HexEditor::saveNeeded() {
  bool changed = false;
  for (uint8_t mark : modified) changed = changed || mark != 0;
  if (changed && Popup::YesNo("EEPROM Modified",
                              "Do you want to save the changes made to this chunk of EEPROM?"))
    saveEEPROM(chunkAddress);
}

void HexEditor::nextChunk() {
  // From 3840 the sum is 3968 and the last chunk loads; from 3968 it is 4096, so nothing changes
  // and the cursor stays on its row.
  if (chunkAddress + kChunkSize > kLastChunk) return;
  saveNeeded();
  loadEEPROM(chunkAddress + kChunkSize);
  row = 0;
}

void HexEditor::prevChunk() {
  // The addresses are unsigned: without this check, going back from chunk 0 would wrap to a huge
  // address.
  if (chunkAddress < kChunkSize) return;
  saveNeeded();
  loadEEPROM(chunkAddress - kChunkSize);
  // Moving up past the top row thus continues on the row directly before it.
  row = kRows - 1;
}

void HexEditor::edit(int step) {
  // The cast wraps the sum: 0x0F + 1 gives 0x10, and 0xFF + 1 gives 0x00. The mark is set even if
  // later steps bring back the old value.
  cursorByte() = static_cast<uint8_t>(cursorByte() + step);
  modified[kRowBytes * row + column / 2] = 1;
}

bool HexEditor::update() {
  if (Buttons::timeHeld(BTN_A) == 0) {
    if (Buttons::repeat(BTN_UP, 2)) {
      if (row > 0) {
        --row;
      } else {
        prevChunk();
      }
      return true;
    }
    if (Buttons::repeat(BTN_DOWN, 2)) {
      if (row < kRows - 1) {
        ++row;
      } else {
        nextChunk();
      }
      return true;
    }
  } else {
    // With A held, UP and DOWN change the nibble under the cursor, carrying into the other.
    const int step = column % 2 ? 1 : 16;
    if (Buttons::repeat(BTN_UP, 2)) {
      edit(step);
      return true;
    }
    if (Buttons::repeat(BTN_DOWN, 2)) {
      edit(-step);
      return true;
    }
  }
  // Reached with or without A held, but not in a frame where UP or DOWN acted, since those return
  // early.
  if (Buttons::repeat(BTN_RIGHT, 2) && column < kColumns - 1) ++column;
  if (Buttons::repeat(BTN_LEFT, 2) && column > 0) --column;
  if (Buttons::pressed(BTN_C)) return actions();
  if (Buttons::pressed(BTN_B)) {
    saveNeeded();
    return false;
  }
  return true;
}

bool HexEditor::actions() {
  switch (Popup::Menu("Actions", kActions, nullptr, ACTION_COUNT)) {
    case SAVE_EXIT:
      saveEEPROM(chunkAddress);
      return false;
    case SAVE:
      saveEEPROM(chunkAddress);
      break;
    // Reload discards the edits unasked, while the two chunk moves ask through saveNeeded.
    case RELOAD:
      loadEEPROM(chunkAddress);
      break;
    case NEXT:
      nextChunk();
      break;
    case PREV:
      prevChunk();
      break;
    default:
      break;
  }
  return true;
}

void HexEditor::draw() {
  Display::setColor(Palette::kSurface);
  Display::fillRect(kAddressColumnWidth, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  Display::setColor(Palette::kDim);
  Display::fillRect(0, Layout::kScreenTop, kAddressColumnWidth, Layout::kScreenHeight);

  Display::setColor(Palette::kTextOnDark);
  for (uint32_t r = 0; r < kRows; ++r) {
    Display::setCursor(1, rowY(r));
    Display::printf("%06x", static_cast<unsigned>(chunkAddress + kRowBytes * r));
  }

  Display::setColor(Palette::kHighlight);
  // The marks are painted before the text so that the glyphs land on top. Each starts one pixel
  // left of its digit: columns 0 to 3 give x = 39, 45, 53 and 59, for digits at 40, 46, 54 and 60.
  Display::fillRect(static_cast<int16_t>(7 * column + 39 - column % 2),
                    static_cast<int16_t>(kRowPitch * row + 11), kMarkWidth, kMarkHeight);
  Display::fillRect(static_cast<int16_t>(kCharPitch * (column / 2) + 162), rowY(row), kMarkWidth,
                    kMarkHeight);

  for (uint32_t r = 0; r < kRows; ++r) {
    const int16_t y = rowY(r);
    for (uint32_t i = 0; i < kRowBytes; ++i) {
      const uint32_t index = kRowBytes * r + i;
      const uint8_t value = buffer[index];
      const bool underCursor = r == row && i == column / 2;
      const int16_t x = static_cast<int16_t>(kHexLeft + kHexPitch * i);
      Display::setColor(modified[index] ? Palette::kOrange : Palette::kText);
      Display::setCursor(x, y);
      Display::printf("%02x", value);
      if (underCursor) {
        // The nibble being edited stands out in white on the mark.
        Display::setColor(Palette::kTextOnDark);
        if (column % 2 == 0) {
          Display::setCursor(x, y);
          Display::printf("%01x", value >> 4);
        } else {
          Display::setCursor(static_cast<int16_t>(x + 6), y);
          Display::printf("%01x", value & 0x0F);
        }
      }
      Display::setColor(underCursor       ? Palette::kTextOnDark
                        : modified[index] ? Palette::kOrange
                                          : Palette::kText);
      Display::setCursor(static_cast<int16_t>(kCharLeft + kCharPitch * i), y);
      Display::print(printable(value) ? static_cast<char>(value) : '.');
    }
  }
}
