// The device settings: the values drawn from the EEPROM bytes, the choices written back to
// them, and the clock set through the time and date pickers; and the calendar conversion,
// judged by the C library's timegm.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "SettingsFixture.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/Sound.h"
#include "platform/host/VirtualTime.h"
#include "settings/PokittoSettings.h"

using namespace settings_test;
using probe::textAt;

namespace {

// Every script below starts with these keys and relies on them ending on the settings list with
// row 0, Volume, highlighted: toRow counts its DOWN presses from there.
const std::string kToDevice = kToSettings + "press A\n";

// Moves the highlight from row 0 down to the given row, one press a row; toRow(5) ends on Time and
// toRow(6) on Date. The rows are numbered in the order of the labels in the Drawing test.
std::string toRow(int row) {
  std::string keys;
  for (int i = 0; i < row; ++i) keys += "press DOWN\n";
  return keys;
}

// The top of a row's value text. Rows are 20 pixels apart and the first starts at y = 15, so the
// text sits 6 pixels into its row: 41 for row 1, 141 for row 6. The volume figure does not use
// this; it is drawn in the smaller font at y = 23.
int valueY(int row) { return 20 * row + 21; }

// --- what the list shows -----------------------------------------------------------------

TEST(PokittoSettings, Drawing) {
  DeviceConfig config;
  // Volume is kept in the top three bits of byte 4000, so 96 is 96 / 32 = level 3. The two waits
  // at 4002 and 4003 are plain seconds, with different values here so that swapped rows would
  // show.
  config.eepromPath = eepromFile({{4000, 96}, {4002, 3}, {4003, 5}});
  const AppRun r = runApp(readyCard(), kToDevice + "press DOWN\nwait 1\n", config);
  const Shot& s = r.last;
  EXPECT_TRUE(probe::filled(s, 0, 10, 220, 5, 6));
  // The seven rows of 20 pixels fill y = 15 to 154 exactly, so this bar must start at 155, right
  // below the last of them.
  EXPECT_TRUE(probe::filled(s, 0, 155, 220, 21, 6));
  const char* labels[7] = {"Volume",      "Loader Wait", "Volume Wait", "Time Format",
                           "Date Format", "Time",        "Date"};
  for (int row = 0; row < 7; ++row) {
    // The single DOWN in the script has moved the highlight to row 1. A highlighted row has
    // background 7 and text 3, any other row background 3 and text 0; the colour passed to textAt
    // must follow the selection.
    const bool selected = row == 1;
    // The strip covers x = 5 to 14, left of the labels at x = 20, so no letter can break the plain
    // fill.
    EXPECT_TRUE(probe::filled(s, 5, 20 * row + 15, 10, 18, selected ? 7 : 3)) << row;
    EXPECT_TRUE(probe::pixelIs(s, 215, 20 * row + 15, 6)) << row;
    EXPECT_TRUE(textAt(s, labels[row], 20, valueY(row), selected ? 3 : 0)) << row;
  }
  EXPECT_TRUE(textAt(s, "3 Sec", 140, valueY(1), 3));
  EXPECT_TRUE(textAt(s, "5 Sec", 140, valueY(2), 0));
  // Volume 96 is level 3: 24 of the 56 pixels filled.
  for (int x = 140; x < 196; ++x)
    ASSERT_TRUE(probe::pixelIs(s, x, 22, x < 164 ? 15 : 2)) << "x = " << x;
  // The figure overlaps the bar, but starts at y = 23, one pixel below the line of the bar tested
  // above, so the two checks do not disturb each other.
  EXPECT_TRUE(textAt(s, "3/7", 162, 23, 3, font3x5));
}

struct ValuesCase {
  const char* what;
  // Bytes by EEPROM address: 4000 volume, 4002 loader wait, 4003 volume wait, 4004 time format,
  // 4007 date format. An empty map leaves the contents that eepromFile gives by itself.
  std::map<uint16_t, uint8_t> eeprom;
  // The expected volume step, 0 to 7, which is the byte at 4000 divided by 32 and rounded down.
  int level;
  const char* loaderWait;
  const char* volumeWait;
  const char* timeFormat;  // drawn at x = 140
  const char* dateFormat;
  bool clockRows;  // Time and Date show a value
};
// GoogleTest finds this overload through the type's namespace and names the case in its messages
// with it; without it the struct would be printed as raw bytes. It must stay in the same namespace
// as the struct.
void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.what; }
class PokittoSettingsValues : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(PokittoSettingsValues, ShowTheStoredBytes) {
  const ValuesCase c = GetParam();
  DeviceConfig config;
  config.eepromPath = eepromFile(c.eeprom);
  const AppRun r = runApp(readyCard(), kToDevice + "wait 1\n", config);
  const Shot& s = r.last;
  // Each level fills 8 of the bar's 56 pixels: level 5 colours x = 140 to 179 and leaves 180 to
  // 195 empty, level 7 leaves none empty.
  for (int x = 140; x < 196; ++x)
    ASSERT_TRUE(probe::pixelIs(s, x, 22, x < 140 + 8 * c.level ? 15 : 2)) << c.what << " x = " << x;
  // The first pixel past the bar must already be the highlighted row's background, which holds the
  // bar to 56 pixels even at level 7.
  EXPECT_TRUE(probe::pixelIs(s, 196, 22, 7)) << c.what;
  EXPECT_TRUE(textAt(s, std::to_string(c.level) + "/7", 162, 23, 3, font3x5)) << c.what;
  EXPECT_TRUE(textAt(s, c.loaderWait, 140, valueY(1), 0)) << c.what;
  EXPECT_TRUE(textAt(s, c.volumeWait, 140, valueY(2), 0)) << c.what;
  EXPECT_TRUE(textAt(s, c.timeFormat, 140, valueY(3), 0)) << c.what;
  EXPECT_TRUE(textAt(s, c.dateFormat, 140, valueY(4), 0)) << c.what;
  for (int row = 5; row < 7; ++row) {
    // For readable formats it is enough that something is drawn here, as the text depends on the
    // clock; PokittoSettingsClockRows checks the wording. With foreign format bytes the whole
    // value area must stay background.
    if (c.clockRows)
      EXPECT_FALSE(probe::query::filled(s, 140, valueY(row), 70, 7, 3)) << c.what << " row " << row;
    else
      EXPECT_TRUE(probe::filled(s, 140, valueY(row), 70, 7, 3)) << c.what << " row " << row;
  }
}

