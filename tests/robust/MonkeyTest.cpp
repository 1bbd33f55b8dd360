// The monkey: seeded random keys over every screen for thousands of frames of virtual time, on
// a copy of the sample card, EEPROM and flash (and, below, on damaged cards). Every few hundred
// frames it goes back to the main menu and opens the next entry, so every screen gets its share; a
// jump to the loader ends a boot, and the next boot goes on with the same files, as the device
// would. Afterwards fsck.fat finds nothing to mend, the EEPROM map is no worse than before (a boot
// in which the hex editor was open may write any bytes it was told to, so it is not held to that),
// the flash below the loader's area is unchanged, and the device never stood still (no key sampled,
// nothing pushed to the LCD) longer than a bound of virtual time, and the program never held more
// on the heap than its budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Quernfold.h"
#include "browser/LoaderInstall.h"
#include "platform/Buttons.h"
#include "platform/Eeprom.h"
#include "platform/host/HeapMeter.h"
#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "platform/host/KeySource.h"
#include "platform/host/SimStop.h"
#include "platform/host/VirtualTime.h"
#include "platform/host/fat/CardSlot.h"
#include "platform/kit/HeapBudget.h"
#include "sim/core/SimHarness.h"
#include "tests/app/AppRun.h"
#include "tests/fuzz/StoreCheck.h"
#include "tests/robust/Boot.h"
#include "tests/support/DamagedCard.h"
#include "ui/Palette.h"

namespace {

using namespace robust;
using Pokitto::BTN_A;
using Pokitto::BTN_B;

// The longest the device may stand still: the erase of the loader's 32 KB sector (0.8 s)
// and a few sectors more.
constexpr uint64_t kStillBoundUs = 2000000;
constexpr uint32_t kSegmentFrames = 400;

// The main-menu item highlighted on the screen, or -1 when the main menu is not shown.
int mainMenuItem() {
  probe::Shot shot;
  shot.px.assign(HostDevice::screenBuffer(),
                 HostDevice::screenBuffer() + HostDevice::kWidth * HostDevice::kHeight);
  return app::highlighted(shot);
}

// Random keys, steered back to the main menu at the start of each segment.
class Monkey : public KeySource {
 public:
  // Each segment opens the next main-menu entry after the seed's own first; with `items`, the
  // next of those entries in turn, the first segment already the first of them.
  Monkey(uint32_t seed, uint32_t segment, std::vector<int> items = {})
      : segment_(items.empty() ? segment : kNoSegment),
        rng_(seed),
        seedShift_(seed % Quernfold::kItemCount),
        items_(std::move(items)) {}

  uint8_t nextFrame() override {
    alive();
    ++frames_;
    if (frames_ / kSegmentFrames != checkedSegment_) checkMap();
    if (looksLikeHexEditor()) hexEditorSeen = hexInSegment_ = true;
    while (queue_.empty()) plan();
    const uint8_t mask = queue_.front();
    queue_.erase(queue_.begin());
    return mask;
  }
  // Something the user can see happened: a key sample or a push to the LCD.
  void alive() {
    const uint64_t now = VirtualTime::nowUs();
    if (now - last_ > longestStillUs) longestStillUs = now - last_;
    last_ = now;
  }
  static void pushed(void* self) { static_cast<Monkey*>(self)->alive(); }
  // The EEPROM map is no worse than at the start of the segment, unless the hex editor was
  // open in it; a new segment starts.
  void checkMap() {
    const uint8_t* e = HostDevice::eepromState().data();
    const storemap::Bytes now(e, e + kEepromSize);
    if (!snapshot_.empty() && !hexInSegment_) {
      ++segmentsChecked;
      const std::string w = storemap::worse(snapshot_, now);
      if (!w.empty() && mapFault.empty()) mapFault = w + ", frame " + std::to_string(frames_);
    }
    snapshot_ = now;
    hexInSegment_ = false;
    checkedSegment_ = uint32_t(frames_ / kSegmentFrames);
  }

