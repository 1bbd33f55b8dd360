/*
 * Puts bounds checks, counters, logs, time costs and failures at a chosen access in front of the
 * raw sector transfers.
 */
#include "platform/host/fat/BlockDevice.h"

#include "platform/host/fat/FatHooks.h"

bool BlockDevice::read(uint64_t sector, uint8_t* out) {
  if (sector >= sectors_) return false;
  ++reads_;
  if (readLog_) readLog_->push_back(sector);
  FatHooks::spend(kReadUs);
  // The failing access is already counted and charged. With failRead_ at 3, two reads succeed and
  // the third sets gone_, which makes write() fail too.
  if (gone_ || (failRead_ && reads_ >= failRead_)) {
    gone_ = true;
    return false;
  }
  return readRaw(sector, out);
}

bool BlockDevice::write(uint64_t sector, const uint8_t* data) {
  if (sector >= sectors_) return false;
  ++writes_;
  if (writeLog_) writeLog_->push_back(sector);
  FatHooks::spend(kWriteUs);
  if (gone_ || (failWrite_ && writes_ >= failWrite_)) {
    gone_ = true;
    return false;
  }
  return writeRaw(sector, data);
}
