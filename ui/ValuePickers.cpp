#include "ui/ValuePickers.h"

#include "platform/Pokitto.h"
#include "ui/DialogFrame.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/ProgressBar.h"

using namespace Pokitto;

namespace {

// The row of the large digits and of the arrows above and below them.
constexpr int16_t kDigitsY = 80;
constexpr int16_t kUpArrowBaseY = 75;
constexpr int16_t kUpArrowTipY = 70;
constexpr int16_t kDownArrowBaseY = 100;
constexpr int16_t kDownArrowTipY = 105;
constexpr int16_t kArrowHalfWidth = 5;
// Frames between steps while an arrow key is held.
constexpr uint16_t kStepPeriod = 4;
constexpr uint16_t kSliderStepPeriod = 5;
// The volume slider's track.
constexpr int16_t kTrackX = 35;
constexpr int16_t kTrackY = 80;
constexpr int16_t kTrackW = 150;
constexpr int16_t kTrackH = 20;

// Where a field of the time or date picker lies: the arrows' centre line and the number.
struct FieldPlace {
  int16_t arrowCentre;
  int16_t numberX;
};
constexpr FieldPlace kHour{90, 78};
constexpr FieldPlace kMinute{130, 120};
constexpr FieldPlace kDatePlaces[3] = {{65, 55}, {95, 85}, {135, 115}};

// A field at font size 2: an up arrow, the number, a down arrow; the active one highlighted.
void drawField(const FieldPlace& place, const char* format, unsigned number, bool active) {
  const int16_t c = place.arrowCentre;
  Display::setColor(active ? Palette::kHighlight : Palette::kText);
  Display::fillTriangle(c - kArrowHalfWidth, kUpArrowBaseY, c + kArrowHalfWidth, kUpArrowBaseY, c,
                        kUpArrowTipY);
  Display::fillTriangle(c - kArrowHalfWidth, kDownArrowBaseY, c + kArrowHalfWidth, kDownArrowBaseY,
                        c, kDownArrowTipY);
  Display::setCursor(place.numberX, kDigitsY);
  Display::printf(format, number);
}

void drawOkCancel() {
  DialogFrame::button(Palette::kConfirm, 45, Popup::kButtonY, 50, 52, "A: Ok");
  DialogFrame::button(Palette::kCancel, 105, Popup::kButtonY, 70, 115, "B: Cancel");
}

// One step of a field that runs 0..count - 1 and wraps round at both ends; a value outside
// that range steps to the end it was stepped towards.
void stepWrapping(uint16_t& field, uint16_t first, uint16_t last, bool up) {
  if (up) {
    field = (field >= last || field < first) ? first : static_cast<uint16_t>(field + 1);
  } else {
    field = (field <= first || field > last) ? last : static_cast<uint16_t>(field - 1);
  }
}

// Which way an arrow key steps this frame: +1, -1 or 0 (UP wins over DOWN).
int stepKey() {
  if (Buttons::repeat(BTN_UP, kStepPeriod)) return 1;
  if (Buttons::repeat(BTN_DOWN, kStepPeriod)) return -1;
  return 0;
}

// The date picker's fields, kept within the dates the clock holds.
struct DateFields {
  uint16_t year, month, day;

  static DateFields of(uint32_t packed) {
    return {static_cast<uint16_t>(packed >> 16), static_cast<uint16_t>((packed >> 8) & 0xFF),
            static_cast<uint16_t>(packed & 0xFF)};
  }
  uint32_t packed() const { return Popup::packDate(year, month, day); }

  // The highest month of the year and day of the month offered: 11 and 31, less in the
  // clock's last month. The day runs to 31 in every month.
  uint16_t lastMonth() const {
    const DateFields last = of(Popup::kLastClockDate);
    return year == last.year ? last.month : 11;
  }
  uint16_t lastDay() const {
    const DateFields last = of(Popup::kLastClockDate);
    return year == last.year && month == last.month ? last.day : 31;
  }
  // A date past the clock's last day becomes that day.
  void keepInRange() {
    if (packed() > Popup::kLastClockDate) *this = of(Popup::kLastClockDate);
  }
};

}  // namespace

