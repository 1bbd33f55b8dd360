/*
 * Turns reads, writes and seeks at byte positions into sector transfers through a FatVolume.
 * read() and put() split a request at sector borders, ask clusterFor() for the cluster that holds
 * the position, and move whole sectors straight between caller and card; partial ones go through a
 * single buffered sector. Written bytes may wait in that buffer, and a new size or first cluster
 * in memory, until sync() stores them. An error inside put() sets a flag that makes later read()
 * and write() calls return -1.
 */
#include "platform/fat/FatFile.h"

#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/fat/FatHooks.h"
#include "platform/fat/FatLayout.h"
#include "platform/ff.h"

namespace {
using LittleEndian::write16;
using namespace FatLayout;
}  // namespace

FatFile::FatFile(FatVolume* volume, const FatEntry& entry, const uint8_t slot[32], unsigned mode)
    : vol_(volume),
      mode_(mode),
      entrySector_(entry.sector),
      entryOffset_(entry.offset),
      first_(entry.firstCluster),
      size_(entry.size) {
  std::memcpy(model_, slot, sizeof model_);
}

// Starts from the cluster reached last time, so sequential access follows one link per new cluster
// instead of walking from the start.
FRESULT FatFile::clusterFor(uint32_t index, bool grow, uint32_t* out) {
  // No chain is longer than the volume has clusters: a longer one loops.
  if (index >= vol_->clusterCount()) return grow ? FR_DENIED : FR_INT_ERR;
  // A chain that ends before the size says is damaged: it is never grown there, or the file
  // would show what the new clusters held before.
  if (first_ == 0) {
    // read() comes here only with a position below the size, so a file without a first cluster is
    // damaged then; only an empty one may get its first cluster here.
    if (!grow || size_ > 0) return FR_INT_ERR;
    uint32_t c;
    FRESULT r = vol_->allocate(0, &c);
    if (r != FR_OK) return r;
    first_ = c;
    changed_ = true;
    cluster_ = c;
    clusterIndex_ = 0;
  }
  if (cluster_ == 0 || clusterIndex_ > index) {
    // Back: from the nearest mark below, else from the start.
    cluster_ = first_;
    clusterIndex_ = 0;
    for (const Mark& m : marks_) {
      if (m.cluster != 0 && m.index <= index && m.index > clusterIndex_) {
        cluster_ = m.cluster;
        clusterIndex_ = m.index;
      }
    }
  }
  const uint32_t from = clusterIndex_;
  const uint32_t fromCluster = cluster_;
  while (clusterIndex_ < index) {
    for (int j = 0; j < kMarks; ++j) {
      // With no marks yet, a walk from 0 to 100 sets them at 99, 92 and 36; span 512 is not met,
      // and the block below puts that mark at 0.
      if (index - clusterIndex_ == kMarkSpan[j]) marks_[j] = {clusterIndex_, cluster_};
    }
    uint32_t n;
    FRESULT r = vol_->nextCluster(cluster_, &n);
    if (r != FR_OK) return r;
    if (n == 0) {
      // With 4096-byte clusters and a size of 10000, a chain ending after 2 clusters (8192 bytes)
      // is an error; with a size of 8192 it may grow.
      if (!grow || static_cast<uint64_t>(clusterIndex_ + 1) * vol_->clusterBytes() < size_) {
        return FR_INT_ERR;  // the chain ends before the size says
      }
      r = vol_->allocate(cluster_, &n);
      if (r != FR_OK) return r;
    }
    // Number and index move together and only after a link was found, so an error above leaves a
    // matching pair for the next call.
    cluster_ = n;
    ++clusterIndex_;
  }
  if (from < index) {
    // A mark the walk did not pass by its span, which now lies ahead or too far behind, moves
    // to where the walk started.
    for (int j = 0; j < kMarks; ++j) {
      Mark& m = marks_[j];
      // In single steps the span 8 mark at 92 stays until cluster 108; at 109 it is 17 behind,
      // more than 16, and moves to 108.
      if (m.cluster == 0 || m.index >= index || index - m.index > 2 * kMarkSpan[j]) {
        if (index - from <= kMarkSpan[j]) m = {from, fromCluster};
      }
    }
  }
  // For index 0 no link was followed, so the number from the directory entry is first checked
  // here.
  if (!vol_->validCluster(cluster_)) return FR_INT_ERR;
  *out = cluster_;
  return FR_OK;
}

FRESULT FatFile::flushBuffer() {
  if (bufValid_ && bufDirty_) {
    if (!vol_->writeData(bufLba_, buf_)) return FR_DISK_ERR;
    bufDirty_ = false;
  }
  return FR_OK;
}

FRESULT FatFile::loadBuffer(uint64_t lba, bool keep) {
  if (bufValid_ && bufLba_ == lba) return FR_OK;
  FRESULT r = flushBuffer();
  if (r != FR_OK) return r;
  // Cleared before the read: if that fails halfway, the buffer must not pass for the old sector.
  bufValid_ = false;
  if (keep) {
    if (!vol_->readData(lba, buf_)) return FR_DISK_ERR;
  } else {
    std::memset(buf_, 0, sizeof buf_);
  }
  bufValid_ = true;
  bufDirty_ = false;
  bufLba_ = lba;
  return FR_OK;
}