// The foreign bytes show that the list neither clamps nor repairs what it reads: waits of 200 and
// 255 appear as they are, while an unknown format loses its variable part and keeps only the
// ending. 31 has none of the top three bits set, so it is level 0; 0xBF is 5 x 32 + 31, so its low
// bits must not lift it above level 5.
INSTANTIATE_TEST_SUITE_P(
    Eeprom, PokittoSettingsValues,
    ::testing::Values(
        ValuesCase{"a formatted EEPROM", {}, 0, "0 Sec", "0 Sec", "24 Hrs", "dd-mm-yyyy", true},
        ValuesCase{"the highest values",
                   {{4000, 224}, {4002, 5}, {4003, 10}, {4004, 1}, {4007, 1}},
                   7,
                   "5 Sec",
                   "10 Sec",
                   "12 Hrs",
                   "mm-dd-yyyy",
                   true},
        ValuesCase{"foreign bytes",
                   {{4000, 31}, {4002, 200}, {4003, 255}, {4004, 7}, {4007, 9}},
                   0,
                   "200 Sec",
                   "255 Sec",
                   " Hrs",
                   "-yyyy",
                   false},
        ValuesCase{"the level is the top three bits",
                   {{4000, 0xBF}},
                   5,
                   "0 Sec",
                   "0 Sec",
                   "24 Hrs",
                   "dd-mm-yyyy",
                   true}),
    [](const ::testing::TestParamInfo<ValuesCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name and needs
      // each one to be unique, so the index is used and not the descriptive text with its spaces.
      return "case" + std::to_string(info.index);
    });

