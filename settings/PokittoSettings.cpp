#include "settings/PokittoSettings.h"

#include <string>

#include "platform/Pokitto.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/ProgressBar.h"
#include "ui/ValuePickers.h"

using namespace Pokitto;

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Division and remainder rounding towards minus infinity, for years before 1970.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
// 29 Februaries from year 1 up to the end of `year`.
int64_t leapDaysThrough(int64_t year) {
  return floorDiv(year, 4) - floorDiv(year, 100) + floorDiv(year, 400);
}

// The list rows, top to bottom, and where each is drawn.
const char* const kRowLabels[PokittoSettings::kRowCount] = {
    "Volume", "Loader Wait", "Volume Wait", "Time Format", "Date Format", "Time", "Date"};
enum Row : uint32_t { VOLUME, LOADER_WAIT, VOLUME_WAIT, TIME_FORMAT, DATE_FORMAT, TIME, DATE };
constexpr int16_t kRowX = 5;
constexpr int16_t kRowW = 210;
constexpr int16_t kRowH = 18;
constexpr int16_t kLabelX = 20;
constexpr int16_t kValueX = 140;
int16_t rowTop(uint32_t row) { return static_cast<int16_t>(20 * row + 15); }
int16_t rowText(uint32_t row) { return static_cast<int16_t>(20 * row + 21); }

const char* const kLoaderWaits[] = {"1 Sec", "2 Sec", "3 Sec", "4 Sec", "5 Sec"};
const char* const kVolumeWaits[] = {"1 Sec", "2 Sec", "3 Sec", "4 Sec", "5 Sec",
                                    "6 Sec", "7 Sec", "8 Sec", "9 Sec", "10 Sec"};
const char* const kTimeFormats[] = {"24 Hrs", "12 Hrs"};
const char* const kDateFormats[] = {"dd-mm-yyyy", "mm-dd-yyyy"};
constexpr uint32_t kMostChoices = 10;

// The clock, split into its calendar fields; false when it cannot be split.
bool readClock(std::tm& out) {
  const std::time_t now = Pokitto::time(nullptr);
  const std::tm* parts = std::gmtime(&now);
  if (parts == nullptr) return false;
  out = *parts;
  return true;
}

// Sets the clock to the broken-down time, unless its seconds lie outside what the clock's
// counter holds (before 1970, or after its last second in 2106): then the clock stays as it
// was, as if the picker had been cancelled, rather than wrapping round to another date.
void setClock(const std::tm& time) {
  const std::time_t seconds = time_to_epoch(&time, 0);
  if (seconds < 0 || seconds > kClockLast) return;
  set_time(seconds);
}

}  // namespace

std::time_t time_to_epoch(const std::tm* time, int hourOffset) {
  if (time == nullptr) return 0;
  // A month outside 0..11 moves the year first.
  const int64_t year = 1900 + static_cast<int64_t>(time->tm_year) + floorDiv(time->tm_mon, 12);
  const int month = static_cast<int>(floorMod(time->tm_mon, 12));
  int64_t days = 365 * (year - 1970) + leapDaysThrough(year - 1) - leapDaysThrough(1969);
  for (int m = 0; m < month; ++m) days += kMonthDays[m];
  if (month > 1 && isLeapYear(year)) days += 1;
  days += static_cast<int64_t>(time->tm_mday) - 1;
  const int64_t seconds = days * kSecondsPerDay +
                          (static_cast<int64_t>(time->tm_hour) + hourOffset) * 3600 +
                          static_cast<int64_t>(time->tm_min) * 60 + time->tm_sec;
  return static_cast<std::time_t>(seconds);
}

void PokittoSettings::init() {
  volume = eeprom_read_byte(kVolumeAddress);
  loaderWait = eeprom_read_byte(kLoaderWaitAddress);
  volumeWait = eeprom_read_byte(kVolumeWaitAddress);
  timeFormat = eeprom_read_byte(kTimeFormatAddress);
  dateFormat = eeprom_read_byte(kDateFormatAddress);
}

bool PokittoSettings::update() {
  if (Buttons::repeat(BTN_UP, 2)) {
    if (selected > 0) --selected;
  } else if (Buttons::repeat(BTN_DOWN, 2)) {
    if (selected < kRowCount - 1) ++selected;
  }
  if (!Buttons::pressed(BTN_A)) return !Buttons::pressed(BTN_B);
  switch (selected) {
    case VOLUME:
      chooseVolume();
      break;
    case LOADER_WAIT:
      chooseValue(kLoaderWaits, 5, 1, kLoaderWaitAddress, loaderWait);
      break;
    case VOLUME_WAIT:
      chooseValue(kVolumeWaits, 10, 1, kVolumeWaitAddress, volumeWait);
      break;
    case TIME_FORMAT:
      chooseValue(kTimeFormats, 2, 0, kTimeFormatAddress, timeFormat);
      break;
    case DATE_FORMAT:
      chooseValue(kDateFormats, 2, 0, kDateFormatAddress, dateFormat);
      break;
    case TIME:
      setTime();
      break;
    case DATE:
      setDate();
      break;
    default:
      break;
  }
  return true;
}

