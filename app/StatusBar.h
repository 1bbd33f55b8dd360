// The strip at the top of the screen (rows 0-8): date and time from the real-time clock, the
// battery voltage with a charge percentage, and a battery symbol.
#pragma once
#include <cstdint>
#include <ctime>

#include "platform/AnalogIn.h"

class StatusBar {
 public:
  StatusBar();

  // Reads the clock; on a new second refreshes the date and time and, every fourth new second
  // (the first one included), measures the battery.
  void update();
  // Paints the bar; nothing before the clock has been seen to change.
  void draw();

  // "3.70v 37%": volts with two decimals, then the charge between 3.4 V (0%) and 4.2 V (100%).
  static void formatBattery(float voltage, char* out, unsigned size);

 private:
  std::tm dateTime{};  // the date and time shown, as last read
  std::time_t lastTime = 0;
  bool hasTime = false;
  int32_t batteryCountdown = 0;
  float voltage = 3.7f;
  analogin_t referenceInput{};
  analogin_t batteryInput{};
};
