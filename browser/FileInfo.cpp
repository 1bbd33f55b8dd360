#include "browser/FileInfo.h"

#include <cstdio>

#include "browser/Pop.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "ui/Icons.h"
#include "ui/Popup.h"

using namespace Pokitto;

namespace Popup {

namespace {

// The file status of the last fileInfo query.
FILINFO fileStatus;

// Waits for frames until A or B is pressed; true for A (tested first).
bool waitAorB() {
  for (;;) {
    if (!Core::update(false, 0, 0, 220, 176)) continue;
    if (Buttons::pressed(BTN_A)) return true;
    if (Buttons::pressed(BTN_B)) return false;
  }
}

void tallFrame() {
  Display::setColor(3);
  Display::fillRoundRect(10, 18, 200, 140, 5);
  Display::setColor(6);
  Display::drawRoundRect(10, 18, 200, 140, 5);
  Display::drawFastHLine(15, 68, 190);
}

void button(int16_t x, int16_t y, int16_t w, int16_t textX, int16_t textY, const char* label) {
  Display::setColor(6);
  Display::fillRoundRect(x, y, w, 15, 3);
  Display::setColor(3);
  Display::setCursor(textX, textY);
  Display::print(label);
}

void printAt(int16_t x, int16_t y, uint8_t color, const std::string& text) {
  Display::setColor(color);
  Display::setCursor(x, y);
  Display::print(text.c_str());
}

}  // namespace

std::string sizeText(uint32_t bytes) {
  unsigned digit = (bytes % 1024) / 102;
  if (digit > 9) digit = 9;
  char text[24];
  std::snprintf(text, sizeof text, "%u.%01u KB", unsigned(bytes / 1024), digit);
  return text;
}

void fileInfo(std::string path) {
  FRESULT result = f_stat(path.c_str(), &fileStatus);
  if (result != FR_OK) {
    // No fresh status to show: say so instead of showing an earlier file's values.
    fileStatus = FILINFO{};
    Error("Error ", "Cannot read the file information", uint32_t(result));
    return;
  }

  tallFrame();
  Display::setColor(4);
  Display::setCursor(0, 25);
  Display::print(fmt(4, 30, path).c_str());
  Display::setColor(8);
  Display::print(fmt(4, 30, "Size: " + sizeText(fileStatus.fsize)).c_str());

  char line[48];
  Display::setColor(0);
  std::snprintf(line, sizeof line, "Short Name: %s", fileStatus.fname);
  printAt(18, 75, 0, line);
  std::snprintf(line, sizeof line, "Timestamp: %u/%02u/%02u, %02u:%02u",
                unsigned((fileStatus.fdate >> 9) + 1980), unsigned((fileStatus.fdate >> 5) & 15),
                unsigned(fileStatus.fdate & 31), unsigned(fileStatus.ftime >> 11),
                unsigned((fileStatus.ftime >> 5) & 63));
  printAt(18, 88, 0, line);
  uint8_t a = fileStatus.fattrib;
  std::snprintf(line, sizeof line, "Attributes: %c%c%c%c%c", (a & AM_DIR) ? 'D' : '-',
                (a & AM_RDO) ? 'R' : '-', (a & AM_HID) ? 'H' : '-', (a & AM_SYS) ? 'S' : '-',
                (a & AM_ARC) ? 'A' : '-');
  printAt(18, 101, 0, line);

  button(75, 137, 70, 86, 141, "A: Close");
  waitAorB();
}

bool PopInfo(std::string path) {
  Pop::open(path);
  if (!Pop::popFile) {
    Error("Error", "Open file failed", 0);
    return false;
  }

  tallFrame();
  printAt(56, 25, 4, Pop::getLongName());
  printAt(56, 35, 8, "by " + Pop::getAuthor());
  off_t length = Pop::popFile->flen();
  printAt(56, 45, 8, "Size: " + sizeText(length < 0 ? 0 : uint32_t(length)));
  if (!Pop::drawIcon36(15, 25)) Pop::drawIcon24(15, 25);
  Display::setColor(0);
  Display::setCursor(0, 75);
  Display::print(fmt(4, 32, Pop::getDescription()).c_str());

  button(22, 137, 100, 33, 141, "A: Screenshots");
  button(127, 137, 70, 138, 141, "B: Close");
  if (waitAorB()) return true;
  Pop::close();
  return false;
}

bool LoaderInfo(std::string path) {
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  if (!file) return false;
  off_t length = file->flen();
  if (length < 0) length = 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
  // A file shorter than its trailer has no version: 0.
  if (length >= 8 && file->lseek(length - 8, 0) >= 0) file->read(bytes, 4);
  file->close();
  int32_t version = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                            uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);

  Display::setColor(3);
  Display::fillRoundRect(10, 38, 200, 100, 5);
  Display::setColor(6);
  Display::drawRoundRect(10, 38, 200, 100, 5);
  Display::drawFastHLine(15, 88, 190);
  Display::drawBitmap(15, 45, Icons::Files::Der);

  printAt(56, 45, 4, path);
  char line[24];
  std::snprintf(line, sizeof line, "Version %d", int(version));
  printAt(56, 55, 8, line);
  printAt(56, 65, 8, "Size: " + sizeText(uint32_t(length)));

  button(22, 117, 85, 33, 121, "A: Install");
  button(127, 117, 70, 138, 121, "B: Close");
  return waitAorB();
}

}  // namespace Popup
