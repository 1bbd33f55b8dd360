// The clock, the battery ADC and the music stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestDevice.h"
#include "platform/LittleEndian.h"
#include "platform/SDFileSystem.h"
#include "platform/host/HostCard.h"
#include "platform/host/VirtualTime.h"

using namespace Pokitto;

namespace {

TEST(ClockTest, RunsWithVirtualTimeFromItsStartValue) {
  DeviceConfig c;
  c.epoch = 1000;
  SimHarness sim(c);
  EXPECT_EQ(Pokitto::time(nullptr), 1000);
  VirtualTime::advanceUs(2500000);
  std::time_t t = 0;
  EXPECT_EQ(Pokitto::time(&t), 1002);
  EXPECT_EQ(t, 1002);
  set_time(1767225600 + 3600);
  VirtualTime::advanceUs(1000000);
  EXPECT_EQ(Pokitto::time(nullptr), 1767225600 + 3601);
  SimHarness fresh;
  EXPECT_EQ(Pokitto::time(nullptr), HostDevice::kScriptedEpoch);
}

// The voltage the status bar computes from the two inputs.
double measured(analogin_t* battery, analogin_t* reference) {
  return static_cast<double>(analogin_read(battery)) * 2.67 * 2 / analogin_read(reference);
}

TEST(AnalogTest, TheBatteryReadsAsConfiguredAndTheReferenceCanReadZero) {
  for (double volts : {3.7, 3.05, 4.2, 3.4, 0.0}) {
    DeviceConfig c;
    c.batteryVolts = volts;
    SimHarness sim(c);
    analogin_t reference, battery;
    analogin_init(&reference, P0_22);
    analogin_init(&battery, P0_23);
    ASSERT_NE(analogin_read_u16(&reference), 0);
    const float v = static_cast<float>(measured(&battery, &reference));
    // Never below the configured value, so truncated hundredths show it exactly.
    EXPECT_GE(v, static_cast<float>(volts)) << volts;
    EXPECT_LT(v, volts + 0.0015) << volts;
    EXPECT_EQ(static_cast<unsigned>(v * 100) % 100,
              static_cast<unsigned>(std::lround(volts * 100)) % 100);
  }
  DeviceConfig c;
  c.referenceZero = true;
  SimHarness sim(c);
  analogin_t reference;
  analogin_init(&reference, P0_22);
  EXPECT_EQ(analogin_read_u16(&reference), 0);
}

// The music stream on a card made from a host folder, mounted as the application mounts it.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.audioOutPath = dir.file("out.wav");
    // One second and a half of a ramp 0..255.
    std::filesystem::create_directory(dir.file("card"));
    std::ofstream f(dir.file("card/tone.snd"), std::ios::binary);
    for (int i = 0; i < kTone; ++i) f.put(static_cast<char>(i & 0xFF));
  }
  void TearDown() override {
    sdFs = nullptr;
    HostCard::remove();
  }
  // After the harness has reset the device.
  void mount() {
    std::string error;
    ASSERT_TRUE(HostCard::insertFolder(dir.file("card"), &error)) << error;
    sdFs = &card;
    ASSERT_NE(card.card_type(), SDFileSystem::CARD_UNKNOWN);
  }
  // Frame updates until the given device time (each Core::update call refills a buffer).
  static void framesUntil(uint64_t us) {
    while (VirtualTime::nowUs() < us) Core::update();
  }
  static constexpr int kTone = 16537;
  TempDir dir;
  DeviceConfig config;
  SDFileSystem card{P0_9, P0_8, P0_6, P0_7, "sd", NC, SDFileSystem::SWITCH_NONE, 25000000};
};

