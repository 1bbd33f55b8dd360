// The time and date pickers and the volume slider on the simulated device: keys in, the
// returned value and the screen buffer out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Pokitto.h"
#include "tests/support/ScreenProbe.h"
#include "ui/ValuePickers.h"

using namespace Pokitto;
using Popup::packDate;
using Popup::packTime;
using probe::filled;
using probe::Shot;
using probe::textAt;

namespace {

// What one run leaves behind. value and fontSizeAfter keep their 0 when the picker does not
// return; as 0 is also midnight and a volume of 0, only result.returned tells the two apart.
struct PickerRun {
  SimHarness::Result result;
  uint32_t value = 0;
  int fontSizeAfter = 0;
  Shot shot;
};

// Runs a picker over a teal screen from the script; when the script ends first, the shot shows
// the picture of the last frame (drawn before that frame's keys were looked at).
PickerRun runPicker(const std::string& script, const std::function<uint32_t()>& picker) {
  SimHarness sim;
  EXPECT_TRUE(sim.script(script));
  PickerRun p;
  // The picker runs inside the simulated device, once the display is set up and the screen filled;
  // its value and the font size are stored only after it has returned.
  p.result = sim.run([&] {
    probe::setUpDisplay();
    Display::fillScreen(6);
    p.value = picker();
    // The big digits are drawn at twice the size, so this shows whether the picker has put the
    // size back for whatever is drawn after it.
    p.fontSizeAfter = Display::fontSize;
  });
  p.shot = probe::take(sim);
  return p;
}

// A big number of a picker at its cursor; one column of margin keeps the neighbour out.
::testing::AssertionResult bigText(const Shot& s, const std::string& text, int x, uint8_t colour) {
  return textAt(s, text, x, 80, colour, font5x7, 2, 1);
}

// Each label has a filled strip right before it, columns 47 to 50 for A and 107 to 113 for B,
// ending one column short of the text. All three pickers are held to the same places.
void expectOkCancel(const Shot& s) {
  EXPECT_TRUE(filled(s, 47, 116, 4, 13, 15));
  EXPECT_TRUE(textAt(s, "A: Ok", 52, 119, 3));
  EXPECT_TRUE(filled(s, 107, 116, 7, 13, 10));
  EXPECT_TRUE(textAt(s, "B: Cancel", 115, 119, 3));
}

// --- time picker -------------------------------------------------------------------------

TEST(TimePicker, FrameFieldsAndButtons) {
  // No key in the script ends the picker, so the run stops with ScriptEnd and the shot shows the
  // picker untouched.
  const PickerRun p =
      runPicker("wait 2\n", [] { return Popup::timePicker("Set Time", true, packTime(7, 5)); });
  EXPECT_EQ(p.result.outcome, SimHarness::ScriptEnd);
  const Shot& s = p.shot;
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, 1));
  EXPECT_TRUE(probe::pixelIs(s, 110, 60, 1));
  // Titles are centred on column 110 at 6 pixels a character, the narrower blank not taken into
  // account: 8 characters count as 48 and start 24 to the left.
  EXPECT_TRUE(textAt(s, "Set Time", 110 - 24, 45, 1));
  // The hour is active: its arrows and digits in the highlight, the rest in black.
  EXPECT_TRUE(bigText(s, "07", 78, 7));
  EXPECT_TRUE(probe::pixelIs(s, 90, 72, 7));
  EXPECT_TRUE(probe::pixelIs(s, 90, 103, 7));
  EXPECT_TRUE(bigText(s, ":", 105, 0));
  EXPECT_TRUE(bigText(s, "05", 120, 0));
  EXPECT_TRUE(probe::pixelIs(s, 130, 72, 0));
  EXPECT_TRUE(probe::pixelIs(s, 130, 103, 0));
  EXPECT_TRUE(filled(s, 150, 79, 26, 16, 3));  // no AM or PM in 24-hour form
  expectOkCancel(s);
}

