// The sound player as a user meets it: scripted keys in; the screen buffer and the recording
// of what the speaker played (--audio-out) out, the recording's format judged by sox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "BrowserFixture.h"
#include "app/Quernfold.h"
#include "browser/SoundPlayer.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/fat/BlockDevice.h"
#include "platform/fat/FatHooks.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "platform/host/fat/CardSlot.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

using namespace Pokitto;

namespace {

constexpr uint8_t kSilence = 128;
constexpr int kRate = 11025;

// Sound bytes far enough from the silent 128 that every one of them stays audible at any
// volume from 32 on, so that a played sample is never taken for silence.
Bytes tone(size_t n, uint32_t seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    const uint8_t v = uint8_t((seed >> 16) % 200);
    b[i] = v < 100 ? v : uint8_t(v + 56);
  }
  return b;
}

// What the speaker makes of a sample at a volume.
uint8_t atVolume(uint8_t raw, int volume) {
  return uint8_t(kSilence + (int(raw) - kSilence) * volume / 255);
}

// The recording: sox reads its format and length; then its samples.
Bytes recording(const std::string& wav) {
  int status = 0;
  std::string command;
  for (const char* field : {"-t", "-r", "-c", "-b", "-s"})
    command += std::string("soxi ") + field + " '" + wav + "' && ";
  const std::string info = support::shellOutput(command + "true", &status);
  EXPECT_EQ(status, 0) << info;
  const Bytes file = readHostFile(wav);
  const std::string expected = "wav\n11025\n1\n8\n" + std::to_string(file.size() - 44) + "\n";
  EXPECT_EQ(info, expected);
  return file.size() > 44 ? Bytes(file.begin() + 44, file.end()) : Bytes{};
}

// The stretches of a recording: runs of silence and of sound.
struct Stretch {
  bool silent;
  size_t start, length;
};
std::vector<Stretch> stretches(const Bytes& samples) {
  std::vector<Stretch> out;
  for (size_t i = 0; i < samples.size(); i++) {
    const bool silent = samples[i] == kSilence;
    if (out.empty() || out.back().silent != silent) out.push_back({silent, i, 0});
    out.back().length++;
  }
  return out;
}

// Checks that the sounding samples of a recording are the file's bytes one after the other,
// from its first byte and looping, at the volumes given in turn (each change seen once). The
// number of file bytes played, or 0 after a failure.
size_t playsInOrder(const Bytes& samples, const Bytes& file, const std::vector<int>& volumes) {
  size_t k = 0, v = 0;
  for (size_t i = 0; i < samples.size(); i++) {
    if (samples[i] == kSilence) continue;
    const uint8_t raw = file[k % file.size()];
    if (samples[i] != atVolume(raw, volumes[v])) {
      if (v + 1 < volumes.size() && samples[i] == atVolume(raw, volumes[v + 1])) {
        v++;
      } else {
        ADD_FAILURE() << "sample " << i << " is " << int(samples[i]) << ", file byte "
                      << k % file.size() << " at volume " << volumes[v] << " gives "
                      << int(atVolume(raw, volumes[v]));
        return 0;
      }
    }
    k++;
  }
  EXPECT_EQ(v + 1, volumes.size()) << "the volume changes seen";
  return k;
}

// The length of the run of `colour` from (x, y) to the right.
int runOf(const Shot& shot, int x, int y, uint8_t colour) {
  int n = 0;
  while (x + n < probe::kW && shot.at(x + n, y) == colour) n++;
  return n;
}
// The filled parts of the two bars, in pixels (their middle rows).
int progressWidth(const Shot& s) { return runOf(s, 5, 131, Palette::kConfirm); }
int volumeWidth(const Shot& s) { return runOf(s, 160, 168, Palette::kConfirm); }

std::string timeText(unsigned seconds) {
  char t[16];
  std::snprintf(t, sizeof t, "%02u:%02u", seconds / 60, seconds % 60);
  return t;
}
::testing::AssertionResult times(const Shot& s, unsigned elapsed, unsigned total) {
  auto r = probe::textAt(s, timeText(elapsed), 5, 143, Palette::kWhite, font3x5, 2);
  if (!r) return r << " (elapsed)";
  r = probe::textAt(s, timeText(total), 175, 143, Palette::kWhite, font3x5, 2);
  if (!r) return r << " (total)";
  return ::testing::AssertionSuccess();
}