void PokittoSettings::chooseVolume() {
  const uint8_t level = Popup::volumeSlider("Set Volume", volume / kVolumeStep, kVolumeLevels);
  if (level > kVolumeLevels) return;
  volume = static_cast<uint8_t>(level * kVolumeStep);
  eeprom_write_byte(kVolumeAddress, volume);
  // The kit reads the stored volume only at start-up: the next sound plays at this one.
  Sound::setVolume(volume);
}

void PokittoSettings::chooseValue(const char* const* entries, uint32_t count, uint8_t base,
                                  uint16_t address, uint8_t& field) {
  std::string items[kMostChoices];
  if (count > kMostChoices) count = kMostChoices;
  for (uint32_t i = 0; i < count; ++i) items[i] = entries[i];
  const uint32_t choice = Popup::Menu("Choose value", items, nullptr, count);
  if (choice >= count) return;
  field = static_cast<uint8_t>(choice + base);
  eeprom_write_byte(address, field);
}

void PokittoSettings::setTime() {
  std::tm now{};
  if (!readClock(now)) return;
  const uint32_t picked = Popup::timePicker(
      "Set Time", timeFormat == 0,
      Popup::packTime(static_cast<uint32_t>(now.tm_hour), static_cast<uint32_t>(now.tm_min)));
  if (picked == Popup::kPickerCancel) return;
  // The date and the seconds stay those read before the picker opened.
  now.tm_hour = static_cast<int>(picked / 65536);
  now.tm_min = static_cast<int>(picked % 256);
  setClock(now);
}

void PokittoSettings::setDate() {
  std::tm now{};
  if (!readClock(now)) return;
  const uint32_t picked = Popup::datePicker(
      "Set Date", dateFormat,
      Popup::packDate(static_cast<uint32_t>(now.tm_year), static_cast<uint32_t>(now.tm_mon),
                      static_cast<uint32_t>(now.tm_mday)));
  if (picked == Popup::kPickerCancel) return;
  // The time of day is the clock's when the picker closes.
  if (!readClock(now)) return;
  now.tm_year = static_cast<int>(picked / 65536);
  now.tm_mon = static_cast<int>((picked / 256) % 256);
  now.tm_mday = static_cast<int>(picked % 256);
  // The picker offers only days the clock holds; on the last of them the clock ends at
  // 06:28:15, and a later time of day sets it to that last second.
  const std::time_t seconds = time_to_epoch(&now, 0);
  if (seconds > kClockLast) {
    set_time(kClockLast);
    return;
  }
  setClock(now);
}

void PokittoSettings::draw() {
  Display::setColor(Palette::kListBackground);
  Display::fillRect(0, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  std::tm now{};
  const bool hasClock = readClock(now);
  for (uint32_t row = 0; row < kRowCount; ++row) {
    const bool highlighted = row == selected;
    Display::setColor(highlighted ? Palette::kHighlight : Palette::kSurface);
    Display::fillRect(kRowX, rowTop(row), kRowW, kRowH);
    Display::setColor(highlighted ? Palette::kTextOnDark : Palette::kText);
    Display::setCursor(kLabelX, rowText(row));
    Display::print(kRowLabels[row]);
    if (row < TIME || hasClock) drawValue(row, now);
  }
}

void PokittoSettings::drawValue(uint32_t row, const std::tm& now) {
  Display::setCursor(kValueX, rowText(row));
  switch (row) {
    case VOLUME: {
      const unsigned level = volume / kVolumeStep;
      ProgressBar::draw(kValueX, 20, 8 * kVolumeLevels, 10, 2, static_cast<int16_t>(8 * level));
      Display::setColor(Palette::kTextOnDark);
      Display::setFont(font3x5);
      Display::setCursor(162, 23);
      Display::printf("%u/%u", level, static_cast<unsigned>(kVolumeLevels));
      Display::setFont(font5x7);
      return;
    }
    case LOADER_WAIT:
      Display::printf("%u Sec", static_cast<unsigned>(loaderWait));
      return;
    case VOLUME_WAIT:
      Display::printf("%u Sec", static_cast<unsigned>(volumeWait));
      return;
    case TIME_FORMAT:
      if (timeFormat == 0) Display::print("24");
      if (timeFormat == 1) Display::print("12");
      Display::print(" Hrs");
      return;
    case DATE_FORMAT:
      if (dateFormat == 0) Display::print("dd-mm");
      if (dateFormat == 1) Display::print("mm-dd");
      Display::print("-yyyy");
      return;
    case TIME: {
      const unsigned hour = static_cast<unsigned>(now.tm_hour);
      const unsigned minute = static_cast<unsigned>(now.tm_min);
      if (timeFormat == 0) Display::printf("%02u:%02u", hour, minute);
      if (timeFormat == 1) {
        Display::printf("%02u:%02u %sM", Popup::twelveHour(hour), minute, hour < 12 ? "A" : "P");
      }
      return;
    }
    case DATE: {
      const unsigned day = static_cast<unsigned>(now.tm_mday);
      const unsigned month = static_cast<unsigned>(now.tm_mon + 1);
      const unsigned year = static_cast<unsigned>(now.tm_year + 1900);
      if (dateFormat == 0) Display::printf("%02u-%02u-%u", day, month, year);
      if (dateFormat == 1) Display::printf("%02u-%02u-%u", month, day, year);
      return;
    }
    default:
      return;
  }
}