struct TwelveHourCase {
  uint32_t hour;
  const char* shown;
  const char* half;
};
// gtest finds PrintTo through the namespace of the type, so it must stay in the struct's own;
// without it a failure would print raw bytes, pointers included.
void PrintTo(const TwelveHourCase& c, std::ostream* os) { *os << "hour " << c.hour; }
class TimePickerTwelveHour : public ::testing::TestWithParam<TwelveHourCase> {};

// Both ends of each half of the day are covered: hour 0 shows as 12 AM and hour 12 as 12 PM, not
// as 00, while 13 shows as 01 PM. The half is expected in black although the hour is active.
TEST_P(TimePickerTwelveHour, ShowsTheHourOfTheTwelveHourClock) {
  const TwelveHourCase c = GetParam();
  const PickerRun p =
      runPicker("wait 2\n", [&] { return Popup::timePicker("T", false, packTime(c.hour, 30)); });
  EXPECT_TRUE(bigText(p.shot, c.shown, 78, 7));
  EXPECT_TRUE(bigText(p.shot, "30", 120, 0));
  EXPECT_TRUE(bigText(p.shot, c.half, 150, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Hours, TimePickerTwelveHour,
    ::testing::Values(TwelveHourCase{0, "12", "AM"}, TwelveHourCase{1, "01", "AM"},
                      TwelveHourCase{11, "11", "AM"}, TwelveHourCase{12, "12", "PM"},
                      TwelveHourCase{13, "01", "PM"}, TwelveHourCase{23, "11", "PM"}),
    [](const ::testing::TestParamInfo<TwelveHourCase>& info) {
      return "hour" + std::to_string(info.param.hour);
    });

// Shared by the time and the date picker: start and result are packed with packTime or packDate,
// and result may also be kPickerCancel.
struct StepCase {
  const char* what;
  uint32_t start;
  const char* script;
  uint32_t result;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }
// gtest takes only letters, digits and underscores in a test's name, which the texts in what do
// not keep to, so the index is used; a case added in the middle renumbers those after it.
std::string caseName(const ::testing::TestParamInfo<StepCase>& info) {
  return "case" + std::to_string(info.index);
}

class TimePickerKeys : public ::testing::TestWithParam<StepCase> {};

TEST_P(TimePickerKeys, GiveTheExpectedTime) {
  const StepCase c = GetParam();
  const PickerRun p = runPicker(c.script, [&] { return Popup::timePicker("T", true, c.start); });
  ASSERT_TRUE(p.result.returned) << c.what << ": " << p.result.message;
  EXPECT_EQ(p.value, c.result) << c.what << ": " << (p.value >> 16) << ":" << (p.value & 0xFFFF);
  EXPECT_EQ(p.fontSizeAfter, 1) << c.what;
}

// Hour and minute wrap each on their own: 10:59 with the minute up is 10:00, not 11:00. A held key
// steps in its first frame and then in every fourth after it: UP held for 9 frames steps in frames
// 1, 5 and 9, from 5 to 8. UP and A going down together give 6:05, so the step has to be applied
// before A is acted on.
INSTANTIATE_TEST_SUITE_P(
    Keys, TimePickerKeys,
    ::testing::Values(StepCase{"A at once", packTime(9, 41), "wait 1\npress A\n", packTime(9, 41)},
                      StepCase{"minute 59 up wraps without carrying", packTime(10, 59),
                               "press RIGHT\npress UP\npress A\n", packTime(10, 0)},
                      StepCase{"minute 0 down gives 59", packTime(10, 0),
                               "press RIGHT\npress DOWN\npress A\n", packTime(10, 59)},
                      StepCase{"hour 0 down gives 23", packTime(0, 30), "press DOWN\npress A\n",
                               packTime(23, 30)},
                      StepCase{"hour 23 up gives 0", packTime(23, 30), "press UP\npress A\n",
                               packTime(0, 30)},
                      StepCase{"held UP steps every 4 frames", packTime(5, 0),
                               "hold UP 9\npress A\n", packTime(8, 0)},
                      StepCase{"LEFT goes back to the hour", packTime(5, 5),
                               "press RIGHT\npress LEFT\npress UP\npress A\n", packTime(6, 5)},
                      StepCase{"RIGHT on the minute stays there", packTime(5, 5),
                               "press RIGHT\npress RIGHT\npress UP\npress A\n", packTime(5, 6)},
                      StepCase{"A in the frame of a step returns the stepped value", packTime(5, 5),
                               "wait 1\ndown UP\ndown A\nwait 1\n", packTime(6, 5)},
                      StepCase{"B after changes cancels", packTime(5, 5),
                               "press UP\npress RIGHT\npress UP\npress B\n", Popup::kPickerCancel}),
    caseName);

// The wait after the key gives the picker one more frame to draw: the picture of the frame that
// reads the key still has the old value.
TEST(TimePicker, TwelveHourFormStepsTheDayHour) {
  // Up from 11 AM shows 12 PM; down from 12 AM (hour 0) shows 11 PM.
  PickerRun p = runPicker("press UP\nwait 1\n",
                          [] { return Popup::timePicker("T", false, packTime(11, 0)); });
  EXPECT_TRUE(bigText(p.shot, "12", 78, 7));
  EXPECT_TRUE(bigText(p.shot, "PM", 150, 0));
  p = runPicker("press DOWN\nwait 1\n",
                [] { return Popup::timePicker("T", false, packTime(0, 0)); });
  EXPECT_TRUE(bigText(p.shot, "11", 78, 7));
  EXPECT_TRUE(bigText(p.shot, "PM", 150, 0));
  // What comes back stays in 24-hour form whatever the screen shows, so 11 PM is hour 23.
  p = runPicker("press DOWN\npress A\n",
                [] { return Popup::timePicker("T", false, packTime(0, 0)); });
  EXPECT_EQ(p.value, packTime(23, 0));
}

// The minute goes from 59 to 00 while the hour keeps its 10, and the arrow above each field has
// the colour of its digits.
TEST(TimePicker, TheMinuteTakesTheHighlight) {
  const PickerRun p = runPicker("press RIGHT\npress UP\nwait 1\n",
                                [] { return Popup::timePicker("T", true, packTime(10, 59)); });
  EXPECT_TRUE(bigText(p.shot, "10", 78, 0));
  EXPECT_TRUE(bigText(p.shot, "00", 120, 7));
  EXPECT_TRUE(probe::pixelIs(p.shot, 90, 72, 0));
  EXPECT_TRUE(probe::pixelIs(p.shot, 130, 72, 7));
}

// --- date picker -------------------------------------------------------------------------

struct DateShowCase {
  uint8_t format;
  const char* first;
  const char* second;
};
// A stream prints uint8_t as a character, so without int() format 0 would come out as a NUL.
void PrintTo(const DateShowCase& c, std::ostream* os) { *os << "format " << int(c.format); }
class DatePickerOrder : public ::testing::TestWithParam<DateShowCase> {};

// packDate takes the year as an offset from 1900, the month counted from 0 and the day from 1, so
// 120, 2, 5 is 5 March 2020. The first position starts highlighted, whether it holds the day or
// the month.
TEST_P(DatePickerOrder, FifthOfMarch2020) {
  const DateShowCase c = GetParam();
  const PickerRun p = runPicker(
      "wait 2\n", [&] { return Popup::datePicker("Set Date", c.format, packDate(120, 2, 5)); });
  const Shot& s = p.shot;
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, 1));
  EXPECT_TRUE(textAt(s, "Set Date", 110 - 24, 45, 1));
  EXPECT_TRUE(bigText(s, c.first, 55, 7));
  EXPECT_TRUE(bigText(s, c.second, 85, 0));
  EXPECT_TRUE(bigText(s, "2020", 115, 0));
  EXPECT_TRUE(probe::pixelIs(s, 65, 72, 7));
  EXPECT_TRUE(probe::pixelIs(s, 95, 103, 0));
  EXPECT_TRUE(probe::pixelIs(s, 135, 72, 0));
  expectOkCancel(s);
}