struct ClockTextCase {
  const char* what;
  int64_t epoch;
  // Time format 0 is 24 hours and 1 is 12 hours; date format 0 puts the day first and 1 the month.
  uint8_t timeFormat, dateFormat;
  const char* time;
  const char* date;
};
void PrintTo(const ClockTextCase& c, std::ostream* os) { *os << c.what; }
class PokittoSettingsClockRows : public ::testing::TestWithParam<ClockTextCase> {};

TEST_P(PokittoSettingsClockRows, FollowTheFormats) {
  const ClockTextCase c = GetParam();
  DeviceConfig config;
  // The device clock starts at this moment and runs while the keys are played, so a case must not
  // start so late in a minute that the list is drawn in the next one.
  config.epoch = c.epoch;
  config.eepromPath = eepromFile({{4004, c.timeFormat}, {4007, c.dateFormat}});
  const AppRun r = runApp(readyCard(), kToDevice + "wait 1\n", config);
  EXPECT_TRUE(textAt(r.last, c.time, 140, valueY(5), 0)) << c.what;
  EXPECT_TRUE(textAt(r.last, c.date, 140, valueY(6), 0)) << c.what;
}

// The 12-hour cases cover both places where the hour is not simply reduced by 12: 00:05 becomes
// 12:05 AM and 12:30 stays 12:30 PM, while 13:01 becomes 01:01 PM. 7 March reads differently in
// each order, so swapped day and month are noticed. The 2040 date lies beyond a signed 32-bit
// count of seconds.
INSTANTIATE_TEST_SUITE_P(
    Clock, PokittoSettingsClockRows,
    ::testing::Values(
        ClockTextCase{"00:05, 12 hours, month first", utc(2021, 3, 7, 0, 5), 1, 1, "12:05 AM",
                      "03-07-2021"},
        ClockTextCase{"12:30, 12 hours, day first", utc(2021, 3, 7, 12, 30), 1, 0, "12:30 PM",
                      "07-03-2021"},
        ClockTextCase{"23:59, 12 hours", utc(2021, 3, 7, 23, 59), 1, 0, "11:59 PM", "07-03-2021"},
        ClockTextCase{"23:59, 24 hours", utc(2021, 3, 7, 23, 59), 0, 0, "23:59", "07-03-2021"},
        ClockTextCase{"09:05, 24 hours, month first", utc(2021, 3, 7, 9, 5), 0, 1, "09:05",
                      "03-07-2021"},
        ClockTextCase{"past 2038", utc(2040, 12, 25, 13, 1), 1, 0, "01:01 PM", "25-12-2040"}),
    [](const ::testing::TestParamInfo<ClockTextCase>& info) {
      return "case" + std::to_string(info.index);
    });

TEST(PokittoSettings, TheClockRowsRunLive) {
  DeviceConfig config;
  // Ten seconds before the new year: the keys must reach the list within that time for the first
  // shot to show the old date. The 600 frames after it then cross midnight with no key pressed, so
  // the rows have to redraw by themselves.
  config.epoch = utc(2025, 12, 31, 23, 59, 50);
  config.eepromPath = eepromFile({{4004, 1}, {4007, 1}});
  const AppRun r = runApp(readyCard(), kToDevice + "wait 1\nfb @before\nwait 600\n", config);
  EXPECT_TRUE(textAt(r.shots.at("before"), "11:59 PM", 140, valueY(5), 0));
  EXPECT_TRUE(textAt(r.shots.at("before"), "12-31-2025", 140, valueY(6), 0));
  EXPECT_TRUE(textAt(r.last, "12:00 AM", 140, valueY(5), 0));
  EXPECT_TRUE(textAt(r.last, "01-01-2026", 140, valueY(6), 0));
}

// --- what A changes ----------------------------------------------------------------------

struct StoreCase {
  const char* what;
  int row;
  const char* keys;  // in the dialog that A opened
  // Used only when value is not -1; a cancelled dialog is compared with the unchanged file.
  uint16_t address;
  int value;      // -1: nothing changes
  int kitVolume;  // what the kit plays the next sound at (160 stored before)
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.what; }
class PokittoSettingsStore : public ::testing::TestWithParam<StoreCase> {};

