// The value pickers: modal dialogs that step a time, a date or a volume level with the arrow
// keys, confirm it with A and abandon it with B. They redraw their whole picture every frame
// (the volume slider its bar), so the digits always show the current values, and leave
// Display::fontSize at 1.
#pragma once
#include <cstdint>
#include <string>

namespace Popup {

// What the time and date pickers return on B.
constexpr uint32_t kPickerCancel = 0xFFFFFFFF;
// What the volume slider returns on B.
constexpr uint8_t kVolumeCancel = 255;

// A time: the hour (0..23) in the upper 16 bits, the minute (0..59) in the lower 16.
constexpr uint32_t packTime(uint32_t hour, uint32_t minute) {
  return hour << 16 | (minute & 0xFFFF);
}
// A date as the C library's broken-down time counts it: the year since 1900 in bits 16..31,
// the month 0..11 in bits 8..15, the day of the month 1..31 in bits 0..7.
constexpr uint32_t packDate(uint32_t yearsSince1900, uint32_t month, uint32_t day) {
  return yearsSince1900 << 16 | (month & 0xFF) << 8 | (day & 0xFF);
}

// The first and the last day the clock's counter of seconds since 1970 holds; its last second
// is 06:28:15 on the last day.
constexpr uint32_t kFirstClockDate = packDate(70, 0, 1);
constexpr uint32_t kLastClockDate = packDate(206, 1, 7);

// The hour 0..23 as the 12-hour clock shows it: 12 for 0, 1..12 as they are, 13..23 less 12
// (with AM for 0..11 and PM for 12..23).
constexpr unsigned twelveHour(unsigned hour) {
  return hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
}

// Hours and minutes. UP and DOWN step the active field (every 4 frames while held) and wrap
// (23 to 0, 59 to 0 and back) without carrying into the other field; LEFT and RIGHT choose
// the hour or the minute. With twentyFourHour false the hour shows as 12, 1..11 with AM or
// PM, while the keys still step 0..23. A returns the packed time, B PICKER_CANCEL.
uint32_t timePicker(std::string title, bool twentyFourHour, uint32_t value);

// Day, month and year: format 0 shows day, month, year; any other format month, day, year.
// It offers only the dates the clock holds, kFirstClockDate to kLastClockDate: a value
// outside them starts at the nearer end. UP and DOWN step the field under the active position
// (every 4 frames while held): the day runs 1..31 in every month and wraps, the month wraps
// 0..11, the year steps from 1970 to 2106 and stops at both; in the clock's last year the
// month wraps 0..1 and in its last month the day 1..7, and a year or month stepped to where
// the day or month is past those comes back to the last date. LEFT and RIGHT move between the
// three positions without wrapping round. A returns the packed date, B PICKER_CANCEL.
uint32_t datePicker(std::string title, uint8_t format, uint32_t value);

// A bar from 0 to `maximum` (1..254): LEFT and RIGHT step it (every 5 frames while held)
// within those bounds. A returns the value, B VOLUME_CANCEL. A value above the maximum starts
// at the maximum.
uint8_t volumeSlider(std::string title, uint8_t value, uint8_t maximum);

}  // namespace Popup