// Format 0 puts the day first and 1 the month; 7 is expected to show the month first as well.
INSTANTIATE_TEST_SUITE_P(Formats, DatePickerOrder,
                         ::testing::Values(DateShowCase{0, "05", "03"}, DateShowCase{1, "03", "05"},
                                           DateShowCase{7, "03", "05"}),
                         [](const ::testing::TestParamInfo<DateShowCase>& info) {
                           return "format" + std::to_string(info.param.format);
                         });

class DatePickerKeys : public ::testing::TestWithParam<StepCase> {};

// Format 0 (day, month, year) unless the case says otherwise in its start value's comment.
TEST_P(DatePickerKeys, GiveTheExpectedDate) {
  const StepCase c = GetParam();
  // The case's text picks the format: "month first" anywhere in it gives 1, anything else gives 0.
  // Rewording a case can therefore change what it tests.
  const uint8_t format = std::string(c.what).find("month first") != std::string::npos ? 1 : 0;
  const PickerRun p = runPicker(c.script, [&] { return Popup::datePicker("D", format, c.start); });
  ASSERT_TRUE(p.result.returned) << c.what << ": " << p.result.message;
  EXPECT_EQ(p.value, c.result) << c.what << ": year " << (p.value >> 16) << " month "
                               << ((p.value >> 8) & 0xFF) << " day " << (p.value & 0xFF);
  EXPECT_EQ(p.fontSizeAfter, 1) << c.what;
}