// The player by itself on the device, as the browser runs it: made for a path, then update()
// and draw() every frame until it asks to be left. The entry is a plain function for
// runEntry, so its inputs are here.
struct Alone {
  std::string path;
  int volume = 255;
  bool left = false;
  // Run after the player has gone (the kit as the player left it).
  void (*after)() = nullptr;
  // Run before the player is made.
  void (*before)() = nullptr;
  // Run after each frame's draw(), with the frame's number from 1.
  void (*everyFrame)(int frame) = nullptr;
} alone;

int playerAlone() {
  Core::begin();
  Core::setFrameRate(255);
  Sound::setVolume(alone.volume);
  sdFs = new SDFileSystem(P0_9, P0_8, P0_6, P0_7, "sd", NC, SDFileSystem::SWITCH_NONE, 25000000);
  if (sdFs->card_type() == SDFileSystem::CARD_UNKNOWN) return 1;
  probe::setUpDisplay();
  if (alone.before) alone.before();
  // Owned here, so that a run the script ends midway frees it too.
  std::unique_ptr<SoundPlayer> player(new SoundPlayer(alone.path));
  for (int frame = 1;; frame++) {
    while (!Core::update()) {
    }
    if (!player->update()) break;
    player->draw();
    if (alone.everyFrame) alone.everyFrame(frame);
  }
  player.reset();
  alone.left = true;
  if (alone.after) alone.after();
  for (;;) Core::update();
}

struct Played {
  support::Run run;
  Bytes samples;
};

Played runAlone(const std::string& image, const std::string& path, int volume,
                const std::string& script) {
  alone = Alone{};
  alone.path = path;
  alone.volume = volume;
  DeviceConfig config;
  config.audioOutPath = support::tempPath("out.wav");
  Played p;
  p.run = support::runEntry(&playerAlone, image, script, config);
  p.samples = recording(config.audioOutPath);
  return p;
}

// The whole program with the device's volume setting in the EEPROM.
Played runProgram(const std::string& image, uint8_t volume, const std::string& script) {
  DeviceConfig config;
  config.eepromPath = support::tempPath("eeprom.bin");
  Bytes eeprom(4096, 0);
  eeprom[4000] = volume;
  writeHostFile(config.eepromPath, eeprom);
  config.audioOutPath = support::tempPath("out.wav");
  Played p;
  p.run = support::runEntry(quernfold_entry, image, script, config);
  p.samples = recording(config.audioOutPath);
  return p;
}

// Past the splash, into the browser.
const std::string kIntoBrowser = "wait 12\npress A\nwait 3\n";

TEST(SoundPlayer, TheRecordingHoldsTheFileInOrderAtTheVolumeLoopingAndSilentWhilePaused) {
  const Bytes file = tone(3000);
  std::string image = CardImage(testDir()).file("/tone.raw", file).build();
  Played p =
      runProgram(image, 255,
                 kIntoBrowser +
                     "press A\nwait 60\npress A\nwait 25\npress A\nwait 20\npress DOWN\nwait 40\n"
                     "press B\nwait 10\n");
  // At the rate: one sample for every 1/11025 s of device time from the start.
  EXPECT_EQ(p.samples.size(), size_t(VirtualTime::nowUs() * kRate / 1000000));
  // Silence until the file starts; then its bytes from the first, looping, first at the full
  // volume and after DOWN at 192; a silent stretch while paused; silence after B.
  std::vector<Stretch> s = stretches(p.samples);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(p.samples[s[1].start], file[0]);
  EXPECT_FALSE(s[1].silent);
  EXPECT_TRUE(s[2].silent);
  EXPECT_FALSE(s[3].silent);
  EXPECT_TRUE(s[4].silent);
  // The pause lasts its 25 frames: about 25/60 of the first stretch of sound.
  EXPECT_NEAR(double(s[2].length) / s[1].length, 25.0 / 60, 0.03);
  const size_t played = playsInOrder(p.samples, file, {255, 192});
  EXPECT_GT(played, 3 * file.size());
  EXPECT_EQ(played, s[1].length + s[3].length);
}