TEST_F(SoundTest, TheStreamPlaysAsFramesRefillItLoopsAndPauses) {
  SimHarness sim(config);
  ASSERT_TRUE(sim.ok()) << sim.error();
  mount();
  EXPECT_EQ(Sound::playMusicStream("/missing.snd", 0), 0);
  ASSERT_EQ(Sound::playMusicStream("/tone.snd", 0), 1);
  streamcounter = 0;
  const uint64_t start = VirtualTime::nowUs();
  framesUntil(start + 1000000);
  EXPECT_NEAR(streamcounter, 11025, 2);
  EXPECT_EQ(Sound::getMusicStreamElapsedSec(), 1u);
  // Past the end of the file it starts again, and so does the count.
  framesUntil(start + 2000000);
  EXPECT_NEAR(streamcounter, 22050 - kTone, 2);
  EXPECT_EQ(HostDevice::streamStats().gapSamples, 0u);
  // One sector read a buffer of 512 samples.
  EXPECT_NEAR(double(HostDevice::streamStats().refills), 22050.0 / 512, 4);
  Sound::pauseMusicStream();
  const uint32_t paused = streamcounter;
  framesUntil(VirtualTime::nowUs() + 500000);
  EXPECT_EQ(streamcounter, paused);
  Sound::playMusicStream();
  framesUntil(VirtualTime::nowUs() + 100000);
  EXPECT_GT(streamcounter, paused);
  // Disabling the timer-0 interrupt stops the sound output.
  DeviceMemory::write32(DeviceMemory::kNvicIcer0, 1u << 18);
  const uint32_t stopped = streamcounter;
  framesUntil(VirtualTime::nowUs() + 100000);
  EXPECT_EQ(streamcounter, stopped);
}

// A file shorter than a buffer loops without a gap as well; its count never passes its length.
TEST_F(SoundTest, AShortFileLoopsWithoutAGap) {
  {
    std::ofstream f(dir.file("card/blip.raw"), std::ios::binary);
    for (int i = 0; i < 300; ++i) f.put(static_cast<char>(i < 150 ? 40 : 220));
  }
  SimHarness sim(config);
  mount();
  ASSERT_EQ(Sound::playMusicStream("/blip.raw", 0), 1);
  uint32_t most = 0;
  const uint64_t start = VirtualTime::nowUs();
  while (VirtualTime::nowUs() < start + 1000000) {
    Core::update();
    most = std::max(most, uint32_t(streamcounter));
  }
  EXPECT_EQ(HostDevice::streamStats().gapSamples, 0u);
  EXPECT_LE(most, 300u);
  EXPECT_GT(most, 200u);
}

// Without frame updates nothing refills the buffers: the sound runs dry after what they
// hold and comes back with the next frames; nothing waits for it.
TEST_F(SoundTest, AStarvedStreamHasAGapAndGoesOn) {
  SimHarness sim(config);
  mount();
  ASSERT_EQ(Sound::playMusicStream("/tone.snd", 0), 1);
  streamcounter = 0;
  VirtualTime::advanceUs(1000000);
  HostDevice::serviceSound();
  EXPECT_EQ(streamcounter, 2048u);  // four buffers of 512 samples
  EXPECT_NEAR(double(HostDevice::streamStats().gapSamples), 11025 - 2048, 2);
  framesUntil(VirtualTime::nowUs() + 200000);
  EXPECT_GT(streamcounter, 2048u + 2000);
}

TEST_F(SoundTest, TheRecordingHoldsWhatTheSpeakerPlayedAtTheVolume) {
  size_t first = 0;  // the recording's sample in which the stream starts
  {
    SimHarness sim(config);
    mount();
    Sound::ampEnable(1);
    Sound::setVolume(255);
    Sound::playMusicStream("/tone.snd", 0);  // it plays once its first buffers are read
    const uint64_t start = VirtualTime::nowUs();
    first = size_t(start * 11025 / 1000000);
    framesUntil(start + 100000);  // 1102 samples at full volume
    Sound::setVolume(0);
    framesUntil(start + 200000);
    Sound::setVolume(300);
    EXPECT_EQ(Sound::getVolume(), 255);
  }  // the harness ends the run: the WAV header is completed
  std::ifstream f(dir.file("out.wav"), std::ios::binary);
  const std::vector<uint8_t> wav(std::istreambuf_iterator<char>(f), {});
  ASSERT_GT(wav.size(), 44u + 2205u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(LittleEndian::read16(&wav[24]), 11025);  // sample rate
  EXPECT_EQ(wav[34], 8);                             // bits per sample
  const uint32_t dataSize = LittleEndian::read32(&wav[40]);
  EXPECT_EQ(dataSize, wav.size() - 44);
  EXPECT_EQ(wav[44 + first - 1], 128);  // silence before the stream
  EXPECT_EQ(wav[44 + first], 0);        // the ramp, unchanged at full volume
  EXPECT_EQ(wav[44 + first + 200], 200);
  EXPECT_EQ(wav[44 + first + 1500], 128);  // volume 0: silence
}

}  // namespace
