// The clock, the battery ADC and the music stream.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestDevice.h"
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
    EXPECT_EQ(static_cast<unsigned>(v * 100) % 100, static_cast<unsigned>(std::lround(volts * 100)) % 100);
  }
  DeviceConfig c;
  c.referenceZero = true;
  SimHarness sim(c);
  analogin_t reference;
  analogin_init(&reference, P0_22);
  EXPECT_EQ(analogin_read_u16(&reference), 0);
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.streamRoot = dir.file("");
    config.audioOutPath = dir.file("out.wav");
    // One second and a half of a ramp 0..255.
    std::ofstream f(dir.file("tone.snd"), std::ios::binary);
    for (int i = 0; i < 16537; ++i) f.put(static_cast<char>(i & 0xFF));
  }
  TempDir dir;
  DeviceConfig config;
};

TEST_F(SoundTest, TheStreamPlaysWithVirtualTimeLoopsAndPauses) {
  SimHarness sim(config);
  ASSERT_TRUE(sim.ok()) << sim.error();
  EXPECT_EQ(Sound::playMusicStream("/missing.snd", 0), 0);
  ASSERT_EQ(Sound::playMusicStream("/tone.snd", 0), 1);
  streamcounter = 0;
  VirtualTime::advanceUs(1000000);
  Core::update();  // a frame update feeds the stream (this one starts a frame: no push)
  EXPECT_NEAR(streamcounter, 11025, 1);
  EXPECT_EQ(Sound::getMusicStreamElapsedSec(), 1u);
  // Past the end of the file (16537 samples) it starts again, and so does the count.
  VirtualTime::advanceUs(1000000);
  HostDevice::serviceSound();
  EXPECT_NEAR(streamcounter, 22050 - 16537, 2);
  Sound::pauseMusicStream();
  const uint32_t paused = streamcounter;
  VirtualTime::advanceUs(500000);
  HostDevice::serviceSound();
  EXPECT_EQ(streamcounter, paused);
  Sound::playMusicStream();
  VirtualTime::advanceUs(100000);
  HostDevice::serviceSound();
  EXPECT_GT(streamcounter, paused);
  // Disabling the timer-0 interrupt stops the sound output.
  DeviceMemory::write32(DeviceMemory::NVIC_ICER0, 1u << 18);
  const uint32_t stopped = streamcounter;
  VirtualTime::advanceUs(100000);
  HostDevice::serviceSound();
  EXPECT_EQ(streamcounter, stopped);
}

TEST_F(SoundTest, TheRecordingHoldsWhatTheSpeakerPlayedAtTheVolume) {
  {
    SimHarness sim(config);
    Sound::ampEnable(1);
    Sound::setVolume(255);
    Sound::playMusicStream("tone.snd", 0);
    VirtualTime::advanceUs(100000);  // 1102 samples at full volume
    Core::update();
    Sound::setVolume(0);
    VirtualTime::advanceUs(100000);
    Core::update();
    Sound::setVolume(300);
    EXPECT_EQ(Sound::getVolume(), 255);
  }  // the harness ends the run: the WAV header is completed
  std::ifstream f(dir.file("out.wav"), std::ios::binary);
  const std::vector<uint8_t> wav(std::istreambuf_iterator<char>(f), {});
  ASSERT_GT(wav.size(), 44u + 2205u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(wav[24] | wav[25] << 8, 11025);  // sample rate
  EXPECT_EQ(wav[34], 8);                     // bits per sample
  const uint32_t dataSize = wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<uint32_t>(wav[43]) << 24;
  EXPECT_EQ(dataSize, wav.size() - 44);
  EXPECT_EQ(wav[44 + 0], 0);    // the ramp, unchanged at full volume
  EXPECT_EQ(wav[44 + 200], 200);
  EXPECT_EQ(wav[44 + 1500], 128);  // volume 0: silence
}

}  // namespace