// The volume chosen in the device settings is the one the next sound plays at, without a
// restart: level 3 of 7 there (96), then the file from the browser.
TEST(SoundPlayer, PlaysAtTheVolumeJustSetInTheDeviceSettings) {
  const Bytes file = tone(3000);
  std::string image = CardImage(testDir()).file("/tone.raw", file).build();
  Played p = runProgram(image, 255,
                        "wait 12\npress RIGHT\npress RIGHT\npress A\nwait 2\npress A\nwait 2\n"
                        "press A\nwait 2\npress LEFT\npress LEFT\npress LEFT\npress LEFT\n"
                        "press A\nwait 2\npress B\nwait 2\npress B\nwait 2\npress LEFT\n"
                        "press LEFT\npress A\nwait 3\npress A\nwait 30\nfb @playing\n");
  EXPECT_TRUE(probe::textAt(p.run.shots["playing"], "\x10 Now Playing", 30, 20, Palette::kYellow));
  EXPECT_EQ(volumeWidth(p.run.shots["playing"]), 8 * 3);
  const std::vector<Stretch> s = stretches(p.samples);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(playsInOrder(p.samples, file, {96}), s[1].length);
}

// The player's screen, and the time and progress as a 10-second file plays and wraps.
TEST(SoundPlayer, ScreenTimesAndProgressOfATenSecondFile) {
  std::string image = CardImage(testDir()).file("/tone-14chr.raw", tone(110250)).build();
  // 20 ms a frame; @five lands between 5 and 6 s of playing, @wrapped between 11 and 12 s.
  Played p = runAlone(image, "/tone-14chr.raw", 160,
                      "wait 1\nfb @start\nwait 264\nfb @five\nwait 290\nfb @wrapped\n");
  const Shot start = p.run.shots["start"];
  EXPECT_TRUE(probe::filled(start, 0, 10, 220, 7, Palette::kDarkGrey));
  EXPECT_TRUE(probe::bitmapAt(start, Icons::Files::Wav, 3, 17, Palette::kDarkGrey));
  EXPECT_TRUE(probe::textAt(start, "\x10 Now Playing", 30, 20, Palette::kYellow));
  EXPECT_TRUE(probe::textAt(start, "tone-14chr.raw", 30, 30, Palette::kWhite, font5x7, 2));
  EXPECT_TRUE(times(start, 0, 10));
  EXPECT_TRUE(probe::filled(start, 5, 129, 210, 4, Palette::kLightGrey));  // the empty progress bar
  EXPECT_TRUE(probe::pixelIs(start, 4, 131, Palette::kDarkGrey));
  EXPECT_TRUE(probe::pixelIs(start, 215, 131, Palette::kDarkGrey));
  EXPECT_TRUE(probe::filled(start, 0, 158, 220, 1, Palette::kYellow));
  EXPECT_TRUE(probe::textAt(start, "\x13\x14", 145, 164, Palette::kWhite));
  EXPECT_TRUE(probe::textAt(start, "B: back", 5, 164, Palette::kWhite));
  // Volume 160: five steps of 8 pixels, the rest of the 56 empty.
  EXPECT_EQ(volumeWidth(start), 40);
  EXPECT_EQ(runOf(start, 200, 168, Palette::kLightGrey), 16);

  const Shot five = p.run.shots["five"];
  EXPECT_TRUE(times(five, 5, 10));
  EXPECT_EQ(progressWidth(five), 105);
  const Shot wrapped = p.run.shots["wrapped"];
  EXPECT_TRUE(times(wrapped, 1, 10));
  EXPECT_EQ(progressWidth(wrapped), 21);
}