TEST_P(PokittoSettingsStore, WritesOneByteOrNothing) {
  const StoreCase c = GetParam();
  // 4001, 4005 and 4008 hold no setting this test changes. Their distinct values stand beside the
  // bytes that are written, so a write that is too wide or one address off shows up.
  const std::map<uint16_t, uint8_t> before = {{4000, 160}, {4001, 0x11}, {4002, 1}, {4003, 5},
                                              {4004, 0},   {4005, 0x22}, {4007, 0}, {4008, 0x33}};
  DeviceConfig config;
  config.eepromPath = eepromFile(before);
  // The expected contents are the file as it was before the run with at most one byte replaced, so
  // the comparison covers the untouched bytes too.
  Bytes expected = support::readHostFile(config.eepromPath);
  if (c.value >= 0) expected.at(c.address) = static_cast<uint8_t>(c.value);
  // Stays -1, which no case expects, if the callback does not run.
  int kitVolume = -1;
  const AppRun r =
      runApp(readyCard(), kToDevice + toRow(c.row) + "press A\nwait 1\n" + c.keys + "wait 2\n",
             config, [&] { kitVolume = Pokitto::Sound::getVolume(); });
  EXPECT_EQ(r.result.outcome, SimHarness::ScriptEnd) << r.result.message;
  // Read from the file after runApp has returned, so the choice must have reached the EEPROM file
  // and not just the running program's memory.
  const Bytes after = support::readHostFile(config.eepromPath);
  ASSERT_EQ(after.size(), 4096u);
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_EQ(after[i], expected[i]) << c.what << " at " << i;
  EXPECT_EQ(kitVolume, c.kitVolume) << c.what;
  // The screen is the list again, the row still highlighted.
  EXPECT_TRUE(probe::pixelIs(r.last, 6, 20 * c.row + 16, 7)) << c.what;
}

// The dialogs open at the stored value: from 160, level 5, two RIGHTs reach 7, stored as 7 x 32 =
// 224, and from 1 Sec two DOWNs reach 3 Sec. The cancelled cases move first, so B must drop a real
// change. The last case confirms the choice already stored, and the byte must still be 0.
INSTANTIATE_TEST_SUITE_P(
    Choices, PokittoSettingsStore,
    ::testing::Values(
        StoreCase{"volume 7 is stored as 224", 0, "press RIGHT\npress RIGHT\npress A\n", 4000, 224,
                  224},
        StoreCase{"volume 0 is stored as 0", 0, "hold LEFT 21\npress A\n", 4000, 0, 0},
        StoreCase{"a volume slider cancelled after changes", 0, "press RIGHT\npress B\n", 4000, -1,
                  160},
        StoreCase{"3 Sec for the loader wait", 1, "press DOWN\npress DOWN\npress A\n", 4002, 3,
                  160},
        StoreCase{"10 Sec for the volume wait", 2, "hold DOWN 28\npress A\n", 4003, 10, 160},
        StoreCase{"a cancelled menu", 2, "press DOWN\npress B\n", 4003, -1, 160},
        StoreCase{"12 hours", 3, "press DOWN\npress A\n", 4004, 1, 160},
        StoreCase{"month first", 4, "press DOWN\npress A\n", 4007, 1, 160},
        StoreCase{"day first again", 4, "press A\n", 4007, 0, 160}),
    [](const ::testing::TestParamInfo<StoreCase>& info) {
      return "case" + std::to_string(info.index);
    });

// Returns from the slider to the same list without leaving it, so the row must be drawn from the
// new byte and not from the level 5 it showed before.
TEST(PokittoSettings, AStoredChoiceShowsAtOnce) {
  DeviceConfig config;
  config.eepromPath = eepromFile({{4000, 160}});
  const AppRun r =
      runApp(readyCard(),
             kToDevice + "press A\nwait 1\npress RIGHT\npress RIGHT\npress A\nwait 1\n", config);
  for (int x = 140; x < 196; ++x) ASSERT_TRUE(probe::pixelIs(r.last, x, 22, 15)) << "x = " << x;
  EXPECT_TRUE(textAt(r.last, "7/7", 162, 23, 3, font3x5));
}

