// A card that fails one transfer and then answers again (a read or write error, not a pulled
// card): the operation that meets it reports it, and what it leaves is what the order of
// writes allows, written through rather than held in the cache.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/fat/FatCard.h"
#include "platform/fat/MemoryDevice.h"
#include "tests/support/CardImage.h"

using support::CardImage;

namespace {

// Fails the n-th read (or write) of one sector from the moment it is armed, once.
class FlakyDevice : public MemoryDevice {
 public:
  explicit FlakyDevice(std::vector<uint8_t> bytes) : MemoryDevice(std::move(bytes)) {}
  void failRead(uint64_t sector, int nth) { arm(sector, nth, false); }
  void failWrite(uint64_t sector, int nth) { arm(sector, nth, true); }
  // Reads of `sector` since the last arm (or since made).
  int readsOf(uint64_t sector) const {
    int n = 0;
    for (uint64_t s : reads_) n += s == sector;
    return n;
  }
  bool failed() const { return failed_; }
  uint64_t writesAfterFailure() const { return writesAfter_; }

 protected:
  bool readRaw(uint64_t sector, uint8_t* out) override {
    reads_.push_back(sector);
    if (hit(sector, false)) return false;
    return MemoryDevice::readRaw(sector, out);
  }
  bool writeRaw(uint64_t sector, const uint8_t* data) override {
    if (failed_) ++writesAfter_;
    if (hit(sector, true)) return false;
    return MemoryDevice::writeRaw(sector, data);
  }

 private:
  void arm(uint64_t sector, int nth, bool write) {
    sector_ = sector;
    left_ = nth;
    write_ = write;
    failed_ = false;
    writesAfter_ = 0;
    reads_.clear();
  }
  bool hit(uint64_t sector, bool write) {
    if (left_ == 0 || write != write_ || sector != sector_ || --left_ > 0) return false;
    failed_ = true;
    return true;
  }
  uint64_t sector_ = 0;
  int left_ = 0;
  bool write_ = false;
  bool failed_ = false;
  uint64_t writesAfter_ = 0;
  std::vector<uint64_t> reads_;
};

bool put(FatCard& card, const std::string& path, const std::string& bytes) {
  FatFile* f = nullptr;
  if (card.open(path.c_str(), FatCard::kWriteOnly | FatCard::kCreate | FatCard::kTruncate, &f) !=
      FR_OK) {
    return false;
  }
  bool ok = f->write(bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return card.close(f) == FR_OK && ok;
}

// fsck.fat -n's findings on these bytes, one a line, without its headers and summary.
std::string findings(CardImage& image, const std::vector<uint8_t>& bytes) {
  support::writeHostFile(image.path(), bytes);
  int rc = 0;
  std::istringstream in(image.fsck(&rc));
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.empty() || line.rfind("fsck.fat ", 0) == 0 || line.rfind("Checking", 0) == 0 ||
        line.find(" files, ") != std::string::npos || line == "Leaving filesystem unchanged.") {
      continue;
    }
    out += line + "\n";
  }
  return out;
}