// A WAV file's header is sound as well, and counts towards the duration.
Bytes wavFile(size_t dataBytes) {
  Bytes b = {'R', 'I', 'F', 'F'};
  b.resize(44, 0x10);
  const Bytes data = tone(dataBytes);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

struct ShortCase {
  const char* name;
  Bytes bytes;
  int nameSize;
  unsigned total;
  unsigned elapsed;  // after 1.6 s
  int progress;      // the filled part of the progress bar then, in pixels
};

// Totals in whole seconds; names of up to 14 characters at double size; the progress bar's
// filled part from 2 per cent on.
TEST(SoundPlayer, ShortFilesAndLongNames) {
  const ShortCase cases[] = {
      // One sample short of a second: 00:00, and the count starts again before it gets to 1.
      {"one-second.raw", tone(11024), 2, 0, 0, 0},
      {"tone-15char.raw", tone(3 * 11025), 1, 3, 1, 69},
      {"Arpeggios.WAV", wavFile(3 * 11025 - 20), 2, 3, 1, 69},
      {"fifty-secs.raw", tone(50 * 11025), 2, 50, 1, 4},
      {"hundred-s.raw", tone(100 * 11025), 2, 100, 1, 0},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("/") + c.name;
    std::string image = CardImage(testDir()).file(path, c.bytes).build();
    Played p = runAlone(image, path, 255, "wait 80\nfb @played\n");
    const Shot s = p.run.shots["played"];
    EXPECT_TRUE(probe::textAt(s, c.name, 30, 30, Palette::kWhite, font5x7, c.nameSize));
    EXPECT_TRUE(times(s, c.elapsed, c.total));
    EXPECT_EQ(progressWidth(s), c.progress);
    const std::vector<Stretch> st = stretches(p.samples);
    ASSERT_GE(st.size(), 2u);
    EXPECT_TRUE(
        std::equal(c.bytes.begin(), c.bytes.begin() + 4, p.samples.begin() + long(st[1].start)));
  }
}

// Any file from one byte on loops without a silent sample: from the first sample on, 2.2 s of
// the recording are the file's bytes, one after the other, again and again.
TEST(SoundPlayer, AShortFileLoopsWithoutASilentSample) {
  for (size_t length : {1u, 10u, 50u, 100u, 110u, 511u, 512u, 513u, 1500u}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    const Bytes file = tone(length, uint32_t(length));
    std::string image = CardImage(testDir()).file("/short.raw", file).build();
    Played p = runAlone(image, "/short.raw", 255, "wait 115\nfb @played\n");
    const std::vector<Stretch> s = stretches(p.samples);
    ASSERT_EQ(s.size(), 2u);  // silence until the file starts, then sound to the end
    EXPECT_GE(s[1].length, size_t(2.2 * kRate));
    EXPECT_EQ(playsInOrder(p.samples, file, {255}), s[1].length);
    // The count starts again with each pass: the elapsed time stays below a second.
    EXPECT_LT(streamcounter, length < 512 ? 512u : length);
    EXPECT_TRUE(times(p.run.shots["played"], 0, 0));
  }
}

// The screen is drawn only when something on it changed: a mark put over it stays while the
// player is paused, until a key changes the screen.
TEST(SoundPlayer, DrawsOnlyWhenItsScreenChanged) {
  std::string image = CardImage(testDir()).file("/tone.raw", tone(40000)).build();
  alone = Alone{};
  alone.path = "/tone.raw";
  alone.everyFrame = [](int frame) {
    if (frame == 5) {
      Display::setColor(Palette::kBrown);
      Display::fillRect(100, 90, 4, 4);
    }
  };
  support::Run r = support::runEntry(&playerAlone, image,
                                     "press A\nwait 80\nfb @paused\npress UP\nwait 1\nfb @up\n");
  EXPECT_TRUE(probe::filled(r.shots["paused"], 100, 90, 4, 4, Palette::kBrown));
  EXPECT_TRUE(probe::textAt(r.shots["paused"], "  Paused", 30, 20, Palette::kYellow));
  EXPECT_TRUE(probe::filled(r.shots["up"], 100, 90, 4, 4, Palette::kDarkGrey));
}

struct VolumeCase {
  int start;
  const char* keys;
  int volume;
};

TEST(SoundPlayer, VolumeStepsOf32WithinItsLimits) {
  const VolumeCase cases[] = {
      {255, "press UP", 255}, {255, "press DOWN", 192},  {224, "press UP", 224},
      {223, "press UP", 224}, {16, "press DOWN", 0},     {16, "press UP", 32},
      {0, "press DOWN", 0},   {0, "press UP", 32},       {0, "hold UP 10", 64},
      {0, "hold UP 11", 96},  {255, "hold DOWN 6", 160},
  };
  std::string image = CardImage(testDir()).file("/tone.snd", tone(20000)).build();
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + c.keys);
    Played p = runAlone(image, "/tone.snd", c.start,
                        std::string("wait 2\n") + c.keys + "\nwait 2\nfb @after\n");
    EXPECT_EQ(Sound::getVolume(), c.volume);
    const Shot s = p.run.shots["after"];
    EXPECT_EQ(volumeWidth(s), 8 * (c.volume / 32));
    EXPECT_EQ(runOf(s, 160 + volumeWidth(s), 168, Palette::kLightGrey), 56 - volumeWidth(s));
  }
}

