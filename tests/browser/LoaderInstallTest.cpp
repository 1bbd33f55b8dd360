// Installing a loader image from the card: the dialogs in their order, the progress shown for
// each page, and the flash state file's bytes afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "BrowserRun.h"
#include "browser/LoaderInstall.h"
#include "platform/Flash.h"
#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "platform/host/fat/CardSlot.h"

using namespace Pokitto;
using support::tempPath;

namespace {

constexpr uint32_t kFlashSize = 0x40000;

// A loader image: numbered bytes, then its trailer (version, flash start).
Bytes loader(size_t size, uint32_t start, uint32_t version = 3) {
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(i * 31 + 7 + i / 256);
  auto put = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4 && at + k < size; k++) b[at + k] = uint8_t(v >> (8 * k));
  };
  if (size >= 8) {
    put(size - 8, version);
    put(size - 4, start);
  }
  return b;
}

// What the flash held before: no byte erased, so every write and erase shows.
Bytes oldFlash() {
  Bytes f(kFlashSize);
  for (size_t i = 0; i < kFlashSize; i++) f[i] = uint8_t((i * 7) ^ (i >> 9)) & 0x7F;
  return f;
}

// The dialogs pushed to the LCD, by the colour of their frame: L the waiting notice, P the
// progress bar (with the width of its filled part), I the success box, E an error.
struct Pushes {
  std::vector<char> kinds;
  std::vector<int> widths;
  Bytes flashAtNotice;          // the loader's area when the notice was first shown
  int failReadsAtProgress = 0;  // after this progress push the card stops answering
};

void record(void* user) {
  Pushes& p = *static_cast<Pushes*>(user);
  const uint8_t* fb = HostDevice::screenBuffer();
  char kind = 0;
  switch (fb[88 * 220 + 10]) {
    case 5:
      kind = 'L';
      break;
    case 10:
      kind = 'P';
      break;
    case 14:
      kind = 'I';
      break;
    case 11:
      kind = 'E';
      break;
    default:
      return;
  }
  if (kind == 'P') {
    int w = 0;
    while (w < 190 && fb[102 * 220 + 15 + w] == 15) w++;
    p.widths.push_back(w);
    if (int(p.widths.size()) == p.failReadsAtProgress)
      CardSlot::instance().device().failReadAfter(1);
  } else if (!p.kinds.empty() && p.kinds.back() == kind) {
    return;  // a dialog waiting for its key, frame after frame
  }
  if (kind == 'L' && p.flashAtNotice.empty()) {
    const uint8_t* f = HostDevice::flashState().data();
    p.flashAtNotice.assign(f + 0x38000, f + kFlashSize);
  }
  p.kinds.push_back(kind);
}

class LoaderInstallRun : public BrowserRun {
 protected:
  // The card holds the file; the flash state file the old contents.
  void startWith(const Bytes& file, const std::string& name = "/loader.der") {
    flashPath = tempPath("flash.bin");
    writeHostFile(flashPath, oldFlash());
    DeviceConfig config;
    config.flashPath = flashPath;
    start(CardImage(testDir()).file(name, file).build(), config);
    HostDevice::setLcdHook(record, &pushes);
  }
  void TearDown() override { HostDevice::setLcdHook(nullptr, nullptr); }
  // A on the file, A to install, and the result captured; the pushes recorded from A on.
  void install() {
    run("wait 1\n");
    pushes.kinds.clear();
    pushes.flashAtNotice.clear();
    run("press A\nwait 1\npress A\nwait 1\n" + fb("result") + "press A\nwait 1\n" + fb("after"));
  }
  Bytes flash() { return readHostFile(flashPath); }
  std::string kinds() const { return std::string(pushes.kinds.begin(), pushes.kinds.end()); }

  std::string flashPath;
  Pushes pushes;
};

// The progress bar's fill for a percentage, as drawn.
int barWidth(uint32_t percent) {
  const uint32_t p = percent > 100 ? 100 : percent;
  return 190 * p > 399 ? int(190 * p / 100) : 0;
}

