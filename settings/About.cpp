#include "settings/About.h"

#include "platform/Pokitto.h"
#include "ui/DialogFrame.h"
#include "ui/Icons.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/Version.h"

using namespace Pokitto;

bool About::update() {
  if (Buttons::pressed(BTN_B)) return false;
  if (Buttons::pressed(BTN_A)) return false;
  return true;
}

void About::draw() {
  Display::setColor(Palette::kSurface);
  Display::fillRect(0, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  Display::drawBitmap(5, 15, Icons::About::Icon36);

  Display::fontSize = 2;
  Display::setCursor(50, 20);
  Display::setColor(Palette::kSkyBlue);
  Display::print("Q");
  Display::setColor(Palette::kText);
  Display::print("uernfold");

  Display::setColor(Palette::kDim);
  Display::fontSize = 1;
  Display::setCursor(50, 40);
  Display::print(kQuernfoldVersion);

  Display::setColor(Palette::kText);
  Display::setCursor(5, 55);
  Display::print(kAuthorLine);
  Display::setColor(Palette::kSkyBlue);
  Display::setCursor(5, 67);
  Display::print(kWebAddress);
  Display::drawLine(5, 80, 210, 80);

  Display::setColor(Palette::kText);
  Display::setCursor(5, 85);
  Display::print("PokittoLib version: ");
  Display::print("25-05-2019");
  Display::setCursor(5, 95);
  Display::print("mbed version: ");
  Display::print(107);
  Display::setCursor(5, 105);
  Display::print("FatFs version: ");
  Display::print(4004);

  DialogFrame::button(Palette::kTeal, 75, 155, 70, 86, "A: Close");
}