  uint64_t frames_ = 0;
  uint64_t longestStillUs = 0;
  bool hexEditorSeen = false;
  unsigned segmentsChecked = 0;
  std::string mapFault;
  uint32_t segment_;
  unsigned screensEntered = 0;

 private:
  void press(uint8_t key, uint32_t held = 1) {
    for (uint32_t i = 0; i < held; ++i) queue_.push_back(uint8_t(1u << key));
    queue_.push_back(0);
  }
  // The hex editor's address column: "000..." in white at its left edge.
  static bool looksLikeHexEditor() {
    return HostDevice::checkText(1, 13, "000", Palette::kTextOnDark, font5x7).empty() &&
           HostDevice::screenBuffer()[20 * HostDevice::kWidth + 37] == Palette::kDim;
  }
  void plan() {
    const uint32_t segment = uint32_t(frames_ / kSegmentFrames);
    if (segment != segment_) {
      // Home: B until the main menu shows, then to the segment's entry, and A.
      const int item = mainMenuItem();
      if (item < 0 && homing_ < 40) {
        ++homing_;
        press(BTN_B);
        return;
      }
      const int target = items_.empty() ? int((segment + seedShift_) % Quernfold::kItemCount)
                                        : items_[segment % items_.size()];
      if (item >= 0 && item != target && homing_ < 80) {
        ++homing_;
        press(uint8_t(std::uniform_int_distribution<int>(0, 3)(rng_)));
        return;
      }
      if (item >= 0) {
        press(BTN_A);
        ++screensEntered;
      }
      segment_ = segment;
      homing_ = 0;
      return;
    }
    const int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
    // LEFT, UP, RIGHT, DOWN, A, B, C by weight: B seldom, so screens stay open a while.
    static const int kWeights[] = {2, 3, 2, 3, 4, 1, 2};
    std::discrete_distribution<int> key(std::begin(kWeights), std::end(kWeights));
    if (roll < 60) {
      press(uint8_t(key(rng_)));
    } else if (roll < 75) {
      press(uint8_t(key(rng_)), uint32_t(std::uniform_int_distribution<int>(2, 30)(rng_)));
    } else {
      const int n = std::uniform_int_distribution<int>(1, 8)(rng_);
      for (int i = 0; i < n; ++i) queue_.push_back(0);
    }
  }

  static constexpr uint32_t kNoSegment = ~0u;

