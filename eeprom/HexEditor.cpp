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
constexpr int16_t ADDRESS_COLUMN_WIDTH = 38;
constexpr int16_t ROW_PITCH = 10;
constexpr int16_t TEXT_TOP = 13;
constexpr int16_t HEX_LEFT = 40;
constexpr int16_t HEX_PITCH = 14;  // per byte
constexpr int16_t CHAR_LEFT = 163;
constexpr int16_t CHAR_PITCH = 7;
constexpr int16_t MARK_WIDTH = 7;
constexpr int16_t MARK_HEIGHT = 10;

const std::string ACTIONS[] = {"Save & Exit", "Save", "Reload", "Next chunk", "Prev chunk"};
enum Action : uint32_t { SAVE_EXIT, SAVE, RELOAD, NEXT, PREV, ACTION_COUNT };

int16_t rowY(uint32_t row) { return static_cast<int16_t>(ROW_PITCH * row + TEXT_TOP); }

bool printable(uint8_t c) { return c >= 0x20 && c <= 0x7F; }

}  // namespace

bool HexEditor::loadEEPROM(unsigned address) {
  if (address == LAST_CHUNK) {
    chunkLength = EEPROMManager::AREA_SIZE - LAST_CHUNK;
    std::memset(buffer + chunkLength, 0, CHUNK_SIZE - chunkLength);
  } else {
    chunkLength = CHUNK_SIZE;
  }
  readEEPROM(static_cast<uint16_t>(address), buffer, chunkLength);
  chunkAddress = address;
  std::memset(modified, 0, sizeof modified);
  return true;
}

bool HexEditor::saveEEPROM(unsigned address) {
  for (uint32_t i = 0; i < chunkLength && i < CHUNK_SIZE; ++i)
    if (modified[i]) eeprom_write_byte(static_cast<uint16_t>(address + i), buffer[i]);
  std::memset(modified, 0, sizeof modified);
  return true;
}

void HexEditor::saveNeeded() {
  bool changed = false;
  for (uint8_t mark : modified) changed = changed || mark != 0;
  if (changed && Popup::YesNo("EEPROM Modified",
                              "Do you want to save the changes made to this chunk of EEPROM?"))
    saveEEPROM(chunkAddress);
}

void HexEditor::nextChunk() {
  if (chunkAddress + CHUNK_SIZE > LAST_CHUNK) return;
  saveNeeded();
  loadEEPROM(chunkAddress + CHUNK_SIZE);
  row = 0;
}

void HexEditor::prevChunk() {
  if (chunkAddress < CHUNK_SIZE) return;
  saveNeeded();
  loadEEPROM(chunkAddress - CHUNK_SIZE);
  row = ROWS - 1;
}

void HexEditor::edit(int step) {
  cursorByte() = static_cast<uint8_t>(cursorByte() + step);
  modified[ROW_BYTES * row + column / 2] = 1;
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
      if (row < ROWS - 1) {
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
  if (Buttons::repeat(BTN_RIGHT, 2) && column < COLUMNS - 1) ++column;
  if (Buttons::repeat(BTN_LEFT, 2) && column > 0) --column;
  if (Buttons::pressed(BTN_C)) return actions();
  if (Buttons::pressed(BTN_B)) {
    saveNeeded();
    return false;
  }
  return true;
}

bool HexEditor::actions() {
  switch (Popup::Menu("Actions", ACTIONS, nullptr, ACTION_COUNT)) {
    case SAVE_EXIT:
      saveEEPROM(chunkAddress);
      return false;
    case SAVE:
      saveEEPROM(chunkAddress);
      break;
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
  Display::setColor(Palette::Surface);
  Display::fillRect(ADDRESS_COLUMN_WIDTH, Layout::screenTop, Display::width, Layout::screenHeight);
  Display::setColor(Palette::Dim);
  Display::fillRect(0, Layout::screenTop, ADDRESS_COLUMN_WIDTH, Layout::screenHeight);

  Display::setColor(Palette::TextOnDark);
  for (uint32_t r = 0; r < ROWS; ++r) {
    Display::setCursor(1, rowY(r));
    Display::printf("%06x", static_cast<unsigned>(chunkAddress + ROW_BYTES * r));
  }

  Display::setColor(Palette::Highlight);
  Display::fillRect(static_cast<int16_t>(7 * column + 39 - column % 2),
                    static_cast<int16_t>(ROW_PITCH * row + 11), MARK_WIDTH, MARK_HEIGHT);
  Display::fillRect(static_cast<int16_t>(CHAR_PITCH * (column / 2) + 162), rowY(row), MARK_WIDTH,
                    MARK_HEIGHT);

  for (uint32_t r = 0; r < ROWS; ++r) {
    const int16_t y = rowY(r);
    for (uint32_t i = 0; i < ROW_BYTES; ++i) {
      const uint32_t index = ROW_BYTES * r + i;
      const uint8_t value = buffer[index];
      const bool underCursor = r == row && i == column / 2;
      const int16_t x = static_cast<int16_t>(HEX_LEFT + HEX_PITCH * i);
      Display::setColor(modified[index] ? Palette::Orange : Palette::Text);
      Display::setCursor(x, y);
      Display::printf("%02x", value);
      if (underCursor) {
        // The nibble being edited stands out in white on the mark.
        Display::setColor(Palette::TextOnDark);
        if (column % 2 == 0) {
          Display::setCursor(x, y);
          Display::printf("%01x", value >> 4);
        } else {
          Display::setCursor(static_cast<int16_t>(x + 6), y);
          Display::printf("%01x", value & 0x0F);
        }
      }
      Display::setColor(underCursor       ? Palette::TextOnDark
                        : modified[index] ? Palette::Orange
                                          : Palette::Text);
      Display::setCursor(static_cast<int16_t>(CHAR_LEFT + CHAR_PITCH * i), y);
      Display::print(printable(value) ? static_cast<char>(value) : '.');
    }
  }
}
