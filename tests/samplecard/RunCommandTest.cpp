// The run command's last step (tools/dev/start.sh) without a display: it tours the main menu,
// Help, About, the EEPROM screens and Settings headless and says where the pictures are; each
// picture shows its screen, and the whole tour keeps the program within its heap budget.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/HeapBudget.h"
#include "tests/support/HostFiles.h"

namespace {

using support::shellOutput;

// A PNG as 8-bit RGB through ImageMagick; empty when it cannot be read.
std::vector<uint8_t> rgb(const std::string& png) {
  int status = -1;
  std::string out = shellOutput(
      std::string(QUERNFOLD_CONVERT) + " '" + png + "' -depth 8 rgb:- 2>/dev/null", &status);
  if (status != 0 || out.size() != 220u * 176 * 3) return {};
  return std::vector<uint8_t>(out.begin(), out.end());
}

uint32_t at(const std::vector<uint8_t>& p, int x, int y) {
  size_t i = size_t(y * 220 + x) * 3;
  return uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
}

// RGB565 widened by bit replication.
uint32_t colour(uint16_t c) {
  unsigned r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Options that run on a fresh copy of the sample (the build's own copy may hold what a user
// changed on it).
struct FreshSample {
  std::string dir = support::tempPath("sample");
  FreshSample() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* name : {"card.img", "eeprom.bin", "flash.bin"})
      std::filesystem::copy_file(std::string(QUERNFOLD_BUILD_DIR) + "/samplecard/" + name,
                                 dir + "/" + name);
  }
  ~FreshSample() { std::filesystem::remove_all(dir); }
  std::string options() const {
    return " --card '" + dir + "/card.img' --eeprom '" + dir + "/eeprom.bin' --flash '" + dir +
           "/flash.bin'";
  }
};

}  // namespace

TEST(RunCommand, WithoutADisplayToursEveryScreen) {
  const std::string build = QUERNFOLD_BUILD_DIR;
  FreshSample sample;
  const std::string report = sample.dir + "/cost.txt";
  int status = -1;
  std::string out =
      shellOutput("env -u DISPLAY -u WAYLAND_DISPLAY QUERNFOLD_BUILD='" + build + "' bash '" +
                      std::string(QUERNFOLD_SOURCE_DIR) + "/tools/dev/start.sh'" +
                      sample.options() + " --cost-report '" + report + "' 2>&1",
                  &status);
  ASSERT_EQ(status, 0) << out;
  // The most the program held on the heap over the tour: the game's page is the largest.
  const std::string cost = shellOutput("cat '" + report + "'");
  unsigned long peak = 0;
  const size_t line = cost.find("heap at its peak: ");
  ASSERT_NE(line, std::string::npos) << cost;
  ASSERT_EQ(std::sscanf(cost.c_str() + line, "heap at its peak: %lu bytes", &peak), 1) << cost;
  EXPECT_GT(peak, 0u) << cost;
  EXPECT_LE(peak, HeapBudget::kBytes) << cost;
  const std::string tour = build + "/tour";
  EXPECT_NE(out.find(tour), std::string::npos) << out;

  const uint32_t grey = colour(0x4A8A), sky = colour(0x3D9B), white = colour(0xFFFF),
                 teal = colour(0x0D11);
  auto menu = rgb(tour + "/1-main-menu.png"), help = rgb(tour + "/2-help.png"),
       backFromHelp = rgb(tour + "/3-main-menu-help.png"), about = rgb(tour + "/4-about.png"),
       backFromAbout = rgb(tour + "/5-main-menu-about.png");
  for (auto* p : {&menu, &help, &backFromHelp, &about, &backFromAbout})
    ASSERT_FALSE(p->empty()) << out;
  // The menu with SD Card highlighted (the highlight square at (26, 20) shows at its corner).
  EXPECT_EQ(at(menu, 200, 150), grey);
  EXPECT_EQ(at(menu, 26, 20), sky);
  // Help: white below the status bar. Back in the menu, Help is highlighted ((26, 90)).
  EXPECT_EQ(at(help, 200, 150), white);
  EXPECT_EQ(at(backFromHelp, 26, 90), sky);
  EXPECT_EQ(at(backFromHelp, 26, 20), grey);
  // About: its close button; back in the menu, About is highlighted ((86, 90)).
  EXPECT_EQ(at(about, 110, 157), teal);
  EXPECT_EQ(at(backFromAbout, 86, 90), sky);
  // The EEPROM screen: its first row highlighted on teal; back in the menu, EEPROM is.
  auto eeprom = rgb(tour + "/6-eeprom.png"), backFromEeprom = rgb(tour + "/8-main-menu-eeprom.png");
  ASSERT_FALSE(eeprom.empty() || backFromEeprom.empty()) << out;
  EXPECT_EQ(at(eeprom, 6, 16), sky);
  EXPECT_EQ(at(eeprom, 2, 150), teal);
  EXPECT_EQ(at(backFromEeprom, 86, 20), sky);
  // Settings: the list on teal with its first row highlighted, the device settings, and a
  // finished benchmark (both bars full, light green).
  auto settings = rgb(tour + "/9-settings.png"), device = rgb(tour + "/10-pokitto-settings.png"),
       bench = rgb(tour + "/11-sd-benchmark.png");
  for (auto* p : {&settings, &device, &bench}) ASSERT_FALSE(p->empty()) << out;
  EXPECT_EQ(at(settings, 2, 150), teal);
  EXPECT_EQ(at(settings, 6, 16), sky);
  EXPECT_EQ(at(device, 6, 16), sky);
  EXPECT_EQ(at(device, 6, 36), white);
  EXPECT_EQ(at(bench, 200, 150), white);
  EXPECT_EQ(at(bench, 208, 55), colour(0x8663));
  EXPECT_EQ(at(bench, 208, 130), colour(0x8663));
  // The card browser: the header strip and its first row highlighted; the file menu over it
  // with its first item highlighted; the player on its dark screen; back in the menu, SD Card.
  auto browser = rgb(tour + "/12-browser.png"), fileMenu = rgb(tour + "/13-file-menu.png"),
       player = rgb(tour + "/16-sound-player.png"),
       backFromBrowser = rgb(tour + "/17-main-menu-sd-card.png");
  for (auto* p : {&browser, &fileMenu, &player, &backFromBrowser}) ASSERT_FALSE(p->empty()) << out;
  EXPECT_EQ(at(browser, 2, 12), grey);
  EXPECT_EQ(at(browser, 100, 25), sky);
  EXPECT_EQ(at(browser, 100, 60), white);
  EXPECT_EQ(at(fileMenu, 100, 60), sky);
  EXPECT_EQ(at(player, 200, 150), grey);
  EXPECT_EQ(at(backFromBrowser, 26, 20), sky);
}