// --- the clock ---------------------------------------------------------------------------

TEST(PokittoSettingsClock, SettingTheTimeKeepsTheDateAndTheSeconds) {
  DeviceConfig config;
  // The odd 37 seconds tell a kept second count from one reset to 0.
  config.epoch = utc(2020, 1, 15, 8, 0, 37);
  int64_t clock = 0;
  // 08:00 up to 10:20: two hours, then the minute held for 20 steps (every 4 frames).
  const AppRun r = runApp(readyCard(),
                          kToDevice + toRow(5) +
                              "press A\nwait 1\npress UP\npress UP\npress RIGHT\n"
                              "hold UP 77\npress A\nwait 2\n",
                          config, [&] { clock = Pokitto::time(nullptr); });
  EXPECT_TRUE(textAt(r.last, "10:20", 140, valueY(5), 3));
  EXPECT_TRUE(textAt(r.last, "15-01-2020", 140, valueY(6), 0));
  // Measured from 10:20:00 on the same day: the seconds must still include the starting 37, plus
  // at most five that pass while the keys are played. A changed date would miss this range by at
  // least most of a day.
  const int64_t since = clock - utc(2020, 1, 15, 10, 20, 0);
  EXPECT_GE(since, 37);
  EXPECT_LE(since, 37 + 5);
}

TEST(PokittoSettingsClock, ACancelledPickerLeavesTheClockRunning) {
  DeviceConfig config;
  config.epoch = utc(2020, 1, 15, 8, 0, 37);
  int64_t clock = 0, elapsed = 0;
  runApp(readyCard(),
         kToDevice + toRow(5) + "press A\nwait 1\npress UP\npress UP\npress B\nwait 2\n", config,
         [&] {
           // Both clocks are read in the same callback, so no device time passes between them and
           // the comparison can be exact.
           clock = Pokitto::time(nullptr);
           elapsed = static_cast<int64_t>(VirtualTime::nowUs() / 1000000);
         });
  EXPECT_EQ(clock, *config.epoch + elapsed);
}

TEST(PokittoSettingsClock, ATimePastTheClocksLastSecondLeavesItAsItWas) {
  // The counter ends at 06:28:15 on 7 February 2106: 07:00 that day does not fit it.
  DeviceConfig config;
  config.epoch = utc(2106, 2, 7, 6, 0);
  int64_t clock = 0, elapsed = 0;
  const AppRun r =
      runApp(readyCard(), kToDevice + toRow(5) + "press A\nwait 1\npress UP\npress A\nwait 2\n",
             config, [&] {
               clock = Pokitto::time(nullptr);
               elapsed = static_cast<int64_t>(VirtualTime::nowUs() / 1000000);
             });
  // As after a cancelled picker, the clock must equal the start plus the time run, although this
  // time A confirmed the choice.
  EXPECT_EQ(clock, *config.epoch + elapsed);
  EXPECT_TRUE(textAt(r.last, "07-02-2106", 140, valueY(6), 0));
}

struct DateCase {
  const char* what;
  int64_t start;
  // Only the moves; the test adds the confirming A. RIGHT goes from the day to the month and then
  // to the year.
  const char* keys;  // in the date picker, day first
  int64_t expected;  // the new date at the start's time of day
  const char* shown;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.what; }
class PokittoSettingsDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(PokittoSettingsDate, SetsTheClock) {
  const DateCase c = GetParam();
  DeviceConfig config;
  // No EEPROM file is given, so the keys and the shown dates depend on the default format being
  // day first.
  config.epoch = c.start;
  int64_t clock = 0;
  const AppRun r =
      runApp(readyCard(), kToDevice + toRow(6) + "press A\nwait 1\n" + c.keys + "press A\nwait 2\n",
             config, [&] { clock = Pokitto::time(nullptr); });
  EXPECT_EQ(r.result.outcome, SimHarness::ScriptEnd) << r.result.message;
  EXPECT_TRUE(textAt(r.last, c.shown, 140, valueY(6), 3)) << c.what;
  // The time of day runs on from the start (a few seconds of key presses).
  EXPECT_GE(clock - c.expected, 0) << c.what;
  // The upper bound allows for the seconds that pass during the key presses. The lower bound also
  // catches a counter that ran past its end and started again at 0, which would lie far before the
  // expected date.
  EXPECT_LE(clock - c.expected, 5) << c.what;
}

