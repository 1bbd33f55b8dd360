// The settings list: drawing, moves, the tools behind its rows, the jump to the loader and
// the boot-ROM dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SettingsFixture.h"
#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "settings/Settings.h"
#include "ui/Icons.h"
#include "ui/Popup.h"

using namespace settings_test;
using probe::textAt;

namespace {

const char* const kLabels[5] = {"Pokitto settings", "Quernfold settings", "Jump to loader",
                                "Dump boot ROM", "SD Benchmark"};
const unsigned char* const kIcons[5] = {Icons::Settings::Pokitto, Icons::Settings::Quernfold,
                                        Icons::Settings::JumpToLoader, Icons::EEPROM::Backup,
                                        Icons::Settings::SDBenchmark};

// The highlighted row of the list (-1: none, or more than one).
int highlightedRow(const Shot& s) {
  int found = -1;
  for (int i = 0; i < 5; ++i) {
    const uint8_t c = s.at(6, 16 + 20 * i);
    if (c == 7) {
      if (found >= 0) return -1;
      found = i;
    } else if (c != 3) {
      return -1;
    }
  }
  return found;
}

// Keys from the list to a row (DOWN n times).
std::string toRow(int row) {
  std::string keys;
  for (int i = 0; i < row; ++i) keys += "press DOWN\n";
  return keys;
}

TEST(SettingsMenu, Drawing) {
  const AppRun r = runApp(readyCard(), kToSettings + "press DOWN\nwait 1\n");
  const Shot& s = r.last;
  EXPECT_TRUE(probe::filled(s, 0, 10, 220, 5, 6));
  EXPECT_TRUE(probe::filled(s, 0, 115, 220, 61, 6));
  EXPECT_TRUE(probe::filled(s, 0, 15, 5, 100, 6));
  for (int i = 0; i < 5; ++i) {
    const bool selected = i == 1;
    const uint8_t bar = selected ? 7 : 3;
    EXPECT_TRUE(probe::filled(s, 5, 15 + 20 * i, 5, 18, bar)) << i;
    EXPECT_TRUE(probe::filled(s, 200, 15 + 20 * i, 15, 18, bar)) << i;
    EXPECT_TRUE(probe::pixelIs(s, 215, 15 + 20 * i, 6)) << i;
    EXPECT_TRUE(probe::pixelIs(s, 100, 14 + 20 * i, 6)) << i;
    EXPECT_TRUE(textAt(s, kLabels[i], 35, 21 + 20 * i, selected ? 3 : 0)) << i;
    EXPECT_TRUE(probe::bitmapAt(s, kIcons[i], 10, 17 + 20 * i, bar)) << i;
  }
}

struct MoveCase {
  const char* what;
  const char* keys;
  int row;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }
class SettingsMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SettingsMoves, HighlightTheExpectedRow) {
  const MoveCase c = GetParam();
  const AppRun r = runApp(readyCard(), kToSettings + c.keys + "wait 1\n");
  EXPECT_EQ(highlightedRow(r.last), c.row) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsMoves,
    ::testing::Values(MoveCase{"the first row at the start", "", 0},
                      MoveCase{"UP on the first row", "press UP\n", 0},
                      MoveCase{"DOWN past the last row", "hold DOWN 20\n", 4},
                      MoveCase{"held DOWN moves every second frame", "hold DOWN 5\n", 3},
                      MoveCase{"LEFT and RIGHT do nothing", "press DOWN\npress LEFT\npress RIGHT\n",
                               1},
                      MoveCase{"back UP", "press DOWN\npress DOWN\npress UP\n", 1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
      return "case" + std::to_string(info.index);
    });

TEST(SettingsMenu, BInASubScreenGoesBackToTheList) {
  const AppRun r =
      runApp(readyCard(), kToSettings +
                              "press A\nwait 1\nfb @device\npress B\nwait 1\nfb @list\n"
                              "press B\nwait 1\n");
  // The device settings, then the list, then the main menu with Settings highlighted.
  EXPECT_TRUE(textAt(r.shots.at("device"), "Volume", 20, 21, 3));
  EXPECT_EQ(highlightedRow(r.shots.at("list")), 0);
  EXPECT_TRUE(textAt(r.shots.at("list"), "Pokitto settings", 35, 21, 3));
  EXPECT_TRUE(probe::pixelIs(r.last, 146, 20, 7));
  EXPECT_TRUE(textAt(r.last, "Settings", 146, 72, 3));
}

TEST(SettingsMenu, QuernfoldSettingsIsNotImplemented) {
  const AppRun r = runApp(
      readyCard(), kToSettings + "press DOWN\npress A\nwait 1\nfb @error\npress A\nwait 1\n");
  EXPECT_TRUE(errorDialog(r.shots.at("error"), "Error", "Not implemented"));
  EXPECT_EQ(highlightedRow(r.last), 1);
}

// --- jump to the loader ------------------------------------------------------------------

struct JumpCase {
  const char* what;
  std::vector<LoaderHeader> headers;
  uint32_t vectors;  // where the jump goes
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.what; }
class JumpToLoader : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpToLoader, HandsTheChipToTheLoader) {
  const JumpCase c = GetParam();
  DeviceConfig config;
  config.flashPath = flashFile(c.headers);
  bool soundOn = true;
  uint8_t nameByte = 0xAA;
  const AppRun r =
      runApp(readyCard(), kToSettings + toRow(2) + "press A\nwait 1\nfb @ask\npress A\nwait 5\n",
             config, [&] {
               soundOn = HostDevice::soundInterruptEnabled();
               nameByte = HostDevice::usbRam()[0];
             });
  const Shot& ask = r.shots.at("ask");
  EXPECT_TRUE(textAt(ask, "are you sure?", 110 - 39, 45, 0));
  EXPECT_TRUE(textAt(ask, "You want to jump to loader", 16, 70, 0));
  ASSERT_EQ(r.result.outcome, SimHarness::StartApplication) << c.what << ": " << r.result.message;
  EXPECT_EQ(r.result.exitCode, 3);
  char expected[80];
  std::snprintf(expected, sizeof expected, "start_application 0x%08X, file name \"\"", c.vectors);
  EXPECT_EQ(r.result.message, expected) << c.what;
  EXPECT_FALSE(soundOn) << c.what;
  EXPECT_EQ(nameByte, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Places, JumpToLoader,
    ::testing::Values(JumpCase{"header at 0x3FFF4", {{0x3FFF4, 0x39000}}, 0x39000},
                      JumpCase{"header at 0x3FF04", {{0x3FF04, 0x38800}}, 0x38800},
                      JumpCase{"header at 0x3FE04", {{0x3FE04, 0x3A000}}, 0x3A000},
                      JumpCase{"header at 0x3F004", {{0x3F004, 0x38000}}, 0x38000},
                      JumpCase{"the first place in order wins",
                               {{0x3F004, 0x38000}, {0x3FF04, 0x39100}},
                               0x39100}),
    [](const ::testing::TestParamInfo<JumpCase>& info) {
      return "case" + std::to_string(info.index);
    });

TEST(JumpToLoaderRefused, AnsweringNoLeavesTheListAsItWas) {
  DeviceConfig config;
  config.flashPath = flashFile({{0x3F004, 0x38000}});
  bool soundOn = false;
  const AppRun r =
      runApp(readyCard(), kToSettings + toRow(2) + "press A\nwait 1\npress B\nwait 1\n", config,
             [&] { soundOn = HostDevice::soundInterruptEnabled(); });
  EXPECT_EQ(r.result.outcome, SimHarness::ScriptEnd) << r.result.message;
  EXPECT_TRUE(soundOn);
  EXPECT_EQ(highlightedRow(r.last), 2);
}

struct NoLoaderCase {
  const char* what;
  std::vector<LoaderHeader> headers;
  const char* message;
};
void PrintTo(const NoLoaderCase& c, std::ostream* os) { *os << c.what; }
class NoLoader : public ::testing::TestWithParam<NoLoaderCase> {};

TEST_P(NoLoader, ShowsAnErrorAndStays) {
  const NoLoaderCase c = GetParam();
  DeviceConfig config;
  config.flashPath = flashFile(c.headers);
  bool soundOn = false;
  const AppRun r = runApp(readyCard(),
                          kToSettings + toRow(2) +
                              "press A\nwait 1\npress A\nwait 1\nfb @error\n"
                              "press A\nwait 1\n",
                          config, [&] { soundOn = HostDevice::soundInterruptEnabled(); });
  EXPECT_EQ(r.result.outcome, SimHarness::ScriptEnd) << c.what << ": " << r.result.message;
  EXPECT_TRUE(errorDialog(r.shots.at("error"), "Error", c.message)) << c.what;
  EXPECT_TRUE(soundOn) << c.what;
  EXPECT_EQ(highlightedRow(r.last), 2) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Flash, NoLoader,
    ::testing::Values(NoLoaderCase{"erased flash", {}, "No loader installed"},
                      NoLoaderCase{"a signature off the four places",
                                   {{0x3FF00, 0x39000}, {0x3E004, 0x39000}},
                                   "No loader installed"},
                      NoLoaderCase{"a vector table outside the flash",
                                   {{0x3FFF4, 0xFFFFFFFF}},
                                   "Loader vector 0xFFFFFFFF is bad"},
                      NoLoaderCase{"a vector table not on a word",
                                   {{0x3FFF4, 0x39002}},
                                   "Loader vector 0x39002 is bad"},
                      NoLoaderCase{"a vector word of 0, which would start this program again",
                                   {{0x3FFF4, 0}},
                                   "Loader vector 0x00000 is bad"},
                      NoLoaderCase{"a vector table inside this program",
                                   {{0x3F004, 0x10000}},
                                   "Loader vector 0x10000 is bad"},
                      NoLoaderCase{"a vector table whose last words pass the end of flash",
                                   {{0x3FFF4, 0x3FFF8}},
                                   "Loader vector 0x3FFF8 is bad"}),
    [](const ::testing::TestParamInfo<NoLoaderCase>& info) {
      return "case" + std::to_string(info.index);
    });

struct NameCase {
  const char* what;
  std::string name;
  std::string handed;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }
class LoaderFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LoaderFileName, GoesToTheSecondRamBankWithItsZero) {
  const NameCase c = GetParam();
  DeviceConfig config;
  config.flashPath = flashFile({{0x3FFF4, 0x39000}});
  SimHarness sim(config);
  std::memset(HostDevice::usbRam(), 'x', HostDevice::kUsbRamSize);
  const auto r = sim.run([&] { Settings::jumpToLoader(c.name.c_str()); });
  ASSERT_EQ(r.outcome, SimHarness::StartApplication) << r.message;
  const uint8_t* ram = HostDevice::usbRam();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ram), c.handed.size()), c.handed) << c.what;
  EXPECT_EQ(ram[c.handed.size()], 0) << c.what;
  EXPECT_EQ(r.message, "start_application 0x00039000, file name \"" + c.handed + "\"") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LoaderFileName,
    ::testing::Values(NameCase{"a path", "GAMES/ROCKET.BIN", "GAMES/ROCKET.BIN"},
                      NameCase{"an empty name", "", ""},
                      NameCase{"a name longer than the bank is cut to fit", std::string(3000, 'n'),
                               std::string(2047, 'n')}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
      return "case" + std::to_string(info.index);
    });