namespace Popup {

uint32_t timePicker(std::string title, bool twentyFourHour, uint32_t value) {
  uint16_t hour = static_cast<uint16_t>(value >> 16);
  uint16_t minute = static_cast<uint16_t>(value & 0xFFFF);
  bool minuteActive = false;
  for (;;) {
    DialogFrame::waitForFrame();
    drawPopup(title, "", Palette::kDarkGrey);
    Display::fontSize = 2;
    drawField(kHour, "%02u", twentyFourHour ? hour : Popup::twelveHour(hour), !minuteActive);
    Display::setColor(Palette::kText);
    Display::setCursor(105, kDigitsY);
    Display::print(":");
    drawField(kMinute, "%02u", minute, minuteActive);
    if (!twentyFourHour) {
      Display::setColor(Palette::kText);
      Display::setCursor(150, kDigitsY);
      Display::print(hour > 11 ? "PM" : "AM");
    }
    Display::fontSize = 1;
    drawOkCancel();

    if (const int step = stepKey()) {
      if (minuteActive) {
        stepWrapping(minute, 0, 59, step > 0);
      } else {
        stepWrapping(hour, 0, 23, step > 0);
      }
    }
    if (Buttons::pressed(BTN_RIGHT)) {
      minuteActive = true;
    } else if (Buttons::pressed(BTN_LEFT)) {
      minuteActive = false;
    }
    if (Buttons::pressed(BTN_A)) return packTime(hour, minute);
    if (Buttons::pressed(BTN_B)) return kPickerCancel;
  }
}

uint32_t datePicker(std::string title, uint8_t format, uint32_t value) {
  const DateFields first = DateFields::of(kFirstClockDate);
  const DateFields last = DateFields::of(kLastClockDate);
  DateFields date = DateFields::of(value);
  if (date.year < first.year) date = first;
  if (date.day < 1) date.day = 1;
  date.keepInRange();
  const bool dayFirst = format == 0;
  enum Field { DAY, MONTH, YEAR };
  const Field atPosition[3] = {dayFirst ? DAY : MONTH, dayFirst ? MONTH : DAY, YEAR};
  unsigned position = 0;
  for (;;) {
    DialogFrame::waitForFrame();
    drawPopup(title, "", Palette::kDarkGrey);
    Display::fontSize = 2;
    for (unsigned p = 0; p < 3; ++p) {
      const bool active = p == position;
      switch (atPosition[p]) {
        case DAY:
          drawField(kDatePlaces[p], "%02u", date.day, active);
          break;
        case MONTH:
          drawField(kDatePlaces[p], "%02u", date.month + 1u, active);
          break;
        case YEAR:
          drawField(kDatePlaces[p], "%04u", date.year + 1900u, active);
          break;
      }
    }
    Display::fontSize = 1;
    drawOkCancel();

    if (const int step = stepKey()) {
      switch (atPosition[position]) {
        case DAY:
          stepWrapping(date.day, 1, date.lastDay(), step > 0);
          break;
        case MONTH:
          stepWrapping(date.month, 0, date.lastMonth(), step > 0);
          break;
        case YEAR:
          // The year stops at the clock's first and last years.
          if (step > 0 && date.year < last.year) {
            ++date.year;
          } else if (step < 0 && date.year > first.year) {
            --date.year;
          }
          break;
      }
      date.keepInRange();
    }
    if (Buttons::pressed(BTN_RIGHT)) {
      if (position < 2) ++position;
    } else if (Buttons::pressed(BTN_LEFT)) {
      if (position > 0) --position;
    }
    if (Buttons::pressed(BTN_A)) return date.packed();
    if (Buttons::pressed(BTN_B)) return kPickerCancel;
  }
}

uint8_t volumeSlider(std::string title, uint8_t value, uint8_t maximum) {
  if (value > maximum) value = maximum;
  drawPopup(title, "", Palette::kDarkGreen);
  drawOkCancel();
  Display::setColor(Palette::kText);
  Display::fillTriangle(25, 85, 25, 95, 20, 90);
  Display::fillTriangle(195, 85, 195, 95, 200, 90);
  for (;;) {
    DialogFrame::waitForFrame();
    // A maximum of 0 has no bar to fill (and nothing to divide by).
    const int w = maximum == 0 ? 0 : kTrackW * value / maximum;
    ProgressBar::draw(kTrackX, kTrackY, kTrackW, kTrackH, 3, static_cast<int16_t>(w > 1 ? w : 0));
    if (Buttons::repeat(BTN_LEFT, kSliderStepPeriod) && value > 0) --value;
    if (Buttons::repeat(BTN_RIGHT, kSliderStepPeriod) && value < maximum) ++value;
    if (Buttons::pressed(BTN_A)) return value;
    if (Buttons::pressed(BTN_B)) return kVolumeCancel;
  }
}

}  // namespace Popup
