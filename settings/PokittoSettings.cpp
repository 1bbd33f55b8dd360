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

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Division and remainder rounding towards minus infinity, for years before 1970.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
// 29 Februaries from year 1 up to the end of `year`.
int64_t leapDaysThrough(int64_t year) {
  return floorDiv(year, 4) - floorDiv(year, 100) + floorDiv(year, 400);
}

// The list rows, top to bottom, and where each is drawn.
const char* const ROW_LABELS[PokittoSettings::ROW_COUNT] = {
    "Volume", "Loader Wait", "Volume Wait", "Time Format", "Date Format", "Time", "Date"};
enum Row : uint32_t { VOLUME, LOADER_WAIT, VOLUME_WAIT, TIME_FORMAT, DATE_FORMAT, TIME, DATE };
constexpr int16_t ROW_X = 5;
constexpr int16_t ROW_W = 210;
constexpr int16_t ROW_H = 18;
constexpr int16_t LABEL_X = 20;
constexpr int16_t VALUE_X = 140;
int16_t rowTop(uint32_t row) { return static_cast<int16_t>(20 * row + 15); }
int16_t rowText(uint32_t row) { return static_cast<int16_t>(20 * row + 21); }

const char* const LOADER_WAITS[] = {"1 Sec", "2 Sec", "3 Sec", "4 Sec", "5 Sec"};
const char* const VOLUME_WAITS[] = {"1 Sec", "2 Sec", "3 Sec", "4 Sec", "5 Sec",
                                    "6 Sec", "7 Sec", "8 Sec", "9 Sec", "10 Sec"};
const char* const TIME_FORMATS[] = {"24 Hrs", "12 Hrs"};
const char* const DATE_FORMATS[] = {"dd-mm-yyyy", "mm-dd-yyyy"};
constexpr uint32_t MOST_CHOICES = 10;

// The clock, split into its calendar fields; false when it cannot be split.
bool readClock(std::tm& out) {
  const std::time_t now = Pokitto::time(nullptr);
  const std::tm* parts = std::gmtime(&now);
  if (parts == nullptr) return false;
  out = *parts;
  return true;
}

}  // namespace

std::time_t time_to_epoch(const std::tm* time, int hourOffset) {
  if (time == nullptr) return 0;
  // A month outside 0..11 moves the year first.
  const int64_t year = 1900 + static_cast<int64_t>(time->tm_year) + floorDiv(time->tm_mon, 12);
  const int month = static_cast<int>(floorMod(time->tm_mon, 12));
  int64_t days = 365 * (year - 1970) + leapDaysThrough(year - 1) - leapDaysThrough(1969);
  for (int m = 0; m < month; ++m) days += MONTH_DAYS[m];
  if (month > 1 && isLeapYear(year)) days += 1;
  days += static_cast<int64_t>(time->tm_mday) - 1;
  const int64_t seconds = days * SECONDS_PER_DAY +
                          (static_cast<int64_t>(time->tm_hour) + hourOffset) * 3600 +
                          static_cast<int64_t>(time->tm_min) * 60 + time->tm_sec;
  return static_cast<std::time_t>(seconds);
}

void PokittoSettings::init() {
  volume = eeprom_read_byte(VOLUME_ADDRESS);
  loaderWait = eeprom_read_byte(LOADER_WAIT_ADDRESS);
  volumeWait = eeprom_read_byte(VOLUME_WAIT_ADDRESS);
  timeFormat = eeprom_read_byte(TIME_FORMAT_ADDRESS);
  dateFormat = eeprom_read_byte(DATE_FORMAT_ADDRESS);
}

bool PokittoSettings::update() {
  if (Buttons::repeat(BTN_UP, 2)) {
    if (selected > 0) --selected;
  } else if (Buttons::repeat(BTN_DOWN, 2)) {
    if (selected < ROW_COUNT - 1) ++selected;
  }
  if (!Buttons::pressed(BTN_A)) return !Buttons::pressed(BTN_B);
  switch (selected) {
    case VOLUME:
      chooseVolume();
      break;
    case LOADER_WAIT:
      chooseValue(LOADER_WAITS, 5, 1, LOADER_WAIT_ADDRESS, loaderWait);
      break;
    case VOLUME_WAIT:
      chooseValue(VOLUME_WAITS, 10, 1, VOLUME_WAIT_ADDRESS, volumeWait);
      break;
    case TIME_FORMAT:
      chooseValue(TIME_FORMATS, 2, 0, TIME_FORMAT_ADDRESS, timeFormat);
      break;
    case DATE_FORMAT:
      chooseValue(DATE_FORMATS, 2, 0, DATE_FORMAT_ADDRESS, dateFormat);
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
  const uint8_t level = Popup::volumeSlider("Set Volume", volume / VOLUME_STEP, VOLUME_LEVELS);
  if (level > VOLUME_LEVELS) return;
  volume = static_cast<uint8_t>(level * VOLUME_STEP);
  eeprom_write_byte(VOLUME_ADDRESS, volume);
}

void PokittoSettings::chooseValue(const char* const* entries, uint32_t count, uint8_t base,
                                  uint16_t address, uint8_t& field) {
  std::string items[MOST_CHOICES];
  if (count > MOST_CHOICES) count = MOST_CHOICES;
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
  if (picked == Popup::PICKER_CANCEL) return;
  // The date and the seconds stay those read before the picker opened.
  now.tm_hour = static_cast<int>(picked / 65536);
  now.tm_min = static_cast<int>(picked % 256);
  set_time(time_to_epoch(&now, 0));
}

void PokittoSettings::setDate() {
  std::tm now{};
  if (!readClock(now)) return;
  const uint32_t picked = Popup::datePicker(
      "Set Date", dateFormat,
      Popup::packDate(static_cast<uint32_t>(now.tm_year), static_cast<uint32_t>(now.tm_mon),
                      static_cast<uint32_t>(now.tm_mday)));
  if (picked == Popup::PICKER_CANCEL) return;
  // The time of day is the clock's when the picker closes.
  if (!readClock(now)) return;
  now.tm_year = static_cast<int>(picked / 65536);
  now.tm_mon = static_cast<int>((picked / 256) % 256);
  now.tm_mday = static_cast<int>(picked % 256);
  set_time(time_to_epoch(&now, 0));
}

void PokittoSettings::draw() {
  Display::setColor(Palette::ListBackground);
  Display::fillRect(0, Layout::screenTop, Display::width, Layout::screenHeight);
  std::tm now{};
  const bool hasClock = readClock(now);
  for (uint32_t row = 0; row < ROW_COUNT; ++row) {
    const bool highlighted = row == selected;
    Display::setColor(highlighted ? Palette::Highlight : Palette::Surface);
    Display::fillRect(ROW_X, rowTop(row), ROW_W, ROW_H);
    Display::setColor(highlighted ? Palette::TextOnDark : Palette::Text);
    Display::setCursor(LABEL_X, rowText(row));
    Display::print(ROW_LABELS[row]);
    if (row < TIME || hasClock) drawValue(row, now);
  }
}

void PokittoSettings::drawValue(uint32_t row, const std::tm& now) {
  Display::setCursor(VALUE_X, rowText(row));
  switch (row) {
    case VOLUME: {
      const unsigned level = volume / VOLUME_STEP;
      ProgressBar::draw(VALUE_X, 20, 8 * VOLUME_LEVELS, 10, 2, static_cast<int16_t>(8 * level));
      Display::setColor(Palette::TextOnDark);
      Display::setFont(font3x5);
      Display::setCursor(162, 23);
      Display::printf("%u/%u", level, static_cast<unsigned>(VOLUME_LEVELS));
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
