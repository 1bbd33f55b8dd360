/*
 * Puts a simulated device into a known state, drives it with key scripts and collects what it
 * leaves on the screen, in the EEPROM and on the card. Card images are read back by mtools in a
 * host shell, apart from the program's own file code. All of ScreenRun's scripts pass through
 * go(). A shot travels through a temporary file, so the script line from fb() must have run before
 * shot() reads it. ProgressLog receives each pushed screen through the LCD hook, which its
 * destructor clears, so only one log should live at a time.
 */
#include "EepromFixture.h"

#include <cctype>
#include <sstream>

#include "platform/SDFileSystem.h"
#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "ui/DialogFrame.h"

namespace eepromtest {

using support::shell;
using support::shellOutput;

namespace {
const std::string kMtools = "MTOOLS_SKIP_CHECK=1 ";
// For the host shell: the text itself must not contain a single quote, which would end the
// quoting.
std::string quoted(const std::string& s) { return "'" + s + "'"; }
}  // namespace

Bytes eeprom() {
  Bytes b(kEepromSize);
  readEEPROM(0, b.data(), kEepromSize);
  return b;
}

void setEeprom(const Bytes& bytes) {
  writeEEPROM(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

Bytes patternEeprom(uint32_t seed) {
  Bytes b(kEepromSize);
  uint32_t x = seed * 2654435761u + 12345;
  // The byte is taken from bits 16 to 23, because the lowest bits of such a generator repeat after
  // a few steps. The same seed gives the same bytes.
  for (auto& v : b) v = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  return b;
}

Bytes cardFile(const std::string& image, const std::string& path) {
  const std::string local = support::tempPath("from-card.bin");
  // The local name is the same for every call, so the old copy goes first and cannot be taken for
  // the new one.
  shell("rm -f " + quoted(local));
  if (shell(kMtools + "mcopy -n -i " + quoted(image) + " " + quoted("::" + path) + " " +
            quoted(local) + " >/dev/null 2>&1") != 0)
    return {};
  return support::readHostFile(local);
}

bool cardHas(const std::string& image, const std::string& path) {
  return shell(kMtools + "mdir -i " + quoted(image) + " " + quoted("::" + path) +
               " >/dev/null 2>&1") == 0;
}

std::vector<std::string> cardNames(const std::string& image, const std::string& folder) {
  int status = 0;
  // mdir -b prints one full path per line, such as "::/Quernfold/EEPROM/EEPROM_00.rom", from which
  // the prefix is cut. A folder that is not there gives an empty list.
  std::istringstream in(shellOutput(
      kMtools + "mdir -b -i " + quoted(image) + " " + quoted("::" + folder) + " 2>/dev/null",
      &status));
  std::vector<std::string> names;
  const std::string prefix = "::" + folder + "/";
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) names.push_back(line.substr(prefix.size()));
  return names;
}

std::string card(const std::vector<CardFile>& files) {
  CardImage c(testDir());
  c.folder("/Quernfold").folder("/Quernfold/EEPROM").folder("/Quernfold/Cookies");
  // Files are added in the order given, on which the test of the restore menu's order relies.
  for (const auto& f : files) c.file(f.path, f.bytes);
  return c.build();
}

std::string nearlyFullCard(long freeBytes) {
  const std::string image = support::tempPath("full.img");
  const std::string& mt = kMtools;
  // mkfs.fat -C refuses an existing file, hence the rm. 512 counts blocks of 1024 bytes, and -s 1
  // makes each cluster one sector.
  EXPECT_EQ(support::shell("rm -f '" + image + "' && mkfs.fat -C -F 12 -s 1 '" + image +
                           "' 512 >/dev/null"),
            0);
  for (const char* f : {"/Quernfold", "/Quernfold/EEPROM", "/Quernfold/Cookies"})
    EXPECT_EQ(support::shell(mt + "mmd -i '" + image + "' '::" + f + "'"), 0);
  const std::string out = support::shellOutput(mt + "mdir -i '" + image + "' ::/");
  const size_t at = out.find(" bytes free");
  // mdir groups the digits of the free space with blanks, so the line is cut out and only its
  // digits are kept.
  const size_t from = out.rfind('\n', at) + 1;
  std::string digits;
  for (char c : out.substr(from, at - from))
    if (isdigit(static_cast<unsigned char>(c))) digits += c;
  const long free = std::stol(digits);
  // The filler takes whole clusters, so freeBytes should be a multiple of 512: 2048 leaves four
  // clusters, but 2000 would leave only three.
  support::writeHostFile(support::tempPath("filler"),
                         Bytes(static_cast<size_t>(free - freeBytes), 0x46));
  EXPECT_EQ(support::shell(mt + "mcopy -i '" + image + "' '" + support::tempPath("filler") +
                           "' ::/filler"),
            0);
  return image;
}

void putKey(Bytes& e, unsigned slot, const std::string& key8) {
  for (unsigned i = 0; i < 8; ++i)
    e.at(8 * slot + i) = static_cast<uint8_t>(i < key8.size() ? key8[i] : ' ');
}

void putOwner(Bytes& e, unsigned block, unsigned slot) {
  // Bit 7 marks the block as owned and the low bits hold the slot: slot 5 is stored as 0x85.
  e.at(384 + block) = static_cast<uint8_t>(0x80 | slot);
}

void putBlock(Bytes& e, unsigned block, const Bytes& bytes32) {
  for (unsigned i = 0; i < 32; ++i) e.at(496 + 32 * block + i) = bytes32.at(i);
}

Bytes pck(const std::string& key8, uint32_t blocks, const Bytes& data) {
  Bytes b(key8.begin(), key8.end());
  b.resize(8, ' ');
  // The count is stored lowest byte first, in bytes 8 to 11, and is not checked against the data,
  // so a test can make them disagree.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(blocks >> (8 * i)));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes filled(size_t n, uint8_t first, uint8_t step) {
  Bytes b(n);
  // Values wrap after 255: four bytes from 0xFE are FE, FF, 00, 01.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + step * i);
  return b;
}

ScreenRun::ScreenRun(const std::string& image, const Bytes& eepromBytes) {
  harness_ = std::make_unique<SimHarness>();
  support::startDevice(image);
  setEeprom(eepromBytes);
}

// Runs before harness_ is destroyed, so the card is removed while the simulator still exists.
ScreenRun::~ScreenRun() { HostCard::remove(); }

void ScreenRun::go(const std::string& script, const std::function<void()>& code) {
  std::string error;
  EXPECT_TRUE(harness_->script(script, &error)) << error;
  const SimHarness::Result r = harness_->run(code);
  peakHeap = r.peakHeap;
  // Both ends are normal: the script ran out while the code was still running, or the code
  // returned first.
  EXPECT_TRUE(r.outcome == SimHarness::ScriptEnd || r.outcome == SimHarness::Returned) << r.message;
}

std::string ScreenRun::fb(const std::string& name) const {
  return "fb " + support::tempPath(name + ".fb") + "\n";
}
Shot ScreenRun::shot(const std::string& name) const {
  return probe::readFb(support::tempPath(name + ".fb"));
}
Shot ScreenRun::now() const { return probe::take(*harness_); }

ProgressLog::ProgressLog(std::string title) : title_(std::move(title)) {
  HostDevice::setLcdHook(&ProgressLog::pushed, this);
}

ProgressLog::~ProgressLog() { HostDevice::setLcdHook(nullptr, nullptr); }

int ProgressLog::widthFor(uint32_t percent) {
  const uint32_t p = percent > 100 ? 100 : percent;
  // Below 3 percent nothing is filled: 2 gives 380 and width 0, while 3 gives 570 and width 5.
  return 190 * p > 399 ? static_cast<int>(190 * p / 100) : 0;
}

void ProgressLog::pushed(void* self) {
  auto* log = static_cast<ProgressLog*>(self);
  const uint8_t* fb = HostDevice::screenBuffer();
  // One byte per pixel, 220 to a row. Screens without a progress bar are skipped; column 204 is
  // the bar's last, in colour 15 only when it is full.
  auto at = [&](int x, int y) { return fb[y * 220 + x]; };
  // The progress bar's frame is the only one drawn in colour 10, its track in colour 2.
  if (at(15, 60) != 10 || (at(204, 102) != 2 && at(204, 102) != 15)) return;
  int width = 0;
  while (width < 190 && at(15 + width, 102) == 15) ++width;
  log->widths.push_back(width);
  // checkText() gives an empty string for a match. A bar with another title still adds its width,
  // so tests compare both counts.
  if (HostDevice::checkText(DialogFrame::centredX(110, log->title_.size(), 6), 45, log->title_, 10,
                            font5x7)
          .empty())
    ++log->titled;
}

::testing::AssertionResult dialog(const Shot& s, const std::string& title, const std::string& text,
                                  uint8_t colour) {
  auto t = probe::textAt(s, title, DialogFrame::centredX(110, title.size(), 6), 45, colour);
  if (!t) return t << " (title \"" << title << "\")";
  // Only this one line is compared, so for a longer message the caller passes the first line and
  // checks the rest itself.
  auto m = probe::textAt(s, text, 16, 70, colour);
  if (!m) return m << " (text \"" << text << "\")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult progressTitle(const Shot& s, const std::string& title) {
  if (s.at(15, 60) != 10) return ::testing::AssertionFailure() << "no progress frame";
  return probe::textAt(s, title, DialogFrame::centredX(110, title.size(), 6), 45, 10);
}

}  // namespace eepromtest