TEST_F(LoaderInstallRun, FiveThousandBytesAt0x39000) {
  const Bytes file = loader(5000, 0x39000);
  startWith(file);
  install();
  // The notice, then a bar for each page after the first: 5, 10, ..., 97, then 102 drawn as
  // 100, then the success box.
  EXPECT_EQ(kinds(), 'L' + std::string(20, 'P') + "I");
  std::vector<int> expected;
  for (uint32_t off = 256; off <= 5120; off += 256) expected.push_back(barWidth(off * 100 / 5000));
  EXPECT_EQ(pushes.widths, expected);
  EXPECT_EQ(expected.front(), barWidth(5));
  EXPECT_EQ(expected.back(), 190);
  const Shot result = fbOf("result");
  EXPECT_TRUE(probe::textAt(result, "Loader", 110 - 3 * 6, 45, 14));
  EXPECT_TRUE(probe::textAt(result, "Loader installed successfully", 16, 70, 14));
  // The notice stood before anything was erased.
  const Bytes old = oldFlash();
  EXPECT_TRUE(pushes.flashAtNotice == Bytes(old.begin() + 0x38000, old.end()));
  // Flash: the program untouched; the area erased, the image at 0x39000, the rest of its last
  // page erased.
  const Bytes f = flash();
  ASSERT_EQ(f.size(), kFlashSize);
  EXPECT_TRUE(std::equal(old.begin(), old.begin() + 0x38000, f.begin()));
  for (uint32_t a = 0x38000; a < 0x39000; a++) ASSERT_EQ(f[a], 0xFF) << std::hex << a;
  EXPECT_TRUE(std::equal(file.begin(), file.end(), f.begin() + 0x39000));
  for (uint32_t a = 0x39000 + 5000; a < kFlashSize; a++) ASSERT_EQ(f[a], 0xFF) << std::hex << a;
  // The listing comes back.
  EXPECT_TRUE(probe::textAt(fbOf("after"), "loader.der", 35, 27, 3));
}

TEST_F(LoaderInstallRun, LargestLoaderTakesOnePageWriteAPageAndReadsTheFileOnce) {
  // From the erasing page to the end of flash: 28 KB, 112 pages.
  const Bytes file = loader(0x7000, 0x39000);
  startWith(file);
  run("wait 1\npress A\nwait 1\n");
  pushes.kinds.clear();
  BlockDevice& card = CardSlot::instance().device();
  card.resetCounters();
  run("press A\nwait 1\n" + fb("result") + "press A\nwait 1\n");
  const uint64_t reads = card.readsDone();
  // A bar after each page write: 112.
  EXPECT_EQ(kinds(), 'L' + std::string(112, 'P') + "I");
  const Bytes f = flash();
  EXPECT_TRUE(std::equal(file.begin(), file.end(), f.begin() + 0x39000));
  // 56 sectors of file data, each read once, and the trailer's sector once more before the
  // first page.
  EXPECT_LE(reads, 56u + 2);
  std::ofstream report("cost-figures.txt", std::ios::app);
  report << "install a 28 KB loader at 0x39000: 112 page writes, " << reads
         << " card sectors read for 56 sectors of file\n";
  std::printf(
      "install a 28 KB loader at 0x39000: 112 page writes, %u card sectors read for 56 sectors of "
      "file\n",
      unsigned(reads));
}

TEST_F(LoaderInstallRun, StartInsideTheAreaErasesItFirst) {
  const Bytes file = loader(4096, 0x3C000);
  startWith(file);
  install();
  EXPECT_EQ(kinds(), "L" + std::string(16, 'P') + "I");
  const Bytes f = flash();
  const Bytes old = oldFlash();
  EXPECT_TRUE(std::equal(old.begin(), old.begin() + 0x38000, f.begin()));
  for (uint32_t a = 0x38000; a < 0x3C000; a++) ASSERT_EQ(f[a], 0xFF) << std::hex << a;
  EXPECT_TRUE(std::equal(file.begin(), file.end(), f.begin() + 0x3C000));
  for (uint32_t a = 0x3D000; a < kFlashSize; a++) ASSERT_EQ(f[a], 0xFF) << std::hex << a;
}

TEST_F(LoaderInstallRun, ImageEndingAtTheEndOfFlashFitsWithItsTrailer) {
  const Bytes file = loader(4096, 0x3F000);
  startWith(file);
  install();
  EXPECT_EQ(kinds(), "L" + std::string(16, 'P') + "I");
  const Bytes f = flash();
  EXPECT_TRUE(std::equal(file.begin(), file.end(), f.begin() + 0x3F000));
  for (uint32_t a = 0x38000; a < 0x3F000; a++) ASSERT_EQ(f[a], 0xFF) << std::hex << a;
}

TEST_F(LoaderInstallRun, DecliningWritesNothing) {
  startWith(loader(5000, 0x39000));
  run("wait 1\n");
  pushes.kinds.clear();
  run("press A\nwait 1\npress B\nwait 1\n" + fb("after"));
  EXPECT_TRUE(flash() == oldFlash());
  EXPECT_EQ(kinds(), "");
  EXPECT_TRUE(probe::textAt(fbOf("after"), "loader.der", 35, 27, 3));
}