// --- boot-ROM dump -----------------------------------------------------------------------

Bytes bootRomFile(std::string* path) {
  Bytes rom(32768);
  uint32_t x = 12345;
  for (auto& b : rom) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  *path = support::tempPath("bootrom.bin");
  support::writeHostFile(*path, rom);
  return rom;
}

const std::string kDump = kToSettings + toRow(3) + "press A\nwait 1\nfb @result\npress A\nwait 1\n";

void expectInfo(const Shot& s) {
  EXPECT_TRUE(probe::pixelIs(s, 10, 88, 14));
  EXPECT_TRUE(textAt(s, "Dump boot ROM", 110 - 39, 45, 14));
  // The message as the frame wraps it.
  const std::string lines = Popup::fmt(4, 32, "Dumping boot ROM completed successfully.");
  int y = 70;
  for (size_t at = 0; at < lines.size(); y += 8) {
    const size_t end = lines.find('\n', at);
    EXPECT_TRUE(textAt(s, lines.substr(at + 4, end - at - 4), 16, y, 14));
    at = end + 1;
  }
}

TEST(DumpBootRom, WritesTheRomToTheCard) {
  DeviceConfig config;
  const Bytes rom = bootRomFile(&config.bootRomPath);
  const std::string card = readyCard();
  const AppRun r = runApp(card, kDump, config);
  expectInfo(r.shots.at("result"));
  EXPECT_EQ(highlightedRow(r.last), 3);
  EXPECT_EQ(cardFile(card, "/Quernfold/BootRom.bin"), rom);
  EXPECT_TRUE(CardImage::consistent(card));
}