// Days the month lacks carry over: 28 February 2020 plus three steps is day 31, two more than the
// month's 29, hence 2 March. 2100 is no leap year but 2000 is, being divisible by 400. At the ends
// of the range the fields differ: the day goes round, from 7 to 1 in February 2106, while the year
// stops at 1970 and 2106.
INSTANTIATE_TEST_SUITE_P(
    Dates, PokittoSettingsDate,
    ::testing::Values(
        DateCase{"29 February 2020 is kept", utc(2020, 2, 28, 12), "press UP\n",
                 utc(2020, 2, 29, 12), "29-02-2020"},
        DateCase{"31 February 2020 runs on to 2 March", utc(2020, 2, 28, 12),
                 "press UP\npress UP\npress UP\n", utc(2020, 3, 2, 12), "02-03-2020"},
        DateCase{"29 February 2100 is 1 March", utc(2100, 2, 28, 6), "press UP\n",
                 utc(2100, 3, 1, 6), "01-03-2100"},
        DateCase{"29 February 2000 is kept", utc(2000, 2, 28, 6), "press UP\n", utc(2000, 2, 29, 6),
                 "29-02-2000"},
        DateCase{"past the 32-bit seconds", utc(2038, 1, 19, 3, 14), "press UP\n",
                 utc(2038, 1, 20, 3, 14), "20-01-2038"},
        DateCase{"the month", utc(2020, 5, 10, 18), "press RIGHT\npress DOWN\n",
                 utc(2020, 4, 10, 18), "10-04-2020"},
        DateCase{"the year", utc(2020, 5, 10, 18), "press RIGHT\npress RIGHT\npress UP\n",
                 utc(2021, 5, 10, 18), "10-05-2021"},
        DateCase{"the last day the clock holds", utc(2106, 2, 6, 6), "press UP\n",
                 utc(2106, 2, 7, 6), "07-02-2106"},
        // The picker offers only the days the clock's 32-bit counter holds, and a time of
        // day past the counter's last second on the last of them sets it to that second.
        DateCase{"no year before 1970", utc(1970, 1, 1, 0),
                 "press RIGHT\npress RIGHT\npress DOWN\n", utc(1970, 1, 1, 0), "01-01-1970"},
        DateCase{"the last day, after its last second", utc(2106, 2, 6, 12), "press UP\n",
                 utc(2106, 2, 7, 6, 28, 15), "07-02-2106"},
        DateCase{"no day after the last", utc(2106, 2, 7, 1), "press UP\n", utc(2106, 2, 1, 1),
                 "01-02-2106"},
        DateCase{"the last year brings a later date to the last day", utc(2105, 6, 1, 0),
                 "press RIGHT\npress RIGHT\npress UP\n", utc(2106, 2, 7, 0), "07-02-2106"},
        DateCase{"no year after 2106", utc(2106, 1, 20, 0), "press RIGHT\npress RIGHT\npress UP\n",
                 utc(2106, 1, 20, 0), "20-01-2106"}),
    [](const ::testing::TestParamInfo<DateCase>& info) {
      return "case" + std::to_string(info.index);
    });

// --- the calendar ------------------------------------------------------------------------

