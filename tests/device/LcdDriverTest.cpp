// The device's LCD driver against a model of the display controller on its bus: the panel's
// start-up, windows and the advance of the write position, then the screen buffer pushed
// through it: the drawing scenes (whole and in rectangles) and the screens of a whole run of
// the program, which must come out on the modelled panel exactly as on the simulator's LCD
// (the main menu, a browser page and a full-colour picture), and patterns of pixels that the
// push's paths tell apart, each pixel through the palette.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "DrawingScenes.h"
#include "PopWriter.h"
#include "platform/Display.h"
#include "platform/LittleEndian.h"
#include "platform/device/LcdDriver.h"
#include "platform/host/HostDevice.h"
#include "platform/kit/ScreenBuffer.h"
#include "sim/board/LcdControllerModel.h"
#include "sim/core/SimHarness.h"
#include "tests/support/CardImage.h"
#include "tests/support/SimRun.h"

int quernfold_entry();

namespace {

TEST(LcdDriver, BeginResetsThePanelAndSetsItUp) {
  LcdControllerModel model;
  LcdDriver<LcdControllerModel> lcd(model);
  lcd.begin();
  EXPECT_EQ(model.resetPulses(), 1);
  ASSERT_GE(model.delays().size(), 2u);
  EXPECT_GE(model.delays()[0], Board::kLcdPowerSettleMs);
  EXPECT_TRUE(model.readStrobeIdle());
  std::map<uint16_t, uint16_t> last;  // each register's last value in the sequence
  for (const auto& rv : Board::kLcdInit) last[rv.reg] = rv.value;
  for (const auto& [reg, value] : last) EXPECT_EQ(model.reg(uint8_t(reg)), value) << reg;
  EXPECT_EQ(model.reg(0x07), 0x1017);   // display on
  EXPECT_TRUE(model.reg(0x03) & 0x08);  // rows filled along the columns
  EXPECT_EQ(model.reg(Lcd::kColumnWindowEnd), 219);
  EXPECT_EQ(model.reg(Lcd::kRowWindowEnd), 175);
}

TEST(LcdDriver, PixelDataFillsTheWindowRowByRowAndWraps) {
  LcdControllerModel model;
  LcdDriver<LcdControllerModel> lcd(model);
  lcd.begin();
  // Rows 10..12, columns 20..25, given reversed: 18 pixels fill it, the 19th starts again.
  lcd.setWindow(12, 25, 10, 20);
  for (uint16_t i = 1; i <= 19; ++i) lcd.data(i);
  EXPECT_EQ(model.pixel(20, 10), 19);
  EXPECT_EQ(model.pixel(21, 10), 2);
  EXPECT_EQ(model.pixel(25, 10), 6);
  EXPECT_EQ(model.pixel(20, 11), 7);
  EXPECT_EQ(model.pixel(25, 12), 18);
  EXPECT_EQ(model.pixel(26, 10), 0);
  EXPECT_EQ(model.pixel(20, 13), 0);
  // A point past the screen is clamped to its last row and column.
  lcd.setPoint(500, -3);
  lcd.data(0xABCD);
  EXPECT_EQ(model.pixel(219, 0), 0xABCD);
  EXPECT_EQ(model.strayPixels(), 0u);
}

// The first difference between the model's panel and the simulator's LCD, or "".
std::string panelDifference(const LcdControllerModel& model) {
  const uint16_t* sim = HostDevice::lcd();
  for (int i = 0; i < 220 * 176; ++i) {
    if (model.picture()[i] != sim[i]) {
      return "pixel (" + std::to_string(i % 220) + ", " + std::to_string(i / 220) + "): device " +
             std::to_string(model.picture()[i]) + ", simulator " + std::to_string(sim[i]);
    }
  }
  return "";
}

// Every scene, pushed whole and as a rectangle that starts and ends on odd columns (the
// driver's pixel-by-pixel path), comes out on the panel as on the simulator's LCD.
TEST(LcdDriver, PushesTheScreenBufferAsTheSimulatorShowsIt) {
  struct Rect {
    int x, y, w, h;
  };
  const Rect kRects[] = {{0, 0, 220, 176}, {13, 7, 101, 60}, {0, 170, 220, 20}};
  for (int scene = 0; scene < scenes::kCount; ++scene) {
    for (const Rect& r : kRects) {
      SimHarness sim;
      LcdControllerModel model;
      LcdDriver<LcdControllerModel> lcd(model);
      lcd.begin();
      scenes::draw(scene);
      lcd.push(ScreenBuffer::pixels(), ScreenBuffer::palette(), r.x, r.y, r.w, r.h);
      Pokitto::Display::update(false, uint8_t(r.x), uint8_t(r.y), uint8_t(r.w), uint8_t(r.h));
      EXPECT_EQ(panelDifference(model), "")
          << "scene " << scene << ", rectangle " << r.x << ", " << r.y;
      EXPECT_EQ(model.strayPixels(), 0u);
    }
  }
}

// Buffers that the push's paths tell apart, pushed whole and from an odd row (whose first
// bytes come before the first whole word of the buffer): each pixel through the palette.
TEST(LcdDriver, PushesEveryPatternOfPixelsThroughThePalette) {
  uint16_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>(0x1111 * i ^ 0x8421 * (i & 5));
  const struct {
    const char* name;
    uint8_t (*byte)(int i);
  } kPatterns[] = {
      {"one colour", [](int) -> uint8_t { return 0x55; }},
      {"runs of colours across words", [](int i) { return uint8_t(0x11 * (i / 37 % 16)); }},
      {"one pixel changed in a run", [](int i) -> uint8_t { return i % 53 == 7 ? 0x56 : 0x66; }},
      {"alternating pixels", [](int) -> uint8_t { return 0x12; }},
      {"every pair of colours", [](int i) { return uint8_t(i); }},
  };
  const struct { int y, h; } kRows[] = {{0, 176}, {3, 20}};
  for (const auto& pattern : kPatterns) {
    std::vector<uint8_t> buffer(220 / 2 * 176);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = pattern.byte(int(i));
    for (const auto& rows : kRows) {
      LcdControllerModel model;
      LcdDriver<LcdControllerModel> lcd(model);
      lcd.begin();
      lcd.push(buffer.data(), palette, 0, rows.y, 220, rows.h);
      int wrong = 0;
      std::string first;
      for (int y = 0; y < 176; ++y) {
        for (int x = 0; x < 220; ++x) {
          const uint8_t b = buffer[y * 110 + x / 2];
          const bool pushed = y >= rows.y && y < rows.y + rows.h;
          const uint16_t want = pushed ? palette[x & 1 ? b & 0x0F : b >> 4] : 0;
          if (model.pixel(x, y) != want && wrong++ == 0)
            first = ", the first wrong at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
      EXPECT_EQ(wrong, 0) << pattern.name << ", pushed from row " << rows.y << first;
      EXPECT_EQ(model.strayPixels(), 0u) << pattern.name;
    }
  }
}

// Follows a run of the program on the simulator: every push of the screen buffer and every
// direct access to the controller goes through the device's driver into the model too, and
// the two LCDs are compared after each push and at the end.
class Follower {
 public:
  Follower() : lcd_(model_) { lcd_.begin(); }

  static void pushed(void* self) { static_cast<Follower*>(self)->afterPush(); }
  static void called(const HostDevice::LcdCall& call, void* self) {
    auto& lcd = static_cast<Follower*>(self)->lcd_;
    switch (call.kind) {
      case HostDevice::LcdCall::Window:
        lcd.setWindow(uint8_t(call.a), uint8_t(call.b), uint8_t(call.c), uint8_t(call.d));
        break;
      case HostDevice::LcdCall::Command:
        lcd.command(uint16_t(call.a));
        break;
      case HostDevice::LcdCall::Data:
        lcd.data(uint16_t(call.a));
        break;
      case HostDevice::LcdCall::Point:
        lcd.setPoint(int16_t(call.a), int16_t(call.b));
        break;
      case HostDevice::LcdCall::Fill:
        lcd.fill(uint16_t(call.a));
        break;
    }
  }

  // The first difference from the simulator's LCD, or "".
  std::string compare() {
    ++compared_;
    return panelDifference(model_);
  }

  std::string firstDifference;
  int compared_ = 0;
  LcdControllerModel model_;

 private:
  void afterPush() {
    lcd_.push(ScreenBuffer::pixels(), ScreenBuffer::palette(), 0, 0, 220, 176);
    const std::string d = compare();
    if (firstDifference.empty() && !d.empty())
      firstDifference = "after push " + std::to_string(compared_) + ": " + d;
  }

  LcdDriver<LcdControllerModel> lcd_;
};

// A 24-bit bottom-up BMP of w x h with a colour pattern.
support::Bytes bmp(int w, int h) {
  const int row = (w * 3 + 3) / 4 * 4;
  const uint32_t size = 54 + row * h;
  support::Bytes b(size, 0);
  auto put32 = [&](int at, uint32_t v) { LittleEndian::write32(&b[at], v); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &b[54 + (h - 1 - y) * row + x * 3];
      p[0] = uint8_t(x * 255 / w);
      p[1] = uint8_t(y * 255 / h);
      p[2] = uint8_t((x ^ y) * 4);
    }
  }
  return b;
}

// A game with a name, an icon and one screenshot of stripes.
support::Bytes game() {
  PopWriter pop;
  pop.addText(PopWriter::LongName, "Stripes");
  pop.addText(PopWriter::Author, "Tester");
  pop.addIcon24(std::vector<uint8_t>(576, 4));
  std::vector<uint16_t> shot(220 * 176);
  for (size_t i = 0; i < shot.size(); ++i)
    shot[i] = PopWriter::rgb565(uint8_t(i % 220), uint8_t(i / 220), uint8_t(i / 7));
  pop.addScreenshot(shot);
  pop.setImage(PopWriter::programImage(64));
  return pop.bytes();
}

struct Screen {
  const char* name;  // what is on the LCD when the run ends
  const char* script;
  int x, y;  // a pixel past the screen buffer that shows it (x < 0: none)
  uint16_t colour;
};

// gtest shows a case by its name.
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// The picture's pixel (60, 45), centred at (50, 43); the screenshot's (100, 100).
const Screen kScreens[] = {
    {"MainMenu", "wait 30\npress RIGHT\nwait 3\n", -1, 0, 0},
    {"BrowserPage", "wait 30\npress A\nwait 10\npress DOWN\nwait 3\n", -1, 0, 0},
    {"Picture",
     "wait 30\npress A\nwait 10\npress DOWN\nwait 3\npress DOWN\nwait 3\npress A\nwait 5\n",
     50 + 60, 43 + 45, PopWriter::rgb565(uint8_t((60 ^ 45) * 4), 45 * 255 / 90, 60 * 255 / 120)},
    {"GameScreenshot",
     "wait 30\npress A\nwait 10\npress DOWN\nwait 3\npress DOWN\nwait 3\n"
     "press DOWN\nwait 3\npress A\nwait 5\npress A\nwait 5\n",
     100, 100, PopWriter::rgb565(100, 100, uint8_t((100 * 220 + 100) / 7))},
};

// One run of the program a case.
class LcdScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(LcdScreens, ComeOutOnThePanelAsOnTheSimulatorsLcd) {
  const Screen& c = GetParam();
  const std::string image = support::CardImage(support::testDir())
                                .folder("/Quernfold")
                                .folder("/Quernfold/EEPROM")
                                .folder("/Quernfold/Cookies")
                                .file("/notes.txt", support::Bytes(300, 'x'))
                                .file("/pic.bmp", bmp(120, 90))
                                .file("/game.pop", game())
                                .build();
  Follower follower;
  HostDevice::setLcdHook(Follower::pushed, &follower);
  HostDevice::setLcdCallTap(Follower::called, &follower);
  support::runEntry(quernfold_entry, image, c.script);
  HostDevice::setLcdHook(nullptr, nullptr);
  HostDevice::setLcdCallTap(nullptr, nullptr);
  EXPECT_EQ(follower.firstDifference, "");
  EXPECT_GT(follower.compared_, 30);
  EXPECT_EQ(follower.compare(), "");
  EXPECT_EQ(follower.model_.strayPixels(), 0u);
  if (c.x >= 0) {
    EXPECT_EQ(follower.model_.pixel(c.x, c.y), c.colour);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, LcdScreens, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
