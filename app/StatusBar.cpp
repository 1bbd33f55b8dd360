#include "app/StatusBar.h"

#include <cstdio>

#include "platform/Pokitto.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

using namespace Pokitto;

namespace {
// The font's battery symbol.
constexpr char kBatteryGlyph = 9;
}  // namespace

StatusBar::StatusBar() {
  analogin_init(&referenceInput, P0_22);
  analogin_init(&batteryInput, P0_23);
}

void StatusBar::update() {
  const std::time_t now = Pokitto::time(nullptr);
  if (now == lastTime) return;
  lastTime = now;
  // A copy: gmtime's buffer is shared with every other caller.
  const std::tm* fields = std::gmtime(&now);
  if (fields != nullptr) {
    dateTime = *fields;
    hasTime = true;
  }
  if (batteryCountdown != 0) {
    --batteryCountdown;
    return;
  }
  batteryCountdown = 3;
  // A reference reading of 0 would divide by zero: keep the last voltage then.
  if (analogin_read_u16(&referenceInput) == 0) return;
  const double battery = analogin_read(&batteryInput);
  const double reference = analogin_read(&referenceInput);
  if (reference <= 0.0) return;
  voltage = static_cast<float>(battery * 2.67 * 2 / reference);
}

void StatusBar::formatBattery(float volts, char* out, unsigned size) {
  const float percent = (volts - 3.4f) * 100.0f / (4.2f - 3.4f);
  unsigned shown = 0;
  if (percent > 100.0f) {
    shown = 100;
  } else if (percent > 0.0f) {
    shown = static_cast<unsigned>(percent);
  }
  // Readings that cannot convert to an unsigned number (negative, huge, not a number) are
  // clamped first; the volts and hundredths are taken to 16 bits.
  const float clamped = !(volts >= 0.0f) ? 0.0f : (volts > 4.0e7f ? 4.0e7f : volts);
  const uint16_t whole = static_cast<uint16_t>(static_cast<unsigned>(clamped));
  const uint16_t hundredths = static_cast<uint16_t>(static_cast<unsigned>(clamped * 100.0f)) % 100;
  std::snprintf(out, size, "%u.%02uv %u%%", static_cast<unsigned>(whole),
                static_cast<unsigned>(hundredths), shown);
}

void StatusBar::draw() {
  if (!hasTime) return;
  Display::setColor(Palette::kNearBlack);
  Display::fillRect(0, 0, Display::width, Layout::kStatusBarHeight);
  Display::setColor(Palette::kTextOnDark);
  Display::setFont(font3x5);
  char text[24];
  std::snprintf(text, sizeof text, "%02u-%02u-%u %02u:%02u",
                static_cast<unsigned>(dateTime.tm_mday), static_cast<unsigned>(dateTime.tm_mon + 1),
                static_cast<unsigned>(dateTime.tm_year + 1900),
                static_cast<unsigned>(dateTime.tm_hour), static_cast<unsigned>(dateTime.tm_min));
  Display::setCursor(5, 2);
  Display::print(text);
  formatBattery(voltage, text, sizeof text);
  Display::setCursor(Display::width - 55, 2);
  Display::print(text);
  Display::setFont(font5x7);
  Display::setCursor(Display::width - 13, 1);
  Display::print(kBatteryGlyph);
}