// B while paused: the listing returns with the page and row it had; the stream stays paused
// and the amplifier is off.
TEST(SoundPlayer, BWhilePausedBringsBackTheListingAsItWas) {
  CardImage card(testDir());
  for (int i = 0; i < 6; i++) card.file("/file" + std::to_string(i) + ".txt", Bytes(10, 'x'));
  card.file("/song.wav", tone(40000));
  std::string image = card.build();
  Played p =
      runProgram(image, 255,
                 kIntoBrowser +
                     "press RIGHT\nwait 1\npress DOWN\nwait 1\nfb @before\npress A\nwait 20\n"
                     "press A\nwait 2\nfb @paused\nwait 10\npress B\nwait 2\nfb @list\nwait 20\n");
  const Shot paused = p.run.shots["paused"];
  EXPECT_TRUE(probe::textAt(paused, "  Paused", 30, 20, Palette::kYellow));
  EXPECT_TRUE(probe::textAt(paused, "song.wav", 30, 30, Palette::kWhite, font5x7, 2));
  const Shot before = p.run.shots["before"], list = p.run.shots["list"];
  EXPECT_TRUE(probe::sameInBox(list, before, 0, 10, 220, 166));
  EXPECT_TRUE(probe::textAt(list, "song.wav", 35, 57, Palette::kWhite));
  EXPECT_TRUE(probe::pixelIs(list, 6, 55, Palette::kSkyBlue));
  // One stretch of sound, ended by the pause.
  std::vector<Stretch> s = stretches(p.samples);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_GT(s[1].length, size_t(15 * 20 * kRate / 1000));
}

// After B the amplifier is off: a stream resumed behind the player's back goes on, unheard.
TEST(SoundPlayer, BSwitchesTheAmplifierOff) {
  std::string image = CardImage(testDir()).file("/tone.raw", tone(40000)).build();
  alone = Alone{};
  alone.path = "/tone.raw";
  alone.after = [] { Sound::playMusicStream(); };
  DeviceConfig config;
  config.audioOutPath = support::tempPath("out.wav");
  support::runEntry(&playerAlone, image, "wait 10\npress B\nwait 20\n", config);
  const uint32_t counted = streamcounter;
  const Bytes samples = recording(config.audioOutPath);
  EXPECT_TRUE(alone.left);
  EXPECT_GT(counted, uint32_t(25 * 20 * kRate / 1000));  // the stream went on after B
  std::vector<Stretch> s = stretches(samples);
  ASSERT_EQ(s.size(), 3u);  // but silently
  EXPECT_LT(s[1].length, size_t(12 * 21 * kRate / 1000));
}

struct UnplayableCase {
  const char* label;
  const char* path;
};

// A file that cannot be opened or is empty gives a paused player at 00:00; A plays nothing,
// not even the stream the kit still holds from before.
TEST(SoundPlayer, AnUnplayableFileStaysPausedAndAPlaysNothing) {
  const UnplayableCase cases[] = {{"empty", "/empty.raw"}, {"missing", "/missing.raw"}};
  std::string image =
      CardImage(testDir()).file("/tone.raw", tone(30000)).file("/empty.raw", Bytes{}).build();
  static uint64_t openedUs = 0;
  for (const UnplayableCase& c : cases) {
    SCOPED_TRACE(c.label);
    alone = Alone{};
    alone.path = c.path;
    // An earlier player left this stream paused, 2 s into the file, and the amplifier on.
    alone.before = [] {
      Sound::ampEnable(1);
      Sound::playMusicStream("/tone.raw", 0);
      for (int frames = 0; frames < 100;)
        if (Core::update()) frames++;
      Sound::pauseMusicStream();
      openedUs = VirtualTime::nowUs();
    };
    DeviceConfig config;
    config.audioOutPath = support::tempPath(std::string(c.label) + ".wav");
    support::Run r = support::runEntry(
        &playerAlone, image, "wait 110\nfb @opened\npress A\nwait 30\nfb @pressed\n", config);
    const Bytes samples = recording(config.audioOutPath);
    for (const char* shot : {"opened", "pressed"}) {
      const Shot s = r.shots[shot];
      EXPECT_TRUE(probe::textAt(s, "  Paused", 30, 20, Palette::kYellow)) << shot;
      EXPECT_TRUE(times(s, 0, 0)) << shot;
      EXPECT_EQ(progressWidth(s), 0) << shot;
    }
    // The earlier stream is all that ever sounded: silence from the player's start on.
    std::vector<Stretch> s = stretches(samples);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_LE(s.back().start, size_t(openedUs * kRate / 1000000) + 1);
  }
}