  storemap::Bytes snapshot_;
  bool hexInSegment_ = false;
  uint32_t checkedSegment_ = 0;
  std::mt19937 rng_;
  std::vector<uint8_t> queue_;
  uint64_t last_ = 0;
  uint32_t homing_ = 0;
  uint32_t seedShift_;
  std::vector<int> items_;
};

// One boot: the monkey's keys until `frames` are used up or the program hands over.
struct Boot {
  uint64_t frames = 0, longestStillUs = 0, writes = 0, peakHeap = 0, virtualUs = 0;
  bool hexEditorSeen = false, handedOver = false;
  unsigned screens = 0, segmentsChecked = 0;
  std::string stop, mapFault;
};

Boot boot(const Device& d, uint32_t seed, uint64_t frames, const std::vector<int>& items = {}) {
  Boot b;
  const Child c = inChild([&](std::FILE* report) {
    SimHarness sim(configOf(d));
    std::string error;
    if (!HostCard::insertImage(d.card, &error)) return 1;
    Monkey monkey(seed, 0, items);
    HostDevice::setKeySource(&monkey);
    HostDevice::setLcdHook(&Monkey::pushed, &monkey);
    HostDevice::setFrameLimit(HostDevice::framesConsumed() + frames);
    std::string stop = "returned";
    bool handedOver = false;
    HeapMeter::restartPeak();
    const uint64_t startUs = VirtualTime::nowUs();
    try {
      const HeapMeter::Counting counting;  // as SimHarness::run counts the program's heap
      quernfold_entry();
    } catch (const SimStop& s) {
      stop = s.message;
      handedOver = s.reason == SimStop::StartApplication;
    }
    monkey.checkMap();
    HostDevice::setLcdHook(nullptr, nullptr);
    HostDevice::setKeySource(nullptr);
    const uint64_t writes =
        CardSlot::instance().device().writesDone() + HostDevice::persistentWrites();
    // The user takes the card out: files still open get their entries written.
    HostCard::remove();
    std::fprintf(report, "%llu %llu %llu %llu %llu %d %d %u %u %s\n",
                 (unsigned long long)(VirtualTime::nowUs() - startUs),
                 (unsigned long long)monkey.frames_, (unsigned long long)writes,
                 (unsigned long long)HeapMeter::peakBytes(),
                 (unsigned long long)monkey.longestStillUs, monkey.hexEditorSeen ? 1 : 0,
                 handedOver ? 1 : 0, monkey.screensEntered, monkey.segmentsChecked, stop.c_str());
    if (!monkey.mapFault.empty()) std::fprintf(report, "map: %s\n", monkey.mapFault.c_str());
    return 0;
  });
  EXPECT_EQ(c.code, 0) << c.report;
  unsigned long long f = 0, s = 0;
  int hex = 0, over = 0;
  char why[256] = {};
  unsigned long long w = 0, heap = 0, us = 0;
  if (std::sscanf(c.report.c_str(), "%llu %llu %llu %llu %llu %d %d %u %u %255[^\n]", &us, &f, &w,
                  &heap, &s, &hex, &over, &b.screens, &b.segmentsChecked, why) >= 9) {
    b.virtualUs = us;
    b.writes = w;
    b.peakHeap = heap;
    b.frames = f;
    b.longestStillUs = s;
    b.hexEditorSeen = hex;
    b.handedOver = over;
    b.stop = why;
  }
  const size_t map = c.report.find("map: ");
  if (map != std::string::npos) b.mapFault = c.report.substr(map + 5);
  return b;
}

class MonkeyRun : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MonkeyRun, RandomKeysLeaveTheCardTheEepromMapAndTheProgramIntact) {
  const uint32_t seed = GetParam();
  const Device d = sampleCopy("monkey");
  const Bytes flashBefore = support::readHostFile(d.flash);
  const uint64_t budget = 15000;
  uint64_t done = 0, longest = 0, peakHeap = 0;
  unsigned boots = 0, screens = 0;
  uint64_t writes = 0;
  bool hexEditorSeen = false;
  unsigned segments = 0;
  while (done < budget && boots < 20) {
    const Boot b = boot(d, seed * 1000 + boots, budget - done);
    ++boots;
    ASSERT_GT(b.frames, 0u) << "boot " << boots << " stopped: " << b.stop;
    done += b.frames;
    writes += b.writes;
    screens += b.screens;
    longest = std::max(longest, b.longestStillUs);
    peakHeap = std::max(peakHeap, b.peakHeap);
    EXPECT_LE(b.peakHeap, HeapBudget::kBytes)
        << "the heap at its peak in boot " << boots << " (seed " << seed << ")";
    EXPECT_TRUE(b.handedOver || b.stop == "frame limit reached" ||
                b.stop.find("frame") != std::string::npos)
        << "boot " << boots << " ended by: " << b.stop;
    int rc = 0;
    const std::string verdict = fsck(d.card, &rc);
    ASSERT_EQ(rc, 0) << "after boot " << boots << " (seed " << seed << "):\n" << verdict;
    EXPECT_EQ(b.mapFault, "") << "the EEPROM map, boot " << boots << " (seed " << seed << ")";
    segments += b.segmentsChecked;
    hexEditorSeen = hexEditorSeen || b.hexEditorSeen;
    const Bytes flash = support::readHostFile(d.flash);
    ASSERT_EQ(flash.size(), flashBefore.size());
    EXPECT_TRUE(
        std::equal(flash.begin(), flash.begin() + LoaderInstall::kAreaStart, flashBefore.begin()))
        << "flash below the loader's area changed in boot " << boots;
  }
  EXPECT_GE(done, budget);
  // The sample's EEPROM keeps the map's invariants, and so does everything but the hex editor.
  if (!hexEditorSeen) {
    EXPECT_EQ(storemap::broken(support::readHostFile(d.eeprom)), "");
  }
  EXPECT_LE(longest, kStillBoundUs);
  EXPECT_EQ(robust::bootsAndLists(d), "");
  EXPECT_GT(segments, 0u) << "the EEPROM map was never checked";
  std::printf(
      "seed %u: %llu frames in %u boots, %u screens entered, %llu sector, EEPROM and flash writes, "
      "longest still %.3f s, EEPROM map checked over %u segments of %u frames%s, heap at its peak "
      "%llu bytes\n",
      seed, (unsigned long long)done, boots, screens, (unsigned long long)writes,
      double(longest) / 1e6, segments, kSegmentFrames,
      hexEditorSeen ? " (the others had the hex editor open)" : "", (unsigned long long)peakHeap);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyRun, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// The sample card damaged three ways: cut short (the volume runs past the card's end, and
// so do some of its files), two FAT sectors (in both copies) overwritten with a pattern
// (chains broken, looped or run out of the volume), and the root folder's first sector's
// second half overwritten with one. The monkey runs on each: every boot ends by the frame
// limit or the loader's jump, never by a fault, within the heap's budget, never standing
// still longer than the bound, with the EEPROM map no worse and the flash below the loader
// as they were. fsck.fat is no judge here: the damage was there before.
struct Damage {
  const char* name;
  void (*apply)(const std::string& image);
};

void overwrite(const std::string& image, uint64_t at, size_t n) {
  std::fstream f(image, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(std::streamoff(at));
  for (size_t i = 0; i < n; ++i) f.put(char(i * 37 + 11));
}

// The sample card: FAT32, 32 reserved sectors, two FATs of 1009 sectors, the root at the
// first data sector (2050).
const Damage kDamages[] = {
    {"cut short", [](const std::string& img) { std::filesystem::resize_file(img, 2u << 20); }},
    {"FAT sectors overwritten",
     [](const std::string& img) {
       for (uint64_t fat : {32u, 32u + 1009u}) overwrite(img, (fat + 1) * 512, 1024);
     }},
    {"root folder overwritten",
     [](const std::string& img) { overwrite(img, 2050 * 512 + 256, 256); }},
};

class DamagedCardMonkey : public ::testing::TestWithParam<int> {};

TEST_P(DamagedCardMonkey, RandomKeysNeitherFaultNorOverrunTheHeap) {
  const Damage& damage = kDamages[GetParam()];
  const Device d = sampleCopy("damaged");
  damage.apply(d.card);
  const Bytes flashBefore = support::readHostFile(d.flash);
  const uint64_t budget = 5000;
  uint64_t done = 0, peakHeap = 0, longest = 0;
  unsigned boots = 0, screens = 0;
  while (done < budget && boots < 10) {
    const Boot b = boot(d, 500 + boots, budget - done);
    ++boots;
    ASSERT_GT(b.frames, 0u) << damage.name << ", boot " << boots << " stopped: " << b.stop;
    done += b.frames;
    screens += b.screens;
    peakHeap = std::max(peakHeap, b.peakHeap);
    longest = std::max(longest, b.longestStillUs);
    EXPECT_TRUE(b.handedOver || b.stop.find("frame") != std::string::npos)
        << damage.name << ", boot " << boots << " ended by: " << b.stop;
    EXPECT_EQ(b.mapFault, "") << damage.name << ", boot " << boots;
  }
  EXPECT_LE(peakHeap, HeapBudget::kBytes) << damage.name;
  EXPECT_LE(longest, kStillBoundUs) << damage.name;
  const Bytes flash = support::readHostFile(d.flash);
  EXPECT_TRUE(
      std::equal(flash.begin(), flash.begin() + LoaderInstall::kAreaStart, flashBefore.begin()))
      << damage.name;
  std::printf("%s: %llu frames in %u boots, %u screens entered, heap at its peak %llu bytes\n",
              damage.name, (unsigned long long)done, boots, screens, (unsigned long long)peakHeap);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedCardMonkey, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = kDamages[info.param].name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The card tests' own damaged cards (tests/support/DamagedCard.h), each damage on each FAT type:
// volumes the card layer refuses, and volumes that mount with broken chains and entries (loops,
// chains past the volume or into free clusters, entries at clusters 0 and 1, a folder its own
// child, garbled long names, files cross-linked), the sample's EEPROM and flash with each. On
// each card the monkey spends a segment in the browser and one in the EEPROM screen (which
// backs up to the card): every boot ends by the frame limit or the loader's jump, within the
// heap's budget, never standing still longer than the bound, with the EEPROM map no worse and
// the flash below the loader as it was. On a volume that mounts, two seeds, the first booting
// twice in a row on the same files with the same keys: as for the twelve boots on the sample
// card, the second boot's heap peak and device time a frame do not grow, here within a tenth,
// since the second boot also shows what the first wrote (a backup, a folder the keys named),
// whose names may take a block more. A refused volume is one boot of one seed: nothing can be
// written to it, so a second boot would see the same.
struct SmallCardCase {
  int fat;
  bool mounts;  // the damages of a volume that still mounts, else those it is refused for
};
void PrintTo(const SmallCardCase& c, std::ostream* out) {
  *out << "FAT" << c.fat << (c.mounts ? ", mounting" : ", refused");
}

// A device of its own in the test's scratch folder with the EEPROM and flash of `from`, its
// card left for the caller to write.
Device beside(const Device& from, const std::string& name) {
  const std::string dir = support::testDir() + "/" + name;
  std::filesystem::create_directories(dir);
  const Device to{dir + "/card.img", dir + "/eeprom.bin", dir + "/flash.bin"};
  for (const auto& [source, target] : {std::pair{from.eeprom, to.eeprom}, {from.flash, to.flash}})
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
  return to;
}

class DamagedSmallCardMonkey : public ::testing::TestWithParam<SmallCardCase> {};

TEST_P(DamagedSmallCardMonkey, RandomKeysNeitherFaultNorGrowOnEachDamage) {
  const SmallCardCase& c = GetParam();
  // Of the seeds 600 to 639, the two whose runs tell the most of these damages apart by the
  // heap and the time they take.
  const std::vector<uint32_t> seeds =
      c.mounts ? std::vector<uint32_t>{622, 603} : std::vector<uint32_t>{700};
  const uint64_t frames = 800;
  const std::vector<int> items = {Quernfold::SD_CARD, Quernfold::EEPROM};
  const Bytes good = support::DamagedCard::card(c.fat);
  const auto damages =
      c.mounts ? support::DamagedCard::mounting() : support::DamagedCard::refusing(c.fat);
  const Device pristine = sampleCopy("pristine");
  const Bytes flashBefore = support::readHostFile(pristine.flash);
  std::string table;
  for (const support::DamagedCard::Damage& damage : damages) {
    for (const uint32_t seed : seeds) {
      const std::string what = std::string(damage.what) + ", seed " + std::to_string(seed);
      SCOPED_TRACE(what);
      const Device d = beside(pristine, "damaged");
      Bytes card = good;
      damage.apply(card, c.fat);
      support::writeHostFile(d.card, card);
      std::vector<Boot> boots(c.mounts && seed == seeds.front() ? 2 : 1);
      std::string figures;
      for (Boot& b : boots) {
        b = boot(d, seed, frames, items);
        ASSERT_GT(b.frames, 0u) << "stopped: " << b.stop;
        EXPECT_TRUE(b.handedOver || b.stop.find("frame") != std::string::npos)
            << "ended by: " << b.stop;
        EXPECT_EQ(b.mapFault, "");
        EXPECT_LE(b.peakHeap, HeapBudget::kBytes);
        EXPECT_LE(b.longestStillUs, kStillBoundUs);
        figures += (figures.empty() ? "" : ", then ") + std::to_string(b.peakHeap) + " B, " +
                   std::to_string(b.virtualUs / b.frames) + " us a frame";
      }
      if (boots.size() == 2) {
        EXPECT_LE(double(boots[1].peakHeap), double(boots[0].peakHeap) * 1.1) << figures;
        EXPECT_LE(double(boots[1].virtualUs) / double(boots[1].frames),
                  double(boots[0].virtualUs) / double(boots[0].frames) * 1.1)
            << figures;
      }
      const Bytes flash = support::readHostFile(d.flash);
      EXPECT_TRUE(
          std::equal(flash.begin(), flash.begin() + LoaderInstall::kAreaStart, flashBefore.begin()))
          << "flash below the loader's area changed";
      table += "  " + what + ": " + figures + "\n";
    }
  }
  std::printf("FAT%d, %s; heap peak and device time a frame:\n%s", c.fat,
              c.mounts ? "volumes that mount" : "refused volumes", table.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cards, DamagedSmallCardMonkey,
                         ::testing::Values(SmallCardCase{12, true}, SmallCardCase{16, true},
                                           SmallCardCase{32, true}, SmallCardCase{12, false},
                                           SmallCardCase{16, false}, SmallCardCase{32, false}),
                         [](const ::testing::TestParamInfo<SmallCardCase>& info) {
                           return "FAT" + std::to_string(info.param.fat) +
                                  (info.param.mounts ? "_mounting" : "_refused");
                         });

// Twelve boots in a row on the same files, each with the same keys: what the program holds on
// the heap at its peak, and the device time a frame takes, do not grow from boot to boot (the
// card gains what the keys make, but nothing the program keeps may pile up with it).
TEST(MonkeyBoots, TwelveBootsInARowDoNotGrow) {
  const Device d = sampleCopy("boots");
  constexpr unsigned kBoots = 12;
  constexpr uint64_t kFrames = 6000;
  std::vector<uint64_t> heap;
  std::vector<double> usPerFrame;
  std::string table;
  for (unsigned i = 0; i < kBoots; ++i) {
    // A boot that hands over to the loader ends early and is measured as far as it went.
    const Boot b = boot(d, 77, kFrames);
    ASSERT_GT(b.frames, 0u) << "boot " << i + 1 << " stopped: " << b.stop;
    heap.push_back(b.peakHeap);
    usPerFrame.push_back(double(b.virtualUs) / double(b.frames));
    table += " " + std::to_string(b.peakHeap) + " B/" + std::to_string(int(usPerFrame.back())) +
             " us/" + std::to_string(b.screens) + " screens";
  }
  const auto firstHeap = *std::max_element(heap.begin(), heap.begin() + 4);
  const auto lastHeap = *std::max_element(heap.end() - 4, heap.end());
  double first = 0, last = 0;
  for (unsigned i = 0; i < 4; ++i) {
    first += usPerFrame[i] / 4;
    last += usPerFrame[kBoots - 4 + i] / 4;
  }
  EXPECT_LE(lastHeap, firstHeap) << "heap peak and time per frame, boot by boot:" << table;
  EXPECT_LE(last, first * 1.1) << "heap peak and time per frame, boot by boot:" << table;
  std::printf("twelve boots, heap peak and device time per frame:%s\n", table.c_str());
}

}  // namespace
