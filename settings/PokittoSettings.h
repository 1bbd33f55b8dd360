// The device settings: volume, loader wait, volume wait, time format and date format, kept one
// byte each in the EEPROM, and the real-time clock's time and date. A list of seven rows; A
// opens the row's picker or menu, B goes back to the settings menu.
#pragma once
#include <cstdint>
#include <ctime>

// Seconds from 1970-01-01 00:00:00 to the broken-down time (year since 1900, month 0..11,
// day of the month, hour, minute, second; the day of the week and of the year are not read),
// with hourOffset hours added: the inverse of gmtime over the Gregorian calendar, in 64 bits
// for any year the date picker gives. A day beyond its month's length runs on into the next
// month; a month outside 0..11 runs on into the next or previous years.
std::time_t time_to_epoch(const std::tm* time, int hourOffset);

class PokittoSettings {
 public:
  // The settings bytes in the EEPROM.
  static constexpr uint16_t kVolumeAddress = 4000;      // level x 32
  static constexpr uint16_t kLoaderWaitAddress = 4002;  // seconds
  static constexpr uint16_t kVolumeWaitAddress = 4003;  // seconds
  static constexpr uint16_t kTimeFormatAddress = 4004;  // 0 = 24 hours, 1 = 12 hours
  static constexpr uint16_t kDateFormatAddress = 4007;  // 0 = dd-mm-yyyy, 1 = mm-dd-yyyy
  static constexpr uint8_t kVolumeStep = 32;            // the level lives in the top three bits
  static constexpr uint8_t kVolumeLevels = 7;           // the highest level
  static constexpr uint32_t kRowCount = 7;

  // Reads the five settings bytes.
  void init();
  bool update();
  // The list, every frame: the Time and Date rows follow the clock.
  void draw();

  uint32_t selected = 0;

 private:
  void chooseVolume();
  // A "Choose value" menu of `count` entries; the index stored as index + `base` at
  // `address` and in `field`.
  void chooseValue(const char* const* entries, uint32_t count, uint8_t base, uint16_t address,
                   uint8_t& field);
  void setTime();
  void setDate();
  // The value column of a row, in the row's text colour.
  void drawValue(uint32_t row, const std::tm& now);

  uint8_t volume = 0;
  uint8_t loaderWait = 0;
  uint8_t volumeWait = 0;
  uint8_t timeFormat = 0;
  uint8_t dateFormat = 0;
};