TEST(DumpBootRom, ASecondDumpRewritesTheFirst32KBInPlace) {
  DeviceConfig config;
  const Bytes rom = bootRomFile(&config.bootRomPath);
  const Bytes old(40000, 'o');
  const std::string card = readyCard({{"BootRom.bin", old}});
  const AppRun r = runApp(card, kDump, config);
  expectInfo(r.shots.at("result"));
  const Bytes now = cardFile(card, "/Quernfold/BootRom.bin");
  ASSERT_EQ(now.size(), 40000u);
  EXPECT_TRUE(std::equal(rom.begin(), rom.end(), now.begin()));
  EXPECT_TRUE(std::all_of(now.begin() + 32768, now.end(), [](uint8_t b) { return b == 'o'; }));
  EXPECT_TRUE(CardImage::consistent(card));
}

TEST(DumpBootRom, AFileThatCannotBeOpenedGivesTwoErrors) {
  const std::string card = readyCard({{"BootRom.bin", Bytes(100, 'r')}}, {"BootRom.bin"});
  const AppRun r = runApp(card, kToSettings + toRow(3) +
                                    "press A\nwait 1\nfb @open\npress A\nwait 1\nfb @dump\n"
                                    "press A\nwait 1\n");
  EXPECT_TRUE(errorDialog(r.shots.at("open"), "Error", "Open File failed"));
  EXPECT_TRUE(errorDialog(r.shots.at("dump"), "Error", "Error Dumping Rom"));
  EXPECT_EQ(highlightedRow(r.last), 3);
  EXPECT_EQ(cardFile(card, "/Quernfold/BootRom.bin"), Bytes(100, 'r'));
}