// A slow card: the frame loop does not wait for the sound. Frames keep their pace (one sector
// read more per frame update at most) and the recording gets gaps; the sound that is played
// is still the file in order.
TEST(SoundPlayer, ASlowCardLeavesGapsInTheSoundNotInTheFrames) {
  const Bytes file = tone(110250);
  std::string image = CardImage(testDir()).file("/tone.raw", file).build();
  constexpr uint64_t kSlowReadUs = 60000;  // 200 times the modelled card
  static std::vector<uint64_t> pushes;
  pushes.clear();
  alone = Alone{};
  alone.path = "/tone.raw";
  // Once the device is up and the card mounted: from here on every sector read is slow.
  alone.before = [] {
    FatHooks::setCostSink(
        [](uint64_t us) { VirtualTime::advanceUs(us == BlockDevice::kReadUs ? kSlowReadUs : us); });
    HostDevice::setLcdHook([](void*) { pushes.push_back(VirtualTime::nowUs()); }, nullptr);
  };
  DeviceConfig config;
  config.audioOutPath = support::tempPath("out.wav");
  Played p;
  p.run = support::runEntry(&playerAlone, image, "wait 60\nfb @late\n", config);
  p.samples = recording(config.audioOutPath);
  HostDevice::setLcdHook(nullptr, nullptr);
  FatHooks::setCostSink([](uint64_t us) { VirtualTime::advanceUs(us); });

  // From one push to the next: the push and two refills, one of which may cross into the next
  // cluster and read a FAT sector.
  ASSERT_GE(pushes.size(), 60u);
  uint64_t longest = 0;
  for (size_t i = 1; i < pushes.size(); i++) longest = std::max(longest, pushes[i] - pushes[i - 1]);
  EXPECT_LE(longest, HostDevice::kPushUs + 3 * kSlowReadUs + 1000);
  EXPECT_GT(HostDevice::streamStats().gapSamples, 0u);
  const std::vector<Stretch> s = stretches(p.samples);
  EXPECT_GT(s.size(), 40u);  // sound and gaps in turn
  EXPECT_EQ(playsInOrder(p.samples, file, {255}), streamcounter);
  // The screen follows the sound that was played, behind the device's clock.
  const unsigned played = streamcounter / kRate;
  EXPECT_GE(played, 3u);
  EXPECT_LT(played + 1, unsigned(VirtualTime::nowUs() / 1000000));
  const Shot late = p.run.shots["late"];
  EXPECT_TRUE(times(late, played, 10) || times(late, played - 1, 10));
}

// What keeping the stream fed costs on the modelled card, written to sound-figures.txt.
TEST(SoundPlayer, FeedingTheStreamCostsOneSectorPer512Samples) {
  std::string image = CardImage(testDir()).file("/tune.raw", tone(110250)).build();
  static uint64_t readsAtOpen = 0, readsSoFar = 0, usAtOpen = 0;
  alone = Alone{};
  alone.path = "/tune.raw";
  alone.before = [] {
    readsAtOpen = readsSoFar = CardSlot::instance().device().readsDone();
    usAtOpen = VirtualTime::nowUs();
  };
  // The card's counters go with it when runEntry takes it out: they are read every frame.
  alone.everyFrame = [](int) { readsSoFar = CardSlot::instance().device().readsDone(); };
  DeviceConfig config;
  support::runEntry(&playerAlone, image, "wait 500\n", config);
  const uint64_t reads = readsSoFar - readsAtOpen;
  const HostDevice::StreamStats stats = HostDevice::streamStats();
  const double soundSeconds = double(stats.refills * 512) / kRate;
  EXPECT_EQ(stats.gapSamples, 0u);
  EXPECT_LE(stats.maxFramesBetweenRefills, 3u);
  // The file's own sectors, and a FAT sector now and then.
  EXPECT_NEAR(double(reads), double(stats.refills), double(stats.refills) / 50 + 2);
  std::ofstream report("sound-figures.txt");
  report << "music stream over " << (VirtualTime::nowUs() - usAtOpen) / 1e6 << " s of device time, "
         << stats.refills << " buffers of 512 samples (" << soundSeconds << " s of sound) read in "
         << reads << " sector reads: " << reads * BlockDevice::kReadUs / 1000.0 / soundSeconds
         << " ms of card time per second of sound; at most " << stats.maxFramesBetweenRefills
         << " frames between two refills; " << stats.gapSamples << " samples of gaps\n";
  report.close();
  std::cout << std::ifstream("sound-figures.txt").rdbuf();
}

}  // namespace