// Outside 2106 the day wraps between 1 and 31 whatever the month, so 1 February down gives 31
// February, and A returns such a day unchanged. The year does not wrap but stops at offsets 70 and
// 206. In 2106 only January and 1 to 7 February exist: 20 July 2105 with the year up would be past
// the end and becomes 206, 1, 7, and 31 January with the month down becomes 7 February.
INSTANTIATE_TEST_SUITE_P(
    Keys, DatePickerKeys,
    ::testing::Values(
        StepCase{"day 31 up gives 1", packDate(120, 4, 31), "press UP\npress A\n",
                 packDate(120, 4, 1)},
        StepCase{"day 1 down gives 31", packDate(120, 1, 1), "press DOWN\npress A\n",
                 packDate(120, 1, 31)},
        StepCase{"31 February is returned unchanged", packDate(120, 1, 31), "wait 1\npress A\n",
                 packDate(120, 1, 31)},
        StepCase{"month 0 down gives 11", packDate(120, 0, 10),
                 "press RIGHT\npress DOWN\npress A\n", packDate(120, 11, 10)},
        StepCase{"month 11 up gives 0", packDate(120, 11, 10), "press RIGHT\npress UP\npress A\n",
                 packDate(120, 0, 10)},
        StepCase{"month first: position 0 is the month", packDate(120, 2, 5), "press UP\npress A\n",
                 packDate(120, 3, 5)},
        StepCase{"month first: position 1 is the day", packDate(120, 2, 5),
                 "press RIGHT\npress UP\npress A\n", packDate(120, 2, 6)},
        StepCase{"year up", packDate(120, 2, 5), "press RIGHT\npress RIGHT\npress UP\npress A\n",
                 packDate(121, 2, 5)},
        StepCase{"RIGHT on the year stays on the year", packDate(120, 2, 5),
                 "press RIGHT\npress RIGHT\npress RIGHT\npress DOWN\npress A\n",
                 packDate(119, 2, 5)},
        StepCase{"LEFT on position 0 stays there", packDate(120, 2, 5),
                 "press LEFT\npress UP\npress A\n", packDate(120, 2, 6)},
        // Only the days the clock holds, 1970-01-01 to 2106-02-07.
        StepCase{"the year does not step below 1970", packDate(70, 0, 1),
                 "press RIGHT\npress RIGHT\npress DOWN\npress A\n", packDate(70, 0, 1)},
        StepCase{"the year does not step past 2106", packDate(206, 0, 15),
                 "press RIGHT\npress RIGHT\npress UP\npress A\n", packDate(206, 0, 15)},
        StepCase{"a later date stepped into 2106 becomes its last day", packDate(205, 6, 20),
                 "press RIGHT\npress RIGHT\npress UP\npress A\n", packDate(206, 1, 7)},
        StepCase{"in 2106 the month wraps from February to January", packDate(206, 1, 5),
                 "press RIGHT\npress UP\npress A\n", packDate(206, 0, 5)},
        StepCase{"in 2106 the month wraps from January to February", packDate(206, 0, 31),
                 "press RIGHT\npress DOWN\npress A\n", packDate(206, 1, 7)},
        StepCase{"in February 2106 the day wraps after the 7th", packDate(206, 1, 7),
                 "press UP\npress A\n", packDate(206, 1, 1)},
        StepCase{"in February 2106 the day wraps before the 1st", packDate(206, 1, 1),
                 "press DOWN\npress A\n", packDate(206, 1, 7)},
        StepCase{"a date before 1970 starts at its first day", packDate(0, 5, 5),
                 "wait 1\npress A\n", packDate(70, 0, 1)},
        StepCase{"a date past the clock starts at its last day", packDate(300, 5, 5),
                 "wait 1\npress A\n", packDate(206, 1, 7)},
        StepCase{"held DOWN steps every 4 frames", packDate(120, 2, 20), "hold DOWN 5\npress A\n",
                 packDate(120, 2, 18)},
        StepCase{"B after changes cancels", packDate(120, 2, 5), "press UP\npress B\n",
                 Popup::kPickerCancel}),
    caseName);