TEST(DumpBootRom, AFullCardGivesOneErrorAndKeepsThePartlyWrittenFile) {
  // A 4 MB card filled up to 10 KB (five 2 KB clusters or fewer) with one file.
  const std::string card =
      CardImage::formatted({"/Quernfold", "/Quernfold/EEPROM", "/Quernfold/Cookies"});
  const std::string info =
      support::shellOutput("MTOOLS_SKIP_CHECK=1 minfo -i '" + card + "' | grep -i 'cluster size'");
  const std::string free =
      support::shellOutput("MTOOLS_SKIP_CHECK=1 mdir -i '" + card + "' ::/ | grep 'bytes free'");
  long long freeBytes = 0;
  for (char ch : free) {
    if (ch >= '0' && ch <= '9') freeBytes = freeBytes * 10 + (ch - '0');
  }
  ASSERT_GT(freeBytes, 100000) << free;
  const std::string filler = support::tempPath("filler.bin");
  support::writeHostFile(filler, Bytes(static_cast<size_t>(freeBytes - 10240), 'f'));
  ASSERT_EQ(
      support::shell("MTOOLS_SKIP_CHECK=1 mcopy -i '" + card + "' '" + filler + "' ::/filler.bin"),
      0);
  const AppRun r =
      runApp(card, kToSettings + toRow(3) + "press A\nwait 1\nfb @dump\npress A\nwait 1\n");
  EXPECT_TRUE(errorDialog(r.shots.at("dump"), "Error", "Error Dumping Rom")) << info;
  EXPECT_EQ(highlightedRow(r.last), 3);
  const Bytes part = cardFile(card, "/Quernfold/BootRom.bin");
  EXPECT_GT(part.size(), 0u);
  EXPECT_LT(part.size(), 32768u);
  EXPECT_TRUE(CardImage::consistent(card));
}

}  // namespace
