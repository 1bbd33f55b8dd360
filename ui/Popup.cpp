#include "ui/Popup.h"

#include <cstdio>

#include "platform/Pokitto.h"
#include "ui/DialogFrame.h"
#include "ui/Palette.h"
#include "ui/ProgressBar.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace {

bool isAlphanumeric(char c) {
  // Only ASCII letters and digits count as parts of a word; next to any other byte a line may
  // break.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The rows of the common frame's parts (Popup.h).
constexpr int16_t kTitleY = 45;
constexpr int16_t kRuleY = 60;
constexpr int16_t kBodyY = 70;
// The most characters of a title centred on x = 110 that stay inside the frame.
constexpr size_t kTitleChars = (110 - DialogFrame::kFrameX - 1) / 3;

void pushScreen() { Display::update(); }

}  // namespace

namespace Popup {

std::string fmt(unsigned margin, unsigned width, std::string text) {
  // A width below 2 leaves no room to break a line; cut one character at a time then.
  const size_t half = width / 2;
  // Every line but the last takes at least `half` characters (one when that is 0): room for
  // the lines at once, so that growing by doubling never holds the text twice.
  std::string out;
  out.reserve(text.size() + (text.size() / (half > 1 ? half : 1) + 1) * (margin + 1));
  size_t start = 0;
  while (start < text.size()) {
    out.append(margin, ' ');
    const size_t left = text.size() - start;
    if (left <= width) {
      out.append(text, start, left).push_back('\n');
      return out;
    }
    size_t b = width > 1 ? width - 1 : 1;
    while (b > half && b > 1 && isAlphanumeric(text[start + b]) &&
           isAlphanumeric(text[start + b - 1]))
      --b;
    out.append(text, start, b).push_back('\n');
    start += b;
  }
  return out;
}

void drawPopup(const std::string& title, const std::string& body, uint8_t color) {
  DialogFrame::frame(kBoxTop, kBoxHeight, color, kRuleY);
  const std::string shownTitle = TextFit::fitCount(title, kTitleChars);
  Display::setCursor(DialogFrame::centredX(110, shownTitle.size(), 6), kTitleY);
  Display::print(shownTitle.c_str());
  Display::setCursor(0, kBodyY);
  // The body as far as its lines can show it: a message with a long path is wrapped only
  // that far.
  const unsigned lines = TextFit::linesBetween(kBodyY, kButtonY);
  Display::print(
      TextFit::fitLines(fmt(4, 32, TextFit::forScreen(body, TextFit::linesCharacters(lines, 32))),
                        lines, DialogFrame::kTextRight)
          .c_str());
}

bool YesNo(std::string title, std::string question) {
  drawPopup(title, question, Palette::kText);
  DialogFrame::button(Palette::kConfirm, 55, kButtonY, 50, 62, "A: Yes");
  DialogFrame::button(Palette::kCancel, 115, kButtonY, 50, 125, "B: No");
  return DialogFrame::waitForAorB();
}

void Error(std::string title, std::string message, uint32_t code) {
  char number[16];
  std::snprintf(number, sizeof number, " %d", static_cast<int>(static_cast<int32_t>(code)));
  drawPopup(title + number, message, Palette::kOrange);
  DialogFrame::button(Palette::kDarkRed, 75, kButtonY, 70, 86, "A: Close");
  DialogFrame::waitForAorB();
}

void InfoBox(std::string title, std::string message) {
  drawPopup(title, message, Palette::kDarkGreen);
  DialogFrame::button(Palette::kDarkGreen, 75, kButtonY, 70, 86, "A: Close");
  DialogFrame::waitForAorB();
}

void Loading(std::string message) {
  drawPopup("Please Wait", message, Palette::kBlue);
  pushScreen();
}

void progressBar(std::string title, uint32_t percent) {
  drawPopup(title, "", Palette::kDarkRed);
  const uint32_t p = percent > 100 ? 100 : percent;
  // The filled part shows from where it is wide enough to be round (4 pixels).
  ProgressBar::draw(15, 90, 190, 25, 3, static_cast<int16_t>(190 * p > 399 ? 190 * p / 100 : 0));
  pushScreen();
}

}  // namespace Popup
