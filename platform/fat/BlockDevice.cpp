/*
 * Runs every transfer through the same steps: range check, counters, watcher, time charge, planned
 * fault, and last the subclass's raw transfer, so a failed transfer is counted and charged too,
 * while one outside the card is only tallied.
 */
#include "platform/fat/BlockDevice.h"

#include "platform/fat/FatHooks.h"

bool BlockDevice::read(uint64_t sector, uint8_t* out, Kind kind) {
  if (sector >= sectors_) {
    ++outside_;
    return false;
  }
  ++counters_.reads;
  if (kind == kFat) ++counters_.fatReads;
  if (kind == kFolder) ++counters_.folderReads;
  counters_.us += kReadUs;
  if (watch_) watch_(watchContext_, false, sector);
  FatHooks::spend(kReadUs);
  if (gone_ || (failRead_ && counters_.reads >= failRead_)) {
    gone_ = true;
    return false;
  }
  return readRaw(sector, out);
}

bool BlockDevice::write(uint64_t sector, const uint8_t* data, Kind kind) {
  if (sector >= sectors_) {
    ++outside_;
    return false;
  }
  ++counters_.writes;
  if (kind == kFat) ++counters_.fatWrites;
  if (kind == kFolder) ++counters_.folderWrites;
  counters_.us += kWriteUs;
  if (watch_) watch_(watchContext_, true, sector);
  FatHooks::spend(kWriteUs);
  // The counter already includes this write: after 10 writes, failWriteAfter(1) sets 11, so the
  // very next one fails.
  if (gone_ || (failWrite_ && counters_.writes >= failWrite_)) {
    if (!gone_ && cut_ == kLanded) writeRaw(sector, data);
    if (!gone_ && cut_ == kTorn) {
      tearing_ = true;
      writeRaw(sector, data);
      tearing_ = false;
    }
    gone_ = true;
    return false;
  }
  return writeRaw(sector, data);
}
