#include "browser/FileInfo.h"

#include <cstdio>

#include "browser/Pop.h"
#include "platform/LittleEndian.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "ui/DialogFrame.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace Popup {

namespace {

// The tall frame of the file and POP information: rows 18 to 157, the rule at row 68.
constexpr int16_t kTallRuleY = 68;
// The texts beside the icon start at this column; the POP page's description runs from row 75
// to its buttons at row 137.
constexpr int16_t kBesideIconX = 56;
constexpr int16_t kDescriptionY = 75;
constexpr int16_t kPopButtonY = 137;
void tallFrame() { DialogFrame::frame(18, 140, Palette::kTeal, kTallRuleY); }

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

void fileInfo(const std::string& path) {
  FILINFO fileStatus{};
  FRESULT result = f_stat(path.c_str(), &fileStatus);
  if (result != FR_OK) {
    // No status to show: say so instead of showing made-up values.
    Error("Error ", "Cannot read the file information", uint32_t(result));
    return;
  }

  tallFrame();
  Display::setColor(Palette::kHeadline);
  Display::setCursor(0, 25);
  // The path takes the lines above the rule that the size line leaves.
  const unsigned pathLines = TextFit::linesBetween(25, kTallRuleY) - 1;
  Display::print(TextFit::fitLines(
                     fmt(4, 30, TextFit::forScreen(path, TextFit::linesCharacters(pathLines, 30))),
                     pathLines, DialogFrame::kTextRight)
                     .c_str());
  Display::setColor(Palette::kDetail);
  Display::print(fmt(4, 30, "Size: " + sizeText(fileStatus.fsize)).c_str());

  char line[48];
  // The card's own bytes of the 8.3 name: one above 0x7F (a DOS code page) shows as a block.
  printAt(18, 75, Palette::kText, "Short Name: " + TextFit::forScreen(fileStatus.fname));
  std::snprintf(line, sizeof line, "Timestamp: %u/%02u/%02u, %02u:%02u",
                unsigned((fileStatus.fdate >> 9) + 1980), unsigned((fileStatus.fdate >> 5) & 15),
                unsigned(fileStatus.fdate & 31), unsigned(fileStatus.ftime >> 11),
                unsigned((fileStatus.ftime >> 5) & 63));
  printAt(18, 88, Palette::kText, line);
  uint8_t a = fileStatus.fattrib;
  std::snprintf(line, sizeof line, "Attributes: %c%c%c%c%c", (a & AM_DIR) ? 'D' : '-',
                (a & AM_RDO) ? 'R' : '-', (a & AM_HID) ? 'H' : '-', (a & AM_SYS) ? 'S' : '-',
                (a & AM_ARC) ? 'A' : '-');
  printAt(18, 101, Palette::kText, line);

  DialogFrame::button(Palette::kTeal, 75, 137, 70, 86, "A: Close");
  DialogFrame::waitForAorB();
}

bool PopInfo(const std::string& path) {
  Pop::open(path);
  if (!Pop::popFile) {
    Error("Error", "Open file failed", 0);
    return false;
  }

  tallFrame();
  const int room = DialogFrame::kTextRight - kBesideIconX;
  // The texts as far as their rows can show them: a game's name, author and description
  // may each hold 1 KB, which together would not fit the heap.
  const unsigned rowLimit = unsigned(TextFit::rowBytes(room));
  printAt(kBesideIconX, 25, Palette::kHeadline, TextFit::fitEnd(Pop::getLongName(rowLimit), room));
  printAt(kBesideIconX, 35, Palette::kDetail,
          TextFit::fitEnd("by " + Pop::getAuthor(rowLimit), room));
  off_t length = Pop::popFile->flen();
  printAt(56, 45, Palette::kDetail, "Size: " + sizeText(length < 0 ? 0 : uint32_t(length)));
  if (!Pop::drawIcon36(15, 25)) Pop::drawIcon24(15, 25);
  Display::setColor(Palette::kText);
  Display::setCursor(0, kDescriptionY);
  const unsigned lines = TextFit::linesBetween(kDescriptionY, kPopButtonY);
  // The raw text is gone before it is wrapped; the wrapping sees only what its lines can show.
  const std::string description =
      TextFit::forScreen(Pop::getDescription(), TextFit::linesCharacters(lines, 32));
  Display::print(
      TextFit::fitLines(fmt(4, 32, description), lines, DialogFrame::kTextRight).c_str());

  DialogFrame::button(Palette::kTeal, 22, 137, 100, 33, "A: Screenshots");
  DialogFrame::button(Palette::kTeal, 127, 137, 70, 138, "B: Close");
  if (DialogFrame::waitForAorB()) return true;
  Pop::close();
  return false;
}

bool LoaderInfo(const std::string& path) {
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  if (!file) return false;
  off_t length = file->flen();
  if (length < 0) length = 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
  // A file shorter than its trailer has no version: 0.
  if (length >= 8 && file->lseek(length - 8, 0) >= 0) file->read(bytes, 4);
  file->close();
  const int32_t version = int32_t(LittleEndian::read32(bytes));

  DialogFrame::frame(kBoxTop, kBoxHeight, Palette::kTeal, 88);
  Display::drawBitmap(15, 45, Icons::Files::Der);

  printAt(kBesideIconX, 45, Palette::kHeadline,
          TextFit::fitPath(path, DialogFrame::kTextRight - kBesideIconX));
  char line[24];
  std::snprintf(line, sizeof line, "Version %d", int(version));
  printAt(56, 55, Palette::kDetail, line);
  printAt(56, 65, Palette::kDetail, "Size: " + sizeText(uint32_t(length)));

  DialogFrame::button(Palette::kTeal, 22, 117, 85, 33, "A: Install");
  DialogFrame::button(Palette::kTeal, 127, 117, 70, 138, "B: Close");
  return DialogFrame::waitForAorB();
}

}  // namespace Popup
