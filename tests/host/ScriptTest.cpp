// Key scripts: their commands, their errors and the captures they make.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "TestDevice.h"
#include "sim/core/KeyScript.h"

using namespace Pokitto;

namespace {

TEST(ScriptTest, BadLinesAreRefusedWithTheirLineNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait\n", "script:1: expected 'wait N'"},
      {"wait -1\n", "script:1: expected 'wait N'"},
      {"wait 3 4\n", "script:1: expected 'wait N'"},
      {"# fine\n\npress X\n", "script:3: unknown key 'X'"},
      {"press a\n", "script:1: unknown key 'a'"},
      {"hold A\n", "script:1: expected 'hold KEY N'"},
      {"hold A many\n", "script:1: expected a frame count, not 'many'"},
      {"down\n", "script:1: expected 'down KEY'"},
      {"png\n", "script:1: expected 'png FILE'"},
      {"quit now\n", "script:1: expected 'quit'"},
      {"wait 1\njump 3\n", "script:2: unknown command 'jump'"},
  };
  for (const auto& [text, message] : cases) {
    KeyScript script;
    std::string error;
    EXPECT_FALSE(script.parse(text, "script", &error)) << text;
    EXPECT_EQ(error, message);
  }
  KeyScript good;
  std::string error;
  EXPECT_TRUE(good.parse("wait 2 # two frames\n  press LEFT\nhold C 0\nquit\n", "s", &error));
}

// The held mask of each frame a script gives, up to its end.
std::vector<int> masks(const std::string& text) {
  KeyScript script;
  EXPECT_TRUE(script.parse(text, "s", nullptr));
  std::vector<int> out;
  // A script's end is not a return value: nextFrame throws SimStop, and the frames gathered until
  // then are the result, since the throwing call appends nothing. The limit of 100 keeps the loop
  // finite should a script never stop.
  try {
    for (int i = 0; i < 100; ++i) out.push_back(script.nextFrame());
  } catch (const SimStop& stop) {
    EXPECT_TRUE(stop.reason == SimStop::ScriptEnd || stop.reason == SimStop::Quit);
  }
  return out;
}

TEST(ScriptTest, CommandsGiveTheirFrames) {
  constexpr int kA = 1 << BTN_A, kB = 1 << BTN_B, kL = 1 << BTN_LEFT;
  EXPECT_EQ(masks("wait 2\n"), (std::vector<int>{0, 0}));
  EXPECT_EQ(masks("press A\n"), (std::vector<int>{kA, 0}));
  EXPECT_EQ(masks("hold B 3\nwait 1\n"), (std::vector<int>{kB, kB, kB, 0}));
  // down and up change the held mask without taking a frame. LEFT alone lasts two frames, the
  // press adds A for one frame and drops it for the next, and the last wait gives 0 because LEFT
  // is up by then.
  EXPECT_EQ(masks("down LEFT\nwait 2\npress A\nup LEFT\nwait 1\n"),
            (std::vector<int>{kL, kL, kL | kA, kL, 0}));
  EXPECT_EQ(masks("press A\nquit\nwait 5\n"), (std::vector<int>{kA, 0}));
  EXPECT_EQ(masks(""), std::vector<int>{});
}

TEST(ScriptTest, CapturesShowTheScreenAsTheFramesBeforeThemLeftIt) {
  TempDir dir;
  SimHarness sim;
  const std::string fb = dir.file("a.fb"), lcd = dir.file("a.lcd"), png = dir.file("a.png");
  // The captures follow two frames, so they must show frame 2: colour 2 in the buffer and pal[2]
  // on the LCD, which needs the push of frame 2 to come before them.
  ASSERT_TRUE(sim.script("wait 2\nfb " + fb + "\nlcd " + lcd + "\npng " + png + "\nwait 1\n"));
  int frame = 0;
  auto r = sim.run([&] {
    Core::begin();
    Display::persistence = true;
    uint16_t pal[16] = {0};
    pal[1] = 0xF800;
    pal[2] = 0x07E0;
    Display::load565Palette(pal);
    for (;;) {
      // False means that this call pushed the buffer instead of starting a frame, so only frame
      // starts are counted.
      if (!Core::update()) continue;
      ++frame;
      Display::fillScreen(static_cast<uint8_t>(frame));  // frame 2 draws colour 2
    }
  });
  EXPECT_EQ(r.outcome, SimHarness::ScriptEnd);
  auto bytes = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  };
  const std::vector<uint8_t> fbBytes = bytes(fb), lcdBytes = bytes(lcd);
  ASSERT_EQ(fbBytes.size(), 220u * 176u);
  ASSERT_EQ(lcdBytes.size(), 220u * 176u * 2u);
  EXPECT_EQ(fbBytes[0], 2);
  EXPECT_EQ(fbBytes.back(), 2);
  EXPECT_EQ(lcdBytes[0], 0xE0);  // 0x07E0, little-endian
  EXPECT_EQ(lcdBytes[1], 0x07);
  // The PNG, read by an independent decoder: green widened by bit replication.
  const std::string out = dir.file("pixel.txt");
  ASSERT_EQ(std::system((std::string(QUERNFOLD_CONVERT) + " " + png +
                         " -format '%w %h %[pixel:p{219,175}]' info: > " + out)
                            .c_str()),
            0);
  std::ifstream txt(out);
  std::string line;
  std::getline(txt, line);
  // 0x07E0 has all six green bits set: 63 widens to 63 * 4 + 63 / 16 = 255, while red and blue
  // stay 0.
  EXPECT_EQ(line, "220 176 srgb(0,255,0)");
}

TEST(ScriptTest, AFailedCaptureEndsTheRunWithAUsageError) {
  SimHarness sim;
  ASSERT_TRUE(sim.script("wait 1\npng /nonexistent-folder/x.png\n"));
  auto r = sim.run([] {
    for (;;) Core::update();
  });
  EXPECT_EQ(r.exitCode, SimExit::kUsage);
  EXPECT_NE(r.message.find("script:2"), std::string::npos);
}

}  // namespace