// January stepped down shows 12 and leaves the year at 1971, so the month borrows nothing from it.
// The screen adds 1 to the month and 1900 to the year offset.
TEST(DatePicker, ShowsTheSteppedMonthAndTheYearFromItsOffset) {
  const PickerRun p = runPicker("press RIGHT\npress DOWN\nwait 1\n",
                                [] { return Popup::datePicker("D", 0, packDate(71, 0, 9)); });
  EXPECT_TRUE(bigText(p.shot, "09", 55, 0));
  EXPECT_TRUE(bigText(p.shot, "12", 85, 7));
  EXPECT_TRUE(bigText(p.shot, "1971", 115, 0));
}

// --- volume slider -----------------------------------------------------------------------

struct BarCase {
  // filledWidth is the value's share of the 150-pixel track for a maximum of 7, rounded down: 1
  // gives 150 / 7 = 21 and 4 gives 600 / 7 = 85. A value of 200 fills the track and no more.
  uint8_t value;
  int filledWidth;
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << "value " << int(c.value); }
class VolumeSliderBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(VolumeSliderBar, FillsItsShareOfTheTrack) {
  const BarCase c = GetParam();
  const PickerRun p =
      runPicker("wait 2\n", [&] { return Popup::volumeSlider("Set Volume", c.value, 7); });
  const Shot& s = p.shot;
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, 14));
  EXPECT_TRUE(textAt(s, "Set Volume", 110 - 30, 45, 14));
  // Both arrows are expected at 0 and at the maximum too, where one of them has nowhere to go.
  EXPECT_TRUE(probe::pixelIs(s, 22, 90, 0));  // the arrows beside the track
  EXPECT_TRUE(probe::pixelIs(s, 198, 90, 0));
  // Row 90 is checked over the whole track, columns 35 to 184, so that a bar one column too long
  // or short is found; ASSERT stops at the first wrong column instead of reporting up to 150 of
  // them.
  for (int x = 35; x < 185; ++x) {
    ASSERT_TRUE(probe::pixelIs(s, x, 90, x < 35 + c.filledWidth ? 15 : 2)) << "x = " << x;
  }
  EXPECT_TRUE(probe::pixelIs(s, 34, 90, 3));
  EXPECT_TRUE(probe::pixelIs(s, 185, 90, 3));
  EXPECT_TRUE(
      probe::pixelIs(s, 181, 80, c.filledWidth >= 150 ? 15 : 2));  // the track's top row, right end
  EXPECT_TRUE(probe::pixelIs(s, 110, 79, 3));
  EXPECT_TRUE(probe::pixelIs(s, 110, 100, 3));
  expectOkCancel(s);
}