TEST(RunCommand, ADisplayThatCannotBeOpenedGivesTheTourToo) {
  // A display is named but none answers: the window gives up (exit 5) and the tour runs.
  const std::string build = QUERNFOLD_BUILD_DIR;
  FreshSample sample;
  int status = -1;
  std::string window =
      shellOutput("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:987 SDL_AUDIODRIVER=dummy '" +
                      build + "/quernfold-window' --no-card 2>&1",
                  &status);
  EXPECT_EQ(status, 5) << window;
  EXPECT_NE(window.find("no display"), std::string::npos) << window;
  std::string out = shellOutput(
      "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:987 SDL_AUDIODRIVER=dummy "
      "QUERNFOLD_BUILD='" +
          build + "' bash '" + std::string(QUERNFOLD_SOURCE_DIR) + "/tools/dev/start.sh'" +
          sample.options() + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(build + "/tour"), std::string::npos) << out;
}

TEST(RunCommand, HelpAndARunThatCannotStartLeaveThePreviousTour) {
  const std::string build = QUERNFOLD_BUILD_DIR, tour = build + "/tour";
  std::filesystem::create_directories(tour);
  const std::string marker = tour + "/0-earlier-run.png";
  std::ofstream(marker) << "a picture of an earlier tour";
  const std::string start = "env -u DISPLAY -u WAYLAND_DISPLAY QUERNFOLD_BUILD='" + build +
                            "' bash '" + std::string(QUERNFOLD_SOURCE_DIR) + "/tools/dev/start.sh'";
  int status = -1;
  std::string out = shellOutput(start + " --help 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("usage: quernfold-sim"), std::string::npos) << out;
  EXPECT_EQ(out.find("tour"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(marker));

  out = shellOutput(start + " --card '" + build + "/no such card.img' 2>&1", &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("there is no card image"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(marker)) << out;
  EXPECT_FALSE(std::filesystem::exists(tour + "/previous"));
  std::filesystem::remove(marker);
}