ssize_t FatFile::read(void* buffer, size_t length) {
  if (!(mode_ & kRead) || failed_) return -1;
  if (pos_ >= size_) return 0;
  uint64_t left = size_ - pos_;
  if (length > left) length = static_cast<size_t>(left);
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  const uint32_t cb = vol_->clusterBytes();
  while (done < length) {
    uint32_t c;
    // With 4096-byte clusters and 512-byte sectors, position 10000 is cluster index 2, byte 1808
    // in it: sector 3, offset 272.
    FRESULT r = clusterFor(static_cast<uint32_t>(pos_ / cb), false, &c);
    if (r != FR_OK) return done ? static_cast<ssize_t>(done) : -1;
    uint32_t inCluster = static_cast<uint32_t>(pos_ % cb);
    uint64_t lba = vol_->clusterSector(c) + inCluster / FatVolume::kSector;
    uint32_t off = inCluster % FatVolume::kSector;
    size_t n;
    // A dirty buffer holds newer bytes than the card, so that sector is copied from the buffer
    // even when it is wanted whole.
    if (off == 0 && length - done >= FatVolume::kSector &&
        !(bufValid_ && bufDirty_ && bufLba_ == lba)) {
      if (!vol_->readData(lba, out + done)) return done ? static_cast<ssize_t>(done) : -1;
      n = FatVolume::kSector;
    } else {
      r = loadBuffer(lba, true);
      if (r != FR_OK) return done ? static_cast<ssize_t>(done) : -1;
      n = FatVolume::kSector - off;
      if (n > length - done) n = length - done;
      std::memcpy(out + done, buf_ + off, n);
    }
    done += n;
    pos_ += n;
  }
  return static_cast<ssize_t>(done);
}

ssize_t FatFile::put(const uint8_t* data, size_t length, bool zeros) {
  static const uint8_t kZero[FatVolume::kSector] = {};
  const uint32_t cb = vol_->clusterBytes();
  size_t done = 0;
  while (done < length) {
    if (pos_ >= 0xFFFFFFFFull) break;  // the largest file FAT holds
    uint32_t c;
    FRESULT r = clusterFor(static_cast<uint32_t>(pos_ / cb), true, &c);
    // A full card is no failure: the count so far is returned and the file stays usable.
    if (r == FR_DENIED) break;  // the card is full
    if (r != FR_OK) {
      failed_ = true;
      return done ? static_cast<ssize_t>(done) : -1;
    }
    uint32_t inCluster = static_cast<uint32_t>(pos_ % cb);
    uint64_t lba = vol_->clusterSector(c) + inCluster / FatVolume::kSector;
    uint32_t off = inCluster % FatVolume::kSector;
    size_t n = FatVolume::kSector - off;
    if (n > length - done) n = length - done;
    if (n > 0xFFFFFFFFull - pos_) n = static_cast<size_t>(0xFFFFFFFFull - pos_);
    if (off == 0 && n == FatVolume::kSector) {
      // The whole sector is replaced, so a buffered copy is dropped; flushed later, it would
      // overwrite the new data.
      if (bufValid_ && bufLba_ == lba) bufValid_ = bufDirty_ = false;
      if (!vol_->writeData(lba, zeros ? kZero : data + done)) {
        failed_ = true;
        return done ? static_cast<ssize_t>(done) : -1;
      }
    } else {
      uint64_t sectorStart = pos_ - off;
      // A sector that starts at or past the end has no file data yet, so it begins as zeros
      // instead of old card contents.
      r = loadBuffer(lba, sectorStart < size_);
      if (r != FR_OK) {
        failed_ = true;
        return done ? static_cast<ssize_t>(done) : -1;
      }
      if (zeros) {
        std::memset(buf_ + off, 0, n);
      } else {
        std::memcpy(buf_ + off, data + done, n);
      }
      bufDirty_ = true;
    }
    done += n;
    pos_ += n;
    if (pos_ > size_) size_ = static_cast<uint32_t>(pos_);
    changed_ = true;
  }
  return static_cast<ssize_t>(done);
}

ssize_t FatFile::write(const void* buffer, size_t length) {
  if (!(mode_ & kWrite) || failed_) return -1;
  if (length == 0) return 0;
  if (pos_ > size_) {
    // A seek went past the end: the gap reads as zeros.
    uint64_t target = pos_;
    // put() writes at the current position and raises the size, so both are set up first. Size
    // 1000 and target 5000 give 4000 zeros, then the data at 5000.
    pos_ = size_;
    uint64_t gap = target - size_;
    ssize_t z = put(nullptr, static_cast<size_t>(gap), true);
    if (z < 0) return -1;
    if (static_cast<uint64_t>(z) < gap) return 0;  // the card filled up in the gap
  }
  return put(static_cast<const uint8_t*>(buffer), length, false);
}

int64_t FatFile::seek(int64_t offset, int whence) {
  int64_t base = whence == 0   ? 0
                 : whence == 1 ? static_cast<int64_t>(pos_)
                 : whence == 2 ? static_cast<int64_t>(size_)
                               : -1;
  if (base < 0) return -1;
  int64_t target = base + offset;
  if (target < 0 || target > 0xFFFFFFFFll) return -1;
  if (!(mode_ & kWrite) && target > static_cast<int64_t>(size_)) target = size_;
  pos_ = static_cast<uint64_t>(target);
  return target;
}

FRESULT FatFile::sync() {
  // Data goes out before the entry, so an error here leaves the entry on the card as it was.
  FRESULT r = flushBuffer();
  if (r != FR_OK) return r;
  if (changed_) {
    uint16_t date, time;
    FatVolume::stamp(FatHooks::now(), &date, &time);
    model_[kDirAttr] |= AM_ARC;
    write16(model_ + kDirAccessDate, date);
    setFirstCluster(model_, first_, vol_->fatType());
    write16(model_ + kDirWriteTime, time);
    write16(model_ + kDirWriteDate, date);
    LittleEndian::write32(model_ + kDirFileSize, size_);
    r = vol_->updateEntry(entrySector_, entryOffset_, model_);
    if (r != FR_OK) return r;
    // Cleared only after the entry was written, so a failed update is tried again by the next
    // sync().
    changed_ = false;
  }
  return vol_->sync();
}
