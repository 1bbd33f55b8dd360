// The window front end for real: under Xvfb, the window's pixels (read back from the X server
// with ImageMagick's import) must be the LCD's, each LCD pixel a 3 x 3 square; keys typed with
// XTest (xdotool) must reach the program as the device's buttons, and F12 must save the LCD.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GifRecorder.h"
#include "platform/LittleEndian.h"
#include "tests/support/CardImage.h"
#include "tests/support/HostFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 220, kH = 176, kScale = 3;
const std::string kWindow = QUERNFOLD_WINDOW;
const std::string kSim = QUERNFOLD_SIM;
const std::string kSample = SAMPLECARD_DIR;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& dir, int keepFd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    if (keepFd != 1) dup2(devnull, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runCommand(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return waitExit(spawn(args, env, ""));
}

bool waitForFile(const std::string& path, size_t size, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    std::error_code ec;
    if (fs::exists(path, ec) && fs::file_size(path, ec) >= size) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

using support::readHostFile;

// RGB565 widened to 8 bits a channel by bit replication, as the simulator's pictures do.
void widen(uint16_t c, uint8_t* rgb) {
  unsigned r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  rgb[0] = uint8_t(r << 3 | r >> 2);
  rgb[1] = uint8_t(g << 2 | g >> 4);
  rgb[2] = uint8_t(b << 3 | b >> 2);
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "window_" + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The program may write to its card: each test gets its own copy of the sample.
    fs::copy_file(kSample + "/card.img", dir_ + "/card.img");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   std::to_string(kW * kScale) + "x" + std::to_string(kH * kScale) + "x24",
                   "-nolisten", "tcp"},
                  {}, "", fds[1]);
    close(fds[1]);
    char buf[16] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    ASSERT_GT(n, 0) << "Xvfb did not start";
    display_ = ":" + std::string(buf, size_t(n - (buf[n - 1] == '\n' ? 1 : 0)));
  }

  void TearDown() override {
    if (window_ > 0) {
      kill(window_, SIGTERM);
      waitExit(window_);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitExit(xvfb_);
    }
    fs::remove_all(dir_);
  }

  std::vector<std::string> env() const {
    return {"DISPLAY=" + display_, "SDL_VIDEO_WINDOW_POS=0,0", "SDL_AUDIODRIVER=dummy",
            "QUERNFOLD_SCREENSHOTS=" + shots()};
  }

  void startWindow(const std::string& script) {
    std::ofstream(dir_ + "/test.script") << script;
    window_ =
        spawn({kWindow, "--card", dir_ + "/card.img", "--eeprom", dir_ + "/eeprom.bin", "--flash",
               dir_ + "/flash.bin", "--time", "1767225600", "--script", dir_ + "/test.script"},
              env(), dir_);
  }

  // F12 until the saved screen has the colour `want` at (x, y) (the program needs a frame or
  // two after a key): the picture that does, or the last one tried.
  std::vector<uint8_t> shotShowing(int x, int y, uint32_t want);
  int shots_ = 0;
  // Where F12 saves, in place of the build's screenshots folder; the runs' current folder is dir_.
  std::string shots() const { return dir_ + "/shots"; }

  void key(const std::string& name) {
    ASSERT_EQ(
        runCommand({"xdotool", "mousemove", "300", "300", "key", "--delay", "60", name}, env()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a few frames
  }

  // The X screen as 8-bit RGB, rows from the top.
  std::vector<uint8_t> screen() {
    std::string out = dir_ + "/root.rgb";
    EXPECT_EQ(runCommand({"import-im6.q16", "-display", display_, "-window", "root", "-depth", "8",
                          "rgb:" + out},
                         {}),
              0);
    return readHostFile(out);
  }

  // The LCD picture in a PNG the simulator wrote, as 8-bit RGB.
  std::vector<uint8_t> png(const std::string& path) {
    std::string out = dir_ + "/png.rgb";
    EXPECT_EQ(runCommand({QUERNFOLD_CONVERT, path, "-depth", "8", "rgb:" + out}, {}), 0);
    return readHostFile(out);
  }

  // Pixels below the status bar (rows 10 on: the clock above may tick between the capture
  // and the look at the window) where the window's 3 x 3 square differs from the LCD pixel.
  static int differences(const std::vector<uint8_t>& lcdRgb, const std::vector<uint8_t>& screen) {
    if (lcdRgb.size() != size_t(kW * kH * 3) || screen.size() != size_t(kW * kH * 27)) return -1;
    int bad = 0;
    for (int y = 10; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int d = 0; d < kScale * kScale; ++d) {
          size_t s =
              (size_t(y * kScale + d / kScale) * kW * kScale + size_t(x * kScale + d % kScale)) * 3;
          if (std::memcmp(&screen[s], &lcdRgb[size_t(y * kW + x) * 3], 3) != 0) {
            ++bad;
            break;
          }
        }
    return bad;
  }

  std::string dir_;
  std::string display_;
  pid_t xvfb_ = -1;
  pid_t window_ = -1;
};

// The colour of an LCD pixel in an 8-bit RGB picture of the LCD.
uint32_t at(const std::vector<uint8_t>& rgb, int x, int y) {
  size_t i = size_t(y * kW + x) * 3;
  return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
}

uint32_t colour(uint16_t rgb565) {
  uint8_t c[3];
  widen(rgb565, c);
  return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

}  // namespace

std::vector<uint8_t> WindowTest::shotShowing(int x, int y, uint32_t want) {
  std::vector<uint8_t> picture;
  for (int tries = 0; tries < 20; ++tries) {
    key("F12");
    char name[32];
    std::snprintf(name, sizeof name, "/quernfold-%03d.png", shots_ + 1);
    // An F12 before the window is up goes nowhere: try again.
    if (!waitForFile(shots() + name, 100, 2)) continue;
    ++shots_;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    picture = png(shots() + name);
    if (picture.size() == size_t(kW * kH * 3) && at(picture, x, y) == want) break;
  }
  return picture;
}

TEST_F(WindowTest, ScriptedRunShowsTheLcdInTheWindow) {
  // To Help (DOWN from SD Card, then A); capture the LCD, then stay a while.
  startWindow("wait 40\npress DOWN\npress A\nwait 10\nlcd " + dir_ + "/help.lcd\nwait 150\n");
  ASSERT_TRUE(waitForFile(dir_ + "/help.lcd", size_t(kW * kH * 2), 30)) << "no LCD capture";
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::vector<uint8_t> raw = readHostFile(dir_ + "/help.lcd"), lcd(size_t(kW * kH * 3));
  for (int i = 0; i < kW * kH; ++i) widen(LittleEndian::read16(&raw[2 * i]), &lcd[size_t(i) * 3]);
  // Help: white (colour 3) below the status bar, with near-black (colour 0) text.
  EXPECT_EQ(at(lcd, 200, 150), colour(0xFFFF));
  EXPECT_EQ(differences(lcd, screen()), 0);
  // The run ends with its script, cleanly.
  EXPECT_EQ(waitExit(window_), 0);
  window_ = -1;
}

TEST_F(WindowTest, KeyboardDrivesTheButtonsAndF12SavesTheScreen) {
  // A picture of an earlier run stays: the new ones are numbered on.
  fs::create_directories(shots());
  std::ofstream(shots() + "/quernfold-001.png") << "earlier";
  shots_ = 1;
  // The script only marks when the main menu is up (after 40 frames) and then waits.
  startWindow("wait 40\nlcd " + dir_ + "/ready.lcd\nwait 3000\n");
  ASSERT_TRUE(waitForFile(dir_ + "/ready.lcd", size_t(kW * kH * 2), 30))
      << "the window did not start";
  const uint32_t white = colour(0xFFFF), grey = colour(0x4A8A), teal = colour(0x0D11);

  // Down arrow to Help, Z for A opens it (white below the status bar); F12 saved exactly
  // what the window shows.
  key("Down");
  key("z");
  std::vector<uint8_t> help = shotShowing(200, 150, white);
  ASSERT_EQ(help.size(), size_t(kW * kH * 3)) << "F12 saved nothing";
  EXPECT_EQ(at(help, 200, 150), white) << "Down and Z did not open Help";
  EXPECT_EQ(differences(help, screen()), 0);

  // X for B closes Help: the main menu's dark grey (colour 1) is back.
  key("x");
  EXPECT_EQ(at(shotShowing(200, 150, grey), 200, 150), grey) << "X did not close Help";
  // Right arrow to About, Enter opens it (its close button is teal, colour 6, at (75, 155)),
  // Backspace closes it.
  key("Right");
  key("Return");
  EXPECT_EQ(at(shotShowing(110, 157, teal), 110, 157), teal)
      << "Right and Enter did not open About";
  key("BackSpace");
  EXPECT_EQ(at(shotShowing(200, 150, grey), 200, 150), grey) << "Backspace did not close About";
  // Escape ends the run, cleanly. Nothing was saved in the current folder.
  key("Escape");
  EXPECT_EQ(waitExit(window_), 0);
  window_ = -1;
  EXPECT_FALSE(fs::exists(dir_ + "/quernfold-002.png"));
  std::ifstream earlier(shots() + "/quernfold-001.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
}

TEST_F(WindowTest, TheCardToolIsRefusedWhileTheWindowHasTheCard) {
  // A game developer's loop: the window open on the card, a new file pushed onto it.
  startWindow("wait 40\nlcd " + dir_ + "/ready.lcd\nwait 3000\n");
  ASSERT_TRUE(waitForFile(dir_ + "/ready.lcd", size_t(kW * kH * 2), 30))
      << "the window did not start";
  fs::create_directories(dir_ + "/later");
  for (int i = 1; i <= 30; ++i) std::ofstream(dir_ + "/later/L" + std::to_string(i) + ".BIN") << i;
  using support::CardImage;
  const std::string image = dir_ + "/card.img";
  const std::string import = CardImage::quote(QUERNFOLD_CARD_TOOL) + " import " +
                             CardImage::quote(image) + " " + CardImage::quote(dir_ + "/later");
  int rc = -1;
  const std::string out = CardImage::shell(import, &rc);
  EXPECT_EQ(rc, 2) << out;
  EXPECT_EQ(out, "quernfold-card: " + image + " is in use by quernfold-window (pid " +
                     std::to_string(window_) + "); close it first\n");
  key("Escape");
  EXPECT_EQ(waitExit(window_), 0);
  window_ = -1;
  // Closed, the card takes the files, and fsck.fat finds it whole.
  CardImage::shell(import, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(CardImage::consistent(image));
}

TEST_F(WindowTest, InteractiveSimulatorRunOpensTheWindow) {
  // quernfold-sim without --script and --headless, where there is a display: the window.
  window_ = spawn({kSim, "--card", dir_ + "/card.img", "--eeprom", dir_ + "/eeprom.bin", "--flash",
                   dir_ + "/flash.bin"},
                  env(), dir_);
  const uint32_t grey = colour(0x4A8A);
  std::vector<uint8_t> menu = shotShowing(200, 150, grey);
  ASSERT_EQ(menu.size(), size_t(kW * kH * 3)) << "no window";
  EXPECT_EQ(at(menu, 200, 150), grey) << "no main menu";
  EXPECT_EQ(differences(menu, screen()), 0);
  key("Escape");
  EXPECT_EQ(waitExit(window_), 0);
  window_ = -1;
}

// The sound player in the window: what the simulated speaker plays reaches SDL audio (its
// disk driver writes what it is given to a file). The SDL side adds silence where its queue
// ran dry and drops what comes while it is full (a busy machine); apart from that it is the
// recording of the same run, in order.
TEST_F(WindowTest, ThePlayersSoundReachesSdlAudio) {
  // The sample's settings: volume 160. Music is the third entry of the root, Ode to Joy the
  // first in it.
  fs::copy_file(kSample + "/eeprom.bin", dir_ + "/eeprom.bin");
  std::ofstream(dir_ + "/test.script")
      << "wait 40\npress A\nwait 5\npress DOWN\npress DOWN\npress A\nwait 3\n"
         "press A\nwait 150\n";
  std::vector<std::string> environment = env();
  environment[2] = "SDL_AUDIODRIVER=disk";
  environment.push_back("SDL_DISKAUDIOFILE=" + dir_ + "/sdl.raw");
  window_ = spawn(
      {kWindow, "--card", dir_ + "/card.img", "--eeprom", dir_ + "/eeprom.bin", "--flash",
       dir_ + "/flash.bin", "--script", dir_ + "/test.script", "--audio-out", dir_ + "/rec.wav"},
      environment, dir_);
  EXPECT_EQ(waitExit(window_), 0);
  window_ = -1;
  auto sounding = [](const std::vector<uint8_t>& samples, size_t from) {
    std::vector<uint8_t> out;
    for (size_t i = from; i < samples.size(); ++i)
      if (samples[i] != 128) out.push_back(samples[i]);
    return out;
  };
  const std::vector<uint8_t> heard = sounding(readHostFile(dir_ + "/sdl.raw"), 0);
  const std::vector<uint8_t> recorded = sounding(readHostFile(dir_ + "/rec.wav"), 44);
  ASSERT_GT(recorded.size(), 2u * 11025);  // the tune played for some seconds
  ASSERT_GT(heard.size(), recorded.size() / 2);
  size_t h = 0, dropped = 0;
  for (size_t r = 0; r < recorded.size() && h < heard.size(); ++r) {
    if (heard[h] == recorded[r]) {
      ++h;
    } else {
      ++dropped;
    }
  }
  EXPECT_EQ(h, heard.size()) << "SDL played samples that the speaker did not";
  EXPECT_LT(dropped, recorded.size() / 10);
}

// The developer's keys: P pauses (keys wait, the screen stays), N runs one frame at a time,
// P goes on; --record writes the buttons the program was given as a key script that brings a
// fresh run to the same screen, --gif the run as an animated GIF at twice the LCD's size.
TEST_F(WindowTest, PauseStepRecordAndGif) {
  fs::copy_file(dir_ + "/card.img", dir_ + "/pristine.img");
  std::ofstream(dir_ + "/test.script") << "wait 40\nlcd " + dir_ + "/ready.lcd\nwait 3000\n";
  window_ =
      spawn({kWindow, "--card", dir_ + "/card.img", "--eeprom", dir_ + "/eeprom.bin", "--flash",
             dir_ + "/flash.bin", "--time", "1767225600", "--script", dir_ + "/test.script",
             "--record", dir_ + "/keys.script", "--gif", dir_ + "/run.gif", "--gif-scale", "2"},
            env(), dir_);
  ASSERT_TRUE(waitForFile(dir_ + "/ready.lcd", size_t(kW * kH * 2), 30))
      << "the window did not start";
  const uint32_t white = colour(0xFFFF), grey = colour(0x4A8A);
  key("Down");
  key("p");
  key("z");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(at(shotShowing(200, 150, grey), 200, 150), grey) << "Z opened Help while paused";
  for (int i = 0; i < 12; ++i) key("n");
  EXPECT_EQ(at(shotShowing(200, 150, white), 200, 150), white) << "N's frames did not open Help";
  key("p");
  key("x");
  const std::vector<uint8_t> menu = shotShowing(200, 150, grey);
  EXPECT_EQ(at(menu, 200, 150), grey) << "X did not close Help after P";
  key("Escape");
  EXPECT_EQ(waitExit(window_), 0);
  window_ = -1;

  // The recording replayed headless on the files the run started with ends on the same screen.
  std::ifstream recorded(dir_ + "/keys.script");
  std::string keys(std::istreambuf_iterator<char>(recorded), {});
  ASSERT_NE(keys.find("down A"), std::string::npos) << keys;
  std::ofstream(dir_ + "/replay.script") << keys << "png " << dir_ << "/replay.png\n";
  ASSERT_EQ(runCommand({kSim, "--headless", "--card", dir_ + "/pristine.img", "--eeprom",
                        dir_ + "/replay-eeprom.bin", "--flash", dir_ + "/replay-flash.bin",
                        "--time", "1767225600", "--script", dir_ + "/replay.script"},
                       {}),
            0);
  EXPECT_EQ(png(dir_ + "/replay.png"), menu);

  // The GIF: a picture for each change of the screen, at twice the LCD's size.
  const std::string gif = dir_ + "/run.gif";
  ASSERT_EQ(
      runCommand({QUERNFOLD_CONVERT, gif, "-format", "%w %h\n", "info:" + dir_ + "/gif.txt"}, {}),
      0);
  std::ifstream info(dir_ + "/gif.txt");
  std::vector<std::string> sizes;
  for (std::string line; std::getline(info, line);) sizes.push_back(line);
  EXPECT_GE(sizes.size(), 4u) << "the splash, the menu, Help and the menu again";
  EXPECT_TRUE(
      std::all_of(sizes.begin(), sizes.end(), [](const std::string& s) { return s == "440 352"; }));
}

// The window's GIF writer on its own, read back by ImageMagick: a picture for each change of the
// LCD, each as long as the device showed it, at the scale asked; a picture of up to 256
// colours exact, one of more cut to 3-3-2 bits.
TEST(GifRecorder, PicturesDelaysScaleAndColours) {
  const std::string dir = testing::TempDir() + "gif_" + std::to_string(getpid());
  fs::create_directories(dir);
  std::vector<uint16_t> few(size_t(kW * kH)), many(size_t(kW * kH));
  for (int i = 0; i < kW * kH; ++i) {
    few[size_t(i)] = i % kW < 110 ? 0xF800 : 0x07FF;
    many[size_t(i)] = uint16_t(i * 2654435761u >> 16);  // thousands of colours
  }
  GifRecorder gif;
  std::string error;
  ASSERT_TRUE(gif.open(dir + "/run.gif", 2, &error)) << error;
  gif.frame(few.data(), 1000000);
  gif.frame(few.data(), 1050000);  // the same picture: no new one
  gif.frame(many.data(), 1100000);
  ASSERT_TRUE(gif.close(1150000, &error)) << error;
  EXPECT_EQ(gif.pictures(), 2);

  ASSERT_EQ(runCommand({QUERNFOLD_CONVERT, dir + "/run.gif", "-format", "%w %h %T\n",
                        "info:" + dir + "/info.txt"},
                       {}),
            0);
  std::ifstream info(dir + "/info.txt");
  std::string lines((std::istreambuf_iterator<char>(info)), {});
  EXPECT_EQ(lines, "440 352 10\n440 352 5\n");
  for (int picture = 0; picture < 2; ++picture) {
    const std::string rgb = dir + "/" + std::to_string(picture) + ".rgb";
    ASSERT_EQ(runCommand({QUERNFOLD_CONVERT, dir + "/run.gif[" + std::to_string(picture) + "]",
                          "-depth", "8", "rgb:" + rgb},
                         {}),
              0);
    const std::vector<uint8_t> got = readHostFile(rgb);
    ASSERT_EQ(got.size(), size_t(kW * kH * 4 * 3));
    const std::vector<uint16_t>& lcd = picture == 0 ? few : many;
    int worst = 0;
    for (int y = 0; y < kH * 2; ++y)
      for (int x = 0; x < kW * 2; ++x) {
        uint8_t want[3];
        widen(lcd[size_t(y / 2 * kW + x / 2)], want);
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(int(got[size_t((y * kW * 2 + x) * 3 + c)]) - want[c]));
      }
    // Exact, or each channel within half a step of its 3-3-2 level.
    EXPECT_LE(worst, picture == 0 ? 0 : 43) << "picture " << picture;
  }
  fs::remove_all(dir);
}