TEST_F(LoaderInstallRun, CardGoneMidwayStopsWithTheReadError) {
  startWith(loader(5000, 0x39000));
  pushes.failReadsAtProgress = 3;
  install();
  const Shot result = fbOf("result");
  EXPECT_TRUE(probe::pixelIs(result, 10, 88, 11));
  EXPECT_TRUE(probe::textAt(result, "Reading Loader file", 16, 70, 11));
  // The pages read before the card went hold the image; the rest of the area is erased.
  const Bytes f = flash();
  const Bytes file = loader(5000, 0x39000);
  const uint32_t written = 256 * uint32_t(pushes.widths.size());
  EXPECT_GE(written, 3u * 256);
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + written, f.begin() + 0x39000));
  for (uint32_t a = 0x39000 + written; a < kFlashSize; a++) ASSERT_EQ(f[a], 0xFF) << std::hex << a;
  CardSlot::instance().device().failReadAfter(0);
}

// Images that would land outside the loader's area or run past the end of flash, or are too
// short to carry their trailer:
// refused before anything is erased; the flash file stays byte for byte.
struct Refusal {
  const char* what;
  size_t size;
  uint32_t start;
  const char* firstWords;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }
class LoaderRefusals : public LoaderInstallRun, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LoaderRefusals, NothingIsWritten) {
  const Refusal& r = GetParam();
  startWith(loader(r.size, r.start));
  install();
  EXPECT_TRUE(flash() == oldFlash());
  EXPECT_EQ(kinds(), "E");
  const Shot result = fbOf("result");
  EXPECT_TRUE(probe::textAt(result, "Error 0", 110 - 3 * 7, 45, 11));
  EXPECT_TRUE(probe::textAt(result, r.firstWords, 16, 70, 11, font5x7, 1, 0));
  EXPECT_TRUE(probe::textAt(fbOf("after"), "loader.der", 35, 27, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, LoaderRefusals,
    ::testing::Values(
        Refusal{"start 0 from a damaged trailer", 4096, 0, "Loader start 0x00000"},
        Refusal{"start inside the running program", 4096, 0x10000, "Loader start 0x10000"},
        Refusal{"start just below the area", 4096, 0x37F00, "Loader start 0x37F00"},
        Refusal{"start off a page boundary", 4096, 0x39080, "Loader start 0x39080"},
        Refusal{"start at the end of flash", 4096, 0x40000, "Loader start 0x40000"},
        Refusal{"start far past the flash", 4096, 0xFFFFFF00, "Loader start 0xFFFFFF00"},
        Refusal{"32 KB from 0x38000 runs over the erasing page", 0x8000, 0x38000,
                "Loader from 0x38000 runs over"},
        Refusal{"8 KB from 0x3F000 runs past the end of flash", 8192, 0x3F000,
                "Loader of 8192 bytes from 0x3F000 runs past"},
        Refusal{"one page past the end of flash", 0x1100, 0x3F000, "Loader of 4352 bytes"},
        Refusal{"empty file", 0, 0, "Loader file too short"},
        Refusal{"shorter than its trailer", 7, 0, "Loader file too short"}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(LoaderInstallRules, AcceptedStarts) {
  EXPECT_EQ(LoaderInstall::refusal(0x38000, 0x1000), "");
  EXPECT_EQ(LoaderInstall::refusal(0x38800, 0x800), "");
  EXPECT_EQ(LoaderInstall::refusal(0x39000, 0x7000), "");
  EXPECT_EQ(LoaderInstall::refusal(0x39000, 5000), "");
  EXPECT_NE(LoaderInstall::refusal(0x38000, 0x1001), "");
  EXPECT_NE(LoaderInstall::refusal(0x38F00, 0x8000), "");
  EXPECT_EQ(LoaderInstall::refusal(0x3FF00, 8), "");
  EXPECT_EQ(LoaderInstall::refusal(0x3FF00, 0x100), "");
  EXPECT_NE(LoaderInstall::refusal(0x3FF00, 0x101), "");
  EXPECT_NE(LoaderInstall::refusal(0x3FF00, 0x10000), "");
  EXPECT_NE(LoaderInstall::refusal(0x38000, 7), "");
  EXPECT_NE(LoaderInstall::refusal(0x3FFFF, 8), "");
}

}  // namespace
