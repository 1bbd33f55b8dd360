#include "settings/Help.h"

#include "platform/Pokitto.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

using namespace Pokitto;

bool Help::update() {
  if (Buttons::pressed(BTN_B)) return false;
  if (Buttons::pressed(BTN_A)) return false;
  return true;
}

void Help::draw() {
  Display::setColor(Palette::kSurface);
  Display::fillRect(0, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  Display::setColor(Palette::kText);
  Display::setCursor(5, 15);
  Display::print("Arrows buttons to change selection");
  Display::setCursor(5, 25);
  Display::print("A button to open/confirm");
  Display::setCursor(5, 35);
  Display::print("B button to return");
  Display::setCursor(5, 45);
  Display::print("C button for context menu");
}
