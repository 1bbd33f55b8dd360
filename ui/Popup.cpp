#include "ui/Popup.h"

#include <cstdio>

#include "platform/Pokitto.h"
#include "ui/DialogFrame.h"

using namespace Pokitto;

namespace {

bool isAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

using DialogFrame::drawButton;

// Waits until A or B is pressed in a new frame.
void waitForClose() {
  for (;;) {
    DialogFrame::waitForFrame();
    if (Buttons::pressed(BTN_A) || Buttons::pressed(BTN_B)) return;
  }
}

void pushScreen() { Display::update(false, 0, 0, 220, 176); }

}  // namespace

namespace Popup {

std::string fmt(unsigned margin, unsigned width, std::string text) {
  std::string out;
  // A width below 2 leaves no room to break a line; cut one character at a time then.
  const size_t half = width / 2;
  size_t start = 0;
  while (start < text.size()) {
    out.append(margin, ' ');
    const size_t left = text.size() - start;
    if (left <= width) {
      out.append(text, start, left);
      out.push_back('\n');
      return out;
    }
    size_t b = width > 1 ? width - 1 : 1;
    while (b > half && b > 1 && isAlphanumeric(text[start + b]) && isAlphanumeric(text[start + b - 1])) --b;
    out.append(text, start, b);
    out.push_back('\n');
    start += b;
  }
  return out;
}

void drawPopup(std::string title, std::string body, uint8_t color) {
  Display::setColor(3);
  Display::fillRoundRect(10, 38, 200, 100, 5);
  Display::setColor(color);
  Display::drawRoundRect(10, 38, 200, 100, 5);
  Display::drawFastHLine(15, 60, 190);
  Display::setCursor(DialogFrame::centredX(110, title.size(), 6), 45);
  Display::print(title.c_str());
  Display::setCursor(0, 70);
  Display::print(fmt(4, 32, body).c_str());
}

bool YesNo(std::string title, std::string question) {
  drawPopup(title, question, 0);
  drawButton(15, 55, 50, "A: Yes", 62);
  Display::setColor(10);
  Display::fillRoundRect(115, 115, 50, 15, 3);
  Display::setColor(3);
  Display::setCursor(125, 119);
  Display::print("B: No");
  for (;;) {
    DialogFrame::waitForFrame();
    if (Buttons::pressed(BTN_A)) return true;
    if (Buttons::pressed(BTN_B)) return false;
  }
}

void Error(std::string title, std::string message, uint32_t code) {
  char number[16];
  std::snprintf(number, sizeof number, " %d", static_cast<int>(static_cast<int32_t>(code)));
  drawPopup(title + number, message, 11);
  drawButton(10, 75, 70, "A: Close", 86);
  waitForClose();
}

void InfoBox(std::string title, std::string message) {
  drawPopup(title, message, 14);
  drawButton(14, 75, 70, "A: Close", 86);
  waitForClose();
}

void Loading(std::string message) {
  drawPopup("Please Wait", message, 5);
  pushScreen();
}

void progressBar(std::string title, uint32_t percent) {
  drawPopup(title, "", 10);
  Display::setColor(2);
  Display::fillRoundRect(15, 90, 190, 25, 3);
  const uint32_t p = percent > 100 ? 100 : percent;
  if (190 * p > 399) {
    Display::setColor(15);
    Display::fillRoundRect(15, 90, static_cast<int16_t>(190 * p / 100), 25, 3);
  }
  pushScreen();
}

}  // namespace Popup