std::tm brokenDown(int year, int month0, int day, int hour = 0, int minute = 0, int second = 0) {
  // The fields are stored as given, without being normalised, so day 31 of February or month 13
  // reaches the conversion unchanged. Weekday, day of the year and the daylight flag stay 0.
  std::tm t{};
  // std::tm counts years from 1900, so 2020 is stored as 120; the month already counts from 0.
  t.tm_year = year - 1900;
  t.tm_mon = month0;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// The step is longer than a day by 1 hour and 17 seconds, so the time of day shifts along with the
// date instead of testing the same hour each time. The range starts below the lowest signed 32-bit
// value, so it needs a 64-bit time_t, and times before 1970 must come out negative.
TEST(TimeToEpoch, IsTheInverseOfGmtime) {
  // Every 25 hours and 17 seconds from 1900 to 2500, and around the 32-bit end.
  for (int64_t t = utc(1900, 1, 1); t < utc(2500, 1, 1); t += 25 * 3600 + 17) {
    const std::time_t seconds = static_cast<std::time_t>(t);
    std::tm parts{};
    ASSERT_NE(gmtime_r(&seconds, &parts), nullptr);
    ASSERT_EQ(time_to_epoch(&parts, 0), seconds) << t;
  }
  // Ten consecutive seconds, from five before the largest signed 32-bit value to four after it,
  // would expose a 32-bit intermediate result.
  for (int64_t t = 0x7FFFFFFFLL - 5; t < 0x7FFFFFFFLL + 5; ++t) {
    const std::time_t seconds = static_cast<std::time_t>(t);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    ASSERT_EQ(time_to_epoch(&parts, 0), seconds) << t;
  }
}

struct EpochCase {
  const char* what;
  std::tm time;
  // Whole hours added to the result: 10:20 with an offset of 5 gives the seconds of 15:20.
  int hourOffset;
};
void PrintTo(const EpochCase& c, std::ostream* os) { *os << c.what; }
class TimeToEpochCases : public ::testing::TestWithParam<EpochCase> {};

TEST_P(TimeToEpochCases, AgreeWithTimegm) {
  const EpochCase c = GetParam();
  // timegm normalises the structure it is given, so it works on a copy; time_to_epoch must see the
  // original, out-of-range fields included.
  std::tm copy = c.time;
  const std::time_t expected = timegm(&copy) + 3600 * c.hourOffset;
  EXPECT_EQ(time_to_epoch(&c.time, c.hourOffset), expected) << c.what;
}

// The overflowing cases need the same carrying that timegm does: 31 February 2021 is 3 March, 31
// April is 1 May, month 13 of 2020 is February 2021 and month -1 is December 2019. For the end of
// 1969 the expected -1 is a real time, one second before 1970, and not timegm's error value. The
// offset of -3 takes 01:00 on 1 January 2020 back to 22:00 on 31 December 2019.
INSTANTIATE_TEST_SUITE_P(
    Dates, TimeToEpochCases,
    ::testing::Values(EpochCase{"the start of 1970", brokenDown(1970, 0, 1), 0},
                      EpochCase{"the start of 1900", brokenDown(1900, 0, 1), 0},
                      EpochCase{"the end of 1969", brokenDown(1969, 11, 31, 23, 59, 59), 0},
                      EpochCase{"29 February 2020", brokenDown(2020, 1, 29, 10, 20, 30), 0},
                      EpochCase{"1 March 2020", brokenDown(2020, 2, 1), 0},
                      EpochCase{"31 February 2021 runs on", brokenDown(2021, 1, 31), 0},
                      EpochCase{"31 April runs on", brokenDown(2024, 3, 31, 12), 0},
                      EpochCase{"31 December", brokenDown(2023, 11, 31, 23, 59, 59), 0},
                      EpochCase{"past 2038", brokenDown(2038, 0, 19, 3, 14, 8), 0},
                      EpochCase{"the highest year of the picker",
                                brokenDown(1900 + 65535, 11, 31, 23, 59, 59), 0},
                      EpochCase{"an hour offset", brokenDown(2020, 0, 15, 10, 20), 5},
                      EpochCase{"a negative hour offset into the day before",
                                brokenDown(2020, 0, 1, 1), -3},
                      EpochCase{"a month past 11", brokenDown(2020, 13, 1), 0},
                      EpochCase{"a month below 0", brokenDown(2020, -1, 1), 0}),
    [](const ::testing::TestParamInfo<EpochCase>& info) {
      return "case" + std::to_string(info.index);
    });

}  // namespace
