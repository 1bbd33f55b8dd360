// A sample tune played by the simulated speaker from the sample card reaches a front end's
// sound tap sample for sample, as it plays, at 11025 samples a second of device time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "platform/host/VirtualTime.h"
#include "sim/core/SimHarness.h"
#include "tests/support/HostFiles.h"

namespace fs = std::filesystem;

namespace {

void collect(const uint8_t* samples, size_t count, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), samples, samples + count);
}

}  // namespace

TEST(SoundTap, PlaysTheSampleTuneAsItIsPlayed) {
  const std::string image = support::tempPath("card.img");
  fs::copy_file(std::string(SAMPLECARD_DIR) + "/card.img", image,
                fs::copy_options::overwrite_existing);
  const std::vector<uint8_t> tune =
      support::readHostFile(std::string(SAMPLECARD_DIR) + "/files/Music/Ten seconds.raw");
  ASSERT_EQ(tune.size(), 110250u);

  SimHarness sim;
  std::string error;
  ASSERT_TRUE(HostCard::insertImage(image, &error)) << error;
  sdFs = new SDFileSystem(P0_9, P0_8, P0_6, P0_7, "sd", NC, SDFileSystem::SWITCH_NONE, 25000000);
  ASSERT_NE(sdFs->card_type(), SDFileSystem::CARD_UNKNOWN);
  std::vector<uint8_t> heard;
  HostDevice::setSoundTap(&collect, &heard);
  sim.script("wait 100\n");
  uint64_t startUs = 0, endUs = 0;
  sim.run([&] {
    using namespace Pokitto;
    Core::begin();
    Sound::ampEnable(1);
    Sound::setVolume(255);
    ASSERT_EQ(Sound::playMusicStream("/Music/Ten seconds.raw", 0), 1);
    startUs = VirtualTime::nowUs();  // it plays once its first buffers are read
    for (int frames = 0; frames < 50;)
      if (Core::update()) ++frames;
    endUs = VirtualTime::nowUs();
    Sound::pauseMusicStream();
  });
  HostDevice::setSoundTap(nullptr, nullptr);
  HostCard::remove();
  fs::remove(image);

  // From device time 0 the tap hears every sample: silence until the stream starts, then the
  // tune byte for byte.
  const size_t first = size_t(startUs * 11025 / 1000000);
  for (size_t i = 0; i < first; ++i) ASSERT_EQ(heard[i], 128) << i;
  const size_t played = size_t((endUs - startUs) * 11025 / 1000000);
  ASSERT_GT(played, 11025u / 2);
  ASSERT_GE(heard.size(), first + played - 1);
  size_t wrong = 0;
  for (size_t i = 0; i + 1 < played; ++i)
    if (heard[first + i] != tune[i]) ++wrong;
  EXPECT_EQ(wrong, 0u);
}