// A file emptied as it is opened on FAT32: the sync after freeing its chain reads FSInfo, which
// pushes the entry's sector out of the cache, so the file's copy of its slot is read from the
// card again. When that read fails, the open fails and writes nothing more; the card is as
// the emptying left it, and no file is left open to write a copy of zeros back at unmount.
TEST(CardError, FailedSlotReadFailsTheOpenAndWritesNothing) {
  CardImage image(32, 40, false, 1);
  std::vector<uint8_t> start;
  {
    MemoryDevice setup(support::readHostFile(image.path()));
    FatCard card;
    ASSERT_EQ(card.mount(&setup), FR_OK);
    ASSERT_EQ(card.mkdir("/Folder"), FR_OK);
    ASSERT_TRUE(put(card, "/Folder/notes.txt", std::string(3000, 'n')));
    card.unmount();
    start = setup.bytes();
  }
  const int flags = FatCard::kWriteOnly | FatCard::kCreate | FatCard::kTruncate;

  // A clean run: the emptied file, opened and closed without a write.
  FlakyDevice clean(start);
  uint64_t slotSector = 0;
  int slotReads = 0;
  {
    FatCard card;
    ASSERT_EQ(card.mount(&clean), FR_OK);
    clean.failRead(0, 0);  // counts from here
    FatFile* f = nullptr;
    ASSERT_EQ(card.open("/Folder/notes.txt", flags, &f), FR_OK);
    slotSector = f->entrySector();
    slotReads = clean.readsOf(slotSector);
    ASSERT_EQ(card.close(f), FR_OK);
    card.unmount();
  }
  // The slot is read again from the card after the emptying: the read this test fails.
  ASSERT_GE(slotReads, 2);

  FlakyDevice flaky(start);
  FatCard card;
  ASSERT_EQ(card.mount(&flaky), FR_OK);
  flaky.failRead(slotSector, slotReads);
  FatFile* f = nullptr;
  EXPECT_EQ(card.open("/Folder/notes.txt", flags, &f), FR_DISK_ERR);
  EXPECT_EQ(f, nullptr);
  EXPECT_TRUE(flaky.failed());
  card.unmount();
  EXPECT_EQ(flaky.writesAfterFailure(), 0u);
  EXPECT_TRUE(flaky.bytes() == clean.bytes()) << "the card differs from a clean emptying";
  EXPECT_EQ(findings(image, flaky.bytes()), "");
}

// A folder moved into a folder that grows for its entry (FAT32: a cluster allocated, FSInfo's
// free count changed), with the write of the moved folder's ".." failing: the rename reports
// it, and what was done before is on the card, not only in the cache. fsck.fat finds only the
// stale "..", and the folder is there under its new name only.
TEST(CardError, FailedDotDotWriteOfAMoveLeavesTheCardConsistent) {
  CardImage image(32, 40, false, 1);
  std::vector<uint8_t> start;
  uint64_t dotDot = 0;
  {
    MemoryDevice setup(support::readHostFile(image.path()));
    FatCard card;
    ASSERT_EQ(card.mount(&setup), FR_OK);
    ASSERT_EQ(card.mkdir("/Folder"), FR_OK);
    ASSERT_EQ(card.mkdir("/Folder/Sub"), FR_OK);
    ASSERT_TRUE(put(card, "/Folder/Sub/inner.txt", "inner"));
    ASSERT_EQ(card.mkdir("/Moved"), FR_OK);
    // "." and ".." and 14 entries of one slot fill the one-sector cluster of /Moved.
    for (int i = 0; i < 14; ++i) {
      ASSERT_TRUE(put(card, "/Moved/F" + std::to_string(i) + ".TXT", "x"));
    }
    FatDirCursor cursor;
    ASSERT_EQ(card.openFolder("/Folder/Sub", &cursor), FR_OK);
    dotDot = card.volume().clusterSector(cursor.start);
    card.unmount();
    start = setup.bytes();
  }
  ASSERT_EQ(findings(image, start), "");

  FlakyDevice flaky(start);
  FatCard card;
  ASSERT_EQ(card.mount(&flaky), FR_OK);
  flaky.failWrite(dotDot, 1);
  EXPECT_EQ(card.rename("/Folder/Sub", "/Moved/Sub"), FR_DISK_ERR);
  EXPECT_TRUE(flaky.failed());
  // The card as the failed rename left it, before anything else is written.
  const std::string found = findings(image, flaky.bytes());
  std::istringstream in(found);
  std::string line;
  bool stale = false;
  while (std::getline(in, line)) {
    if (line.rfind("/Moved/Sub", 0) == 0) continue;  // where the finding lies
    stale = stale || line.find("'..' entry") != std::string::npos;
    EXPECT_NE(line.find("'..' entry"), std::string::npos) << found;
  }
  EXPECT_TRUE(stale) << found;
  FatStat st;
  EXPECT_EQ(card.stat("/Folder/Sub", &st), FR_NO_FILE);
  EXPECT_EQ(card.stat("/Moved/Sub/inner.txt", &st), FR_OK);
  EXPECT_EQ(st.size, 5u);
}

}  // namespace