INSTANTIATE_TEST_SUITE_P(Values, VolumeSliderBar,
                         ::testing::Values(BarCase{0, 0}, BarCase{1, 21}, BarCase{4, 85},
                                           BarCase{7, 150}, BarCase{200, 150}),
                         [](const ::testing::TestParamInfo<BarCase>& info) {
                           return "value" + std::to_string(info.param.value);
                         });

struct SlideCase {
  const char* what;
  uint8_t start;
  const char* script;
  uint8_t result;
};
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.what; }
class VolumeSliderKeys : public ::testing::TestWithParam<SlideCase> {};

TEST_P(VolumeSliderKeys, GiveTheExpectedValue) {
  const SlideCase c = GetParam();
  const PickerRun p = runPicker(c.script, [&] { return Popup::volumeSlider("V", c.start, 7); });
  ASSERT_TRUE(p.result.returned) << c.what << ": " << p.result.message;
  EXPECT_EQ(p.value, c.result) << c.what;
}

// Unlike the hour and the minute, the volume stops at both ends instead of wrapping. Held RIGHT
// steps in frames 1, 6 and 11, so 11 frames lead from 0 to 3. A start of 9 is first brought down
// to 7, so one LEFT gives 6.
INSTANTIATE_TEST_SUITE_P(
    Keys, VolumeSliderKeys,
    ::testing::Values(
        SlideCase{"RIGHT at the maximum", 7, "press RIGHT\npress A\n", 7},
        SlideCase{"LEFT at 0", 0, "press LEFT\npress A\n", 0},
        SlideCase{"RIGHT steps up", 3, "press RIGHT\npress A\n", 4},
        SlideCase{"held RIGHT steps every 5 frames", 0, "hold RIGHT 11\npress A\n", 3},
        SlideCase{"a value above the maximum starts at it", 9, "press LEFT\npress A\n", 6},
        SlideCase{"B after changes cancels", 3, "press RIGHT\npress B\n", Popup::kVolumeCancel}),
    [](const ::testing::TestParamInfo<SlideCase>& info) {
      return "case" + std::to_string(info.index);
    });

// Each checked column changes colour only with the step: at 6 the bar is 900 / 7 = 128 wide and
// ends at column 162, so column 184 is filled only at 7; column 35 is filled at 1 and empty at 0.
TEST(VolumeSlider, TheBarFollowsTheValueEveryFrame) {
  const PickerRun p =
      runPicker("press RIGHT\nwait 1\n", [] { return Popup::volumeSlider("V", 6, 7); });
  EXPECT_TRUE(probe::pixelIs(p.shot, 184, 90, 15));
  const PickerRun q =
      runPicker("press LEFT\nwait 1\n", [] { return Popup::volumeSlider("V", 1, 7); });
  EXPECT_TRUE(probe::pixelIs(q.shot, 35, 90, 2));
}

// With a maximum of 0 the share value / maximum has no result, so the expected answer is fixed
// here: nothing is filled, and RIGHT cannot leave 0.
TEST(VolumeSlider, AMaximumOfZeroShowsAnEmptyTrack) {
  const PickerRun p =
      runPicker("press RIGHT\npress A\n", [] { return Popup::volumeSlider("V", 0, 0); });
  ASSERT_TRUE(p.result.returned) << p.result.message;
  EXPECT_EQ(p.value, 0);
  EXPECT_TRUE(probe::pixelIs(p.shot, 35, 90, 2));
}

}  // namespace
