#include "platform/fat/FatVolume.h"

#include <cstring>
#include <utility>

#include "platform/LittleEndian.h"
#include "platform/fat/FatLayout.h"
#include "platform/fat/FatName.h"
#include "platform/ff.h"

namespace {

using LittleEndian::read16;
using LittleEndian::read32;
using LittleEndian::write16;
using LittleEndian::write32;
using namespace FatLayout;

constexpr uint32_t kSlotsPerSector = FatVolume::kSector / kDirEntrySize;  // 16

// Mounts and changes of every volume over the program's life (FatVolume::changeCount).
uint32_t g_changes = 0;

}  // namespace

uint32_t FatVolume::changeCount() { return g_changes; }

std::u16string FatEntry::name() const {
  if (!longName.empty()) return longName;
  return FatName::shortText16(shortName, caseBits);
}

// ---------------------------------------------------------------------------------------------
// Mounting

FRESULT FatVolume::mount(BlockDevice* device) {
  unmount();
  ++g_changes;
  if (device->sectorCount() == 0) return FR_DISK_ERR;  // not even a boot sector to read
  device_ = device;
  uint8_t* boot = sector(0);
  if (!boot) {
    unmount();
    return FR_DISK_ERR;
  }
  FRESULT r = tryMount(0);
  if (r == FR_OK) return FR_OK;
  // A partition table: the first FAT partition.
  boot = sector(0);
  if (!boot) {
    unmount();
    return FR_DISK_ERR;
  }
  uint8_t table[kMbrEntries * kMbrEntrySize];
  bool signature =
      boot[kBootSignature] == kBootSignature0 && boot[kBootSignature + 1] == kBootSignature1;
  std::memcpy(table, boot + kMbrPartitionTable, sizeof table);
  if (signature) {
    for (int i = 0; i < kMbrEntries; ++i) {
      const uint8_t* e = table + kMbrEntrySize * i;
      uint8_t kind = e[kPartType];
      uint32_t first = read32(e + kPartFirstSector);
      if (kind == 0 || kind == kPartGptGuard || first == 0) continue;
      if (tryMount(first) == FR_OK) return FR_OK;
    }
  }
  unmount();
  return FR_NO_FILESYSTEM;
}

void FatVolume::unmount() {
  ++g_changes;
  device_ = nullptr;
  runCount_ = 0;
  hintValid_ = false;
  forgetPlace();
  for (auto& s : cache_) s.valid = s.dirtyFat = false;
  deferred_ = fresh_ = false;
  type_ = 0;
  freeCount_ = 0xFFFFFFFF;
  fsInfoDirty_ = false;
}

FRESULT FatVolume::tryMount(uint64_t start) {
  type_ = 0;
  runCount_ = 0;
  if (start >= device_->sectorCount()) return FR_NO_FILESYSTEM;  // a partition past the card
  uint8_t* b = sector(start);
  if (!b) return FR_DISK_ERR;
  if (b[kBootSignature] != kBootSignature0 || b[kBootSignature + 1] != kBootSignature1) {
    return FR_NO_FILESYSTEM;
  }
  if (b[kBootJump] != 0xEB && b[kBootJump] != 0xE9) return FR_NO_FILESYSTEM;
  uint32_t bytesPerSector = read16(b + kBpbBytesPerSector);
  uint32_t spc = b[kBpbSectorsPerCluster];
  uint32_t reserved = read16(b + kBpbReservedSectors);
  uint32_t fats = b[kBpbFatCount];
  uint32_t rootEntries = read16(b + kBpbRootEntries);
  uint32_t total = read16(b + kBpbTotalSectors16);
  if (total == 0) total = read32(b + kBpbTotalSectors32);
  uint32_t fatSize = read16(b + kBpbFatSize16);
  bool big = fatSize == 0;
  if (big) fatSize = read32(b + kFat32FatSize);
  if (bytesPerSector != kSector) return FR_NO_FILESYSTEM;
  if (spc == 0 || (spc & (spc - 1)) != 0) return FR_NO_FILESYSTEM;
  if (reserved == 0 || fats == 0 || fats > 4 || fatSize == 0 || total == 0) {
    return FR_NO_FILESYSTEM;
  }
  uint64_t rootSectors =
      (static_cast<uint64_t>(rootEntries) * kDirEntrySize + kSector - 1) / kSector;
  uint64_t meta = reserved + static_cast<uint64_t>(fats) * fatSize + rootSectors;
  if (meta >= total) return FR_NO_FILESYSTEM;
  if (start + total > device_->sectorCount()) return FR_NO_FILESYSTEM;  // a cut-off image
  uint64_t clusters = (total - meta) / spc;
  if (clusters == 0) return FR_NO_FILESYSTEM;
  int type = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
  if (type == 32) {
    if (!big || rootEntries != 0) return FR_NO_FILESYSTEM;
    if (clusters > 0x0FFFFFF5) return FR_NO_FILESYSTEM;
  } else if (rootEntries == 0) {
    return FR_NO_FILESYSTEM;
  }
  // The FAT must have an entry for every cluster.
  uint64_t fatBytes = static_cast<uint64_t>(fatSize) * kSector;
  uint64_t needed = type == 12 ? ((clusters + 2) * 3 + 1) / 2 : (clusters + 2) * (type / 8);
  if (fatBytes < needed) return FR_NO_FILESYSTEM;

  start_ = start;
  sectorsPerCluster_ = spc;
  reserved_ = reserved;
  fats_ = fats;
  fatSize_ = fatSize;
  rootEntries_ = rootEntries;
  rootStart_ = start + reserved + static_cast<uint64_t>(fats) * fatSize;
  dataStart_ = start + meta;
  clusters_ = static_cast<uint32_t>(clusters);
  activeFat_ = 0;
  mirror_ = true;
  rootCluster_ = 0;
  fsInfo_ = 0;
  freeCount_ = 0xFFFFFFFF;
  nextFree_ = 2;
  fsInfoDirty_ = false;
  if (type == 32) {
    uint32_t flags = read16(b + kFat32Flags);
    if (flags & kFat32NoMirror) {
      mirror_ = false;
      activeFat_ = flags & kFat32ActiveFat;
      if (activeFat_ >= fats) return FR_NO_FILESYSTEM;
    }
    rootCluster_ = read32(b + kFat32RootCluster);
    uint32_t info = read16(b + kFat32FsInfoSector);
    type_ = 32;  // validCluster() and sector() below need the geometry
    if (!validCluster(rootCluster_)) {
      type_ = 0;
      return FR_NO_FILESYSTEM;
    }
    if (info >= 1 && info < reserved) {
      uint8_t* s = sector(start + info);
      if (s && read32(s + kFsInfoLeadSignature) == kFsInfoLeadValue &&
          read32(s + kFsInfoStructSignature) == kFsInfoStructValue) {
        fsInfo_ = info;
        uint32_t count = read32(s + kFsInfoFreeCount);
        uint32_t hint = read32(s + kFsInfoNextFree);
        if (count <= clusters_) freeCount_ = count;
        if (validCluster(hint)) nextFree_ = hint;
      }
    }
  }
  type_ = type;
  return FR_OK;
}

FRESULT FatVolume::freeClusters(uint32_t* out) {
  if (freeCount_ != 0xFFFFFFFF) {
    *out = freeCount_;
    return FR_OK;
  }
  uint32_t n = 0;
  for (uint32_t c = 2; c <= clusters_ + 1; ++c) {
    uint32_t v;
    FRESULT r = getFat(c, &v);
    if (r != FR_OK) return r;
    if (v == 0) ++n;
  }
  *out = n;
  if (type_ == 32) freeCount_ = n;  // kept from now on (FSInfo is rewritten at the next sync)
  return FR_OK;
}

// ---------------------------------------------------------------------------------------------
// The sector cache: a few sectors, folders written through, one FAT sector held back.

FatVolume::Slot* FatVolume::cached(uint64_t lba) {
  for (auto& s : cache_) {
    if (s.valid && s.lba == lba) return &s;
  }
  return nullptr;
}

uint8_t* FatVolume::sector(uint64_t lba) {
  if (!device_) return nullptr;
  if (Slot* hit = cached(lba)) {
    hit->age = ++clock_;
    return hit->data;
  }
  Slot* victim = nullptr;
  for (auto& s : cache_) {
    if (!s.valid) {
      victim = &s;
      break;
    }
    if (!victim || s.age < victim->age) victim = &s;
  }
  if (victim->valid && victim->dirtyFat) {
    if (writeFatSector(*victim) != FR_OK) return nullptr;
  }
  victim->valid = false;
  if (!device_->read(lba, victim->data, kindOf(lba))) return nullptr;
  victim->valid = true;
  victim->dirtyFat = false;
  victim->lba = lba;
  victim->age = ++clock_;
  return victim->data;
}

FRESULT FatVolume::writeFatSector(Slot& slot) {
  ++g_changes;
  uint64_t rel = slot.lba - (start_ + reserved_ + static_cast<uint64_t>(activeFat_) * fatSize_);
  for (uint32_t copy = 0; copy < fats_; ++copy) {
    if (!mirror_ && copy != activeFat_) continue;
    uint64_t lba = start_ + reserved_ + static_cast<uint64_t>(copy) * fatSize_ + rel;
    if (!device_->write(lba, slot.data, BlockDevice::kFat)) return FR_DISK_ERR;
  }
  slot.dirtyFat = false;
  return FR_OK;
}

FRESULT FatVolume::flushFat() {
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& s : cache_) {
      if (s.valid && s.dirtyFat) {
        FRESULT r = writeFatSector(s);
        if (r != FR_OK) return r;
      }
    }
    // The new clusters are on the card, each marked: now the chain they hang from is linked
    // to them.
    if (pass == 0 && deferred_) {
      deferred_ = false;
      FRESULT r = setFat(deferFrom_, deferTo_);
      if (r != FR_OK) return r;
    }
  }
  fresh_ = false;
  return FR_OK;
}

FRESULT FatVolume::markFat(uint64_t lba) {
  Slot* mine = cached(lba);
  if (!mine) return FR_INT_ERR;
  for (auto& s : cache_) {
    if (&s != mine && s.valid && s.dirtyFat) {
      FRESULT r = writeFatSector(s);
      if (r != FR_OK) return r;
    }
  }
  mine->dirtyFat = true;
  return FR_OK;
}

FRESULT FatVolume::commit(uint64_t lba) {
  Slot* mine = cached(lba);
  if (!mine) return FR_INT_ERR;
  FRESULT r = flushFat();
  if (r != FR_OK) return r;
  ++g_changes;
  if (!device_->write(lba, mine->data, kindOf(lba))) return FR_DISK_ERR;
  return FR_OK;
}

BlockDevice::Kind FatVolume::kindOf(uint64_t lba) const {
  uint64_t fat = start_ + reserved_;
  if (lba < fat) return BlockDevice::kData;  // boot sector, FSInfo
  if (lba < rootStart_) return BlockDevice::kFat;
  return BlockDevice::kFolder;  // the fixed root, or a folder's cluster in the cache
}

bool FatVolume::readEntry(uint64_t lba, uint16_t offset, uint8_t out[32]) {
  const uint8_t* s = sector(lba);
  if (!s) return false;
  std::memcpy(out, s + offset, kDirEntrySize);
  return true;
}

bool FatVolume::readData(uint64_t lba, uint8_t* out) {
  if (!device_) return false;
  if (const Slot* hit = cached(lba)) {
    std::memcpy(out, hit->data, kSector);
    return true;
  }
  return device_->read(lba, out);
}

bool FatVolume::writeData(uint64_t lba, const uint8_t* data, BlockDevice::Kind kind) {
  if (!device_) return false;
  forgetPlace();  // on a damaged volume, file data may lie in a folder's cluster
  ++g_changes;
  if (Slot* hit = cached(lba)) std::memcpy(hit->data, data, kSector);
  return device_->write(lba, data, kind);
}

FRESULT FatVolume::sync() {
  if (!device_) return FR_NOT_READY;
  FRESULT r = flushFat();
  if (r != FR_OK) return r;
  if (type_ == 32 && fsInfo_ && fsInfoDirty_) {
    uint8_t* s = sector(start_ + fsInfo_);
    if (!s) return FR_DISK_ERR;
    write32(s + kFsInfoFreeCount, freeCount_);
    write32(s + kFsInfoNextFree, nextFree_);
    r = commit(start_ + fsInfo_);
    if (r != FR_OK) return r;
    fsInfoDirty_ = false;
  }
  return FR_OK;
}

// ---------------------------------------------------------------------------------------------
// The FAT

uint32_t FatVolume::endMark() const {
  return type_ == 12 ? 0xFFF : type_ == 16 ? 0xFFFF : 0x0FFFFFFF;
}

bool FatVolume::isEnd(uint32_t v) const {
  return v >= (type_ == 12 ? 0xFF8u : type_ == 16 ? 0xFFF8u : 0x0FFFFFF8u);
}

FRESULT FatVolume::getFat(uint32_t c, uint32_t* value) {
  if (c > clusters_ + 1) return FR_INT_ERR;
  if (deferred_ && c == deferFrom_) {
    *value = deferTo_;
    return FR_OK;
  }
  uint64_t base = start_ + reserved_ + static_cast<uint64_t>(activeFat_) * fatSize_;
  if (type_ == 12) {
    uint32_t off = c + c / 2;
    uint8_t* s = sector(base + off / kSector);
    if (!s) return FR_DISK_ERR;
    uint32_t lo = s[off % kSector];
    s = sector(base + (off + 1) / kSector);
    if (!s) return FR_DISK_ERR;
    uint32_t w = lo | (static_cast<uint32_t>(s[(off + 1) % kSector]) << 8);
    *value = (c & 1) ? (w >> 4) : (w & 0xFFF);
    return FR_OK;
  }
  uint32_t width = type_ / 8;
  uint64_t off = static_cast<uint64_t>(c) * width;
  uint8_t* s = sector(base + off / kSector);
  if (!s) return FR_DISK_ERR;
  const uint8_t* p = s + off % kSector;
  *value = type_ == 16 ? read16(p) : (read32(p) & 0x0FFFFFFF);
  return FR_OK;
}

FRESULT FatVolume::setFat(uint32_t c, uint32_t value) {
  if (c < 2 || c > clusters_ + 1) return FR_INT_ERR;
  forgetPlace();  // a folder's chain is taken as known no longer
  ++g_changes;    // also before the FAT sector is written: listings read it from the cache
  runCount_ = 0;
  if (deferred_ && c == deferFrom_) deferred_ = false;  // a new value replaces the link
  uint64_t base = start_ + reserved_ + static_cast<uint64_t>(activeFat_) * fatSize_;
  if (type_ == 12) {
    uint32_t off = c + c / 2;
    for (int k = 0; k < 2; ++k) {
      uint64_t lba = base + (off + k) / kSector;
      uint8_t* s = sector(lba);
      if (!s) return FR_DISK_ERR;
      uint8_t& byte = s[(off + k) % kSector];
      if (k == 0) {
        byte = (c & 1) ? static_cast<uint8_t>((byte & 0x0F) | ((value << 4) & 0xF0))
                       : static_cast<uint8_t>(value);
      } else {
        byte = (c & 1) ? static_cast<uint8_t>(value >> 4)
                       : static_cast<uint8_t>((byte & 0xF0) | ((value >> 8) & 0x0F));
      }
      FRESULT r = markFat(lba);
      if (r != FR_OK) return r;
    }
    return FR_OK;
  }
  uint32_t width = type_ / 8;
  uint64_t off = static_cast<uint64_t>(c) * width;
  uint64_t lba = base + off / kSector;
  uint8_t* s = sector(lba);
  if (!s) return FR_DISK_ERR;
  uint8_t* p = s + off % kSector;
  if (type_ == 16) {
    write16(p, static_cast<uint16_t>(value));
  } else {
    write32(p, (read32(p) & 0xF0000000) | (value & 0x0FFFFFFF));
  }
  return markFat(lba);
}

FRESULT FatVolume::nextCluster(uint32_t c, uint32_t* next) {
  if (!validCluster(c)) return FR_INT_ERR;
  for (int i = 0; i < runCount_; ++i) {
    const Run& run = runs_[i];
    if (c < run.first || c > run.last) continue;
    // With one-sector clusters the FAT sector stays cached for the steps after these, as it
    // would had it been read for this one.
    if (sectorsPerCluster_ == 1) {
      if (Slot* hit = cached(runSector_)) hit->age = ++clock_;
    }
    if (c < run.last) {
      *next = c + 1;
      return FR_OK;
    }
    if (i + 1 < runCount_) {
      *next = runs_[i + 1].first;
      return FR_OK;
    }
    if (runEnds_) {
      *next = 0;
      return FR_OK;
    }
    break;
  }
  uint32_t v;
  FRESULT r = getFat(c, &v);
  if (r != FR_OK) return r;
  noteRun(c);
  if (isEnd(v)) {
    *next = 0;
    return FR_OK;
  }
  if (!validCluster(v)) return FR_INT_ERR;  // free, bad or outside the volume
  *next = v;
  return FR_OK;
}

void FatVolume::noteRun(uint32_t c) {
  runCount_ = 0;
  if (type_ == 12) return;  // entries straddle sectors; FAT12 volumes are small
  if (deferred_) return;    // the cached FAT sector does not hold the link yet
  uint32_t width = type_ / 8;
  uint64_t base = start_ + reserved_ + static_cast<uint64_t>(activeFat_) * fatSize_;
  uint64_t part = static_cast<uint64_t>(c) * width / kSector;
  const Slot* s = cached(base + part);
  if (!s) return;
  Run run{c, c};
  bool ends = false;
  for (;;) {
    uint32_t y = run.last;
    uint64_t off = static_cast<uint64_t>(y) * width;
    if (off / kSector != part) break;  // y's entry lies in another FAT sector
    const uint8_t* p = s->data + off % kSector;
    uint32_t v = type_ == 16 ? read16(p) : (read32(p) & 0x0FFFFFFF);
    if (isEnd(v)) {
      ends = true;
      break;
    }
    if (!validCluster(v)) break;
    if (v == y + 1) {
      run.last = v;
      continue;
    }
    if (runCount_ + 1 == kRuns) break;  // the last run is kept for the one still open
    runs_[runCount_++] = run;
    run = Run{v, v};
  }
  runs_[runCount_++] = run;
  runEnds_ = ends;
  runSector_ = base + part;
}

FRESULT FatVolume::allocate(uint32_t prev, uint32_t* out) {
  if (freeCount_ == 0) return FR_DENIED;
  uint32_t span = clusters_;
  uint32_t c = validCluster(nextFree_) ? nextFree_ : 2;
  for (uint32_t i = 0; i < span; ++i, ++c) {
    if (c > clusters_ + 1) c = 2;
    uint32_t v;
    FRESULT r = getFat(c, &v);
    if (r != FR_OK) return r;
    if (v != 0) continue;
    r = setFat(c, endMark());
    if (r != FR_OK) return r;
    if (prev && fresh_ && prev == freshTail_) {
      r = setFat(prev, c);  // nothing on the card reaches prev yet
      if (r != FR_OK) return r;
    } else if (prev) {
      // prev may be the end of a chain on the card: it is linked only once every cluster
      // after it is marked on the card (flushFat), so that a write torn anywhere in a FAT
      // sector never leaves a chain running into a free cluster.
      if (deferred_) {
        r = flushFat();
        if (r != FR_OK) return r;
      }
      deferred_ = true;
      deferFrom_ = prev;
      deferTo_ = c;
    }
    fresh_ = true;
    freshTail_ = c;
    if (freeCount_ != 0xFFFFFFFF) --freeCount_;
    nextFree_ = c + 1 > clusters_ + 1 ? 2 : c + 1;
    fsInfoDirty_ = true;
    *out = c;
    return FR_OK;
  }
  if (freeCount_ != 0xFFFFFFFF && freeCount_ != 0) {
    freeCount_ = 0;
    fsInfoDirty_ = true;
  }
  return FR_DENIED;
}

FRESULT FatVolume::freeChain(uint32_t first) {
  if (!validCluster(first)) return FR_INT_ERR;
  uint32_t c = first;
  for (uint32_t steps = 0; c && steps <= clusters_; ++steps) {
    // A link off the volume ends what is given back: the clusters it would name are no one's.
    if (!validCluster(c)) return FR_OK;
    uint32_t v;
    FRESULT r = getFat(c, &v);
    if (r != FR_OK) return r;
    if (v == 0) return FR_OK;  // already free: the chain was broken, stop here
    r = setFat(c, 0);
    if (r != FR_OK) return r;
    if (freeCount_ != 0xFFFFFFFF) ++freeCount_;
    fsInfoDirty_ = true;
    c = isEnd(v) ? 0 : v;
  }
  return FR_OK;
}

void FatVolume::stamp(std::time_t t, uint16_t* date, uint16_t* time) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  if (year > 2107) {
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// ---------------------------------------------------------------------------------------------
// Folders

void FatVolume::openFolder(uint32_t start, FatDirCursor* cursor) const {
  *cursor = FatDirCursor{};
  cursor->start = start;
  cursor->cluster = start;
}

FRESULT FatVolume::locate(FatDirCursor* cur, uint64_t* lba, uint16_t* offset) {
  if (cur->index >= kMaxEntries) return FR_NO_FILE;
  if (cur->start == 0) {
    if (type_ == 32) return FR_INT_ERR;
    if (cur->index >= rootEntries_) return FR_NO_FILE;
    *lba = rootStart_ + cur->index / kSlotsPerSector;
    *offset = static_cast<uint16_t>((cur->index % kSlotsPerSector) * kDirEntrySize);
    return FR_OK;
  }
  uint32_t perCluster = clusterBytes() / kDirEntrySize;
  uint32_t want = cur->index / perCluster;
  if (cur->cluster == 0 || cur->clusterIndex > want) {
    cur->cluster = cur->start;
    cur->clusterIndex = 0;
  }
  while (cur->clusterIndex < want) {
    uint32_t n;
    uint32_t before = clock_;
    FRESULT r = nextCluster(cur->cluster, &n);
    if (r != FR_OK) return r;
    // With clusters of several sectors the folder's own sectors push the FAT sector out before
    // the next step needs it: it goes first, so that an entry running over the boundary keeps
    // both its sectors cached. (With one-sector clusters it is kept: it serves the next step.)
    if (sectorsPerCluster_ > 1) {
      for (auto& s : cache_) {
        if (s.valid && s.age > before && !s.dirtyFat) s.age = 0;
      }
    }
    if (n == 0) return FR_NO_FILE;
    cur->cluster = n;
    ++cur->clusterIndex;
  }
  if (!validCluster(cur->cluster)) return FR_INT_ERR;
  uint32_t within = cur->index % perCluster;
  *lba = clusterSector(cur->cluster) + within / kSlotsPerSector;
  *offset = static_cast<uint16_t>((within % kSlotsPerSector) * kDirEntrySize);
  return FR_OK;
}

void FatVolume::advance(FatDirCursor* cur) { ++cur->index; }

FatVolume::Step FatVolume::take(Gather& g, const uint8_t* e, uint32_t here, uint64_t lba,
                                uint16_t off, uint32_t folder, bool every, FatEntry* out) const {
  if (e[kDirName] == kDirEndMark) return Step::kEnd;
  if (e[kDirName] == kDirDeleted) {
    g.expect = 0;
    return Step::kMore;
  }
  uint8_t attr = e[kDirAttr];
  if ((attr & 0x3F) == kAttrLongName) {
    uint8_t ord = e[kLfnOrder];
    if (ord & kLfnLast) {
      ord &= kLfnOrderMask;
      if (ord == 0 || ord > 20) {
        g.expect = 0;
        return Step::kMore;
      }
      g.expect = ord;
      g.sum = e[kLfnChecksum];
      g.first = here;
      g.firstSector = lba;
      g.length = 0;
      for (auto& c : g.buf) c = 0;
    } else if (g.expect <= 0 || ord != g.expect || e[kLfnChecksum] != g.sum) {
      g.expect = 0;
      return Step::kMore;
    }
    size_t at = static_cast<size_t>(ord - 1) * kLfnUnits;
    for (int k = 0; k < kLfnUnits; ++k) {
      char16_t ch = static_cast<char16_t>(read16(e + kLfnUnit[k]));
      g.buf[at + k] = ch;
      if (ch == 0) break;
      if (at + k + 1 > g.length) g.length = at + k + 1;
    }
    g.expect = ord - 1;
    if (g.expect == 0) g.expect = -1;  // complete: the 8.3 slot must follow
    return Step::kMore;
  }
  // An 8.3 slot.
  bool dot = e[kDirName] == '.';
  if ((attr & 0x08) || (dot && !every)) {
    g.expect = 0;
    return Step::kMore;
  }
  FatEntry& en = *out;
  en.longName.clear();
  std::memcpy(en.shortName, e + kDirName, kDirNameSize);
  if (g.expect == -1 && FatName::checksum(e) == g.sum) {
    size_t n = 0;
    while (n < g.length && g.buf[n] != 0) ++n;
    en.longName.assign(g.buf, n);
    en.firstSlot = g.first;
    en.firstSector = g.firstSector;
  } else {
    en.firstSlot = here;
    en.firstSector = lba;
  }
  g.expect = 0;
  // A long name that would not lead back here gives way to the 8.3 name; an entry with
  // neither is never handed out (nor found), and stays on the card as it is.
  if (!en.longName.empty() && !FatName::usable(en.longName)) en.longName.clear();
  if (!every && en.longName.empty() && !FatName::usable(FatName::shortText16(e, 0))) {
    return Step::kMore;
  }
  en.attr = attr;
  en.caseBits = e[kDirCaseBits] & (FatName::kLowerBase | FatName::kLowerExt);
  en.firstCluster = firstCluster(e, type_);
  en.size = read32(e + kDirFileSize);
  en.time = read16(e + kDirWriteTime);
  en.date = read16(e + kDirWriteDate);
  en.folder = folder;
  en.slot = here;
  en.sector = lba;
  en.offset = off;
  return Step::kEntry;
}

FRESULT FatVolume::next(FatDirCursor* cur, FatEntry* out, bool every) {
  Gather g;
  for (;;) {
    uint64_t lba;
    uint16_t off;
    FRESULT r = locate(cur, &lba, &off);
    if (r != FR_OK) return r;
    const uint8_t* s = sector(lba);
    if (!s) return FR_DISK_ERR;
    uint32_t here = cur->index;
    advance(cur);
    Step step = take(g, s + off, here, lba, off, cur->start, every, out);
    if (step == Step::kMore) continue;
    if (step == Step::kEntry) return FR_OK;
    cur->index = kMaxEntries;  // the end mark: nothing follows
    return FR_NO_FILE;
  }
}

void FatVolume::noteEntry(const FatEntry& entry) {
  if (!hintValid_ || hintFolder_ != entry.folder) hintPath_ = false;
  if (entry.folder == rootFolder()) {
    hintPath_ = true;  // the root is the only folder reached by no component
    hintPathHash_ = FatName::kPathHash;
  }
  hintValid_ = true;
  hintFolder_ = entry.folder;
  hintSlot_ = entry.firstSlot;
  hintEntry_ = true;
  hintShort_ = entry.slot;
  hintFirstSector_ = entry.firstSector;
  hintSector_ = entry.sector;
}

void FatVolume::notePath(uint32_t folder, uint64_t pathHash) {
  if (!hintValid_ || hintFolder_ != folder) {
    hintValid_ = true;
    hintFolder_ = folder;
    hintSlot_ = 0;
    hintEntry_ = false;
  }
  hintPath_ = true;
  hintPathHash_ = pathHash;
}

namespace {
bool nameMatches(const FatEntry& e, const std::u16string& name) {
  return (!e.longName.empty() && FatName::same(e.longName, name)) ||
         FatName::same(FatName::shortText16(e.shortName, 0), name);
}
}  // namespace

FRESULT FatVolume::recall(const std::u16string& name, FatEntry* out) {
  if (!hintValid_ || !hintEntry_ || hintShort_ < hintSlot_) return FR_NO_FILE;
  // Slot i lies in sector i / 16 of the folder. An entry spans three sectors at most (20
  // long-name slots and its 8.3 slot); the middle one is known only within one cluster (or
  // in the fixed root).
  uint32_t firstPart = hintSlot_ / kSlotsPerSector, lastPart = hintShort_ / kSlotsPerSector;
  if (lastPart - firstPart > 2) return FR_NO_FILE;
  if (lastPart - firstPart == 2) {
    bool oneRun =
        hintFolder_ == 0 || (hintFirstSector_ >= dataStart_ && hintSector_ >= dataStart_ &&
                             (hintFirstSector_ - dataStart_) / sectorsPerCluster_ ==
                                 (hintSector_ - dataStart_) / sectorsPerCluster_);
    if (!oneRun || hintSector_ != hintFirstSector_ + 2) return FR_NO_FILE;
  }
  Gather g;
  for (uint32_t i = hintSlot_; i <= hintShort_; ++i) {
    uint32_t part = i / kSlotsPerSector;
    uint64_t lba = part == firstPart  ? hintFirstSector_
                   : part == lastPart ? hintSector_
                                      : hintFirstSector_ + 1;
    const uint8_t* s = sector(lba);
    if (!s) return FR_DISK_ERR;
    uint16_t off = static_cast<uint16_t>((i % kSlotsPerSector) * kDirEntrySize);
    Step step = take(g, s + off, i, lba, off, hintFolder_, false, out);
    if (step == Step::kMore) continue;
    if (step == Step::kEnd) return FR_NO_FILE;
    // The whole entry, exactly where it was, and the one asked for.
    if (i != hintShort_ || out->firstSlot != hintSlot_) return FR_NO_FILE;
    return nameMatches(*out, name) ? FR_OK : FR_NO_FILE;
  }
  return FR_NO_FILE;
}

FRESULT FatVolume::find(uint32_t folder, const std::u16string& name, FatEntry* out) {
  bool hinted = hintValid_ && hintFolder_ == folder;
  uint32_t from = hinted ? hintSlot_ : 0;
  FatDirCursor cur;
  openFolder(folder, &cur);
  cur.index = from;
  if (hinted && hintEntry_ && folder != 0 && hintFirstSector_ >= dataStart_) {
    // The cluster of the start is known: no walk along the chain up to it.
    uint32_t c = static_cast<uint32_t>((hintFirstSector_ - dataStart_) / sectorsPerCluster_) + 2;
    if (validCluster(c)) {
      cur.cluster = c;
      cur.clusterIndex = from / (clusterBytes() / kDirEntrySize);
    }
  }
  for (;;) {
    FRESULT r = next(&cur, out);
    if (r == FR_NO_FILE) break;
    if (r != FR_OK) return r;
    if (nameMatches(*out, name)) return FR_OK;
  }
  // The entries before the start.
  openFolder(folder, &cur);
  while (from > 0) {
    FRESULT r = next(&cur, out);
    if (r != FR_OK) return r;
    if (out->firstSlot >= from) break;
    if (nameMatches(*out, name)) return FR_OK;
  }
  return FR_NO_FILE;
}

bool FatVolume::identify(const char* path, uint64_t* hash, uint64_t* parentHash,
                         std::u16string* last) {
  auto sep = [](char c) { return c == '/' || c == '\\'; };
  *hash = *parentHash = FatName::kPathHash;
  const char* q = path;
  while (*q && sep(*q)) ++q;
  while (*q) {
    const char* end = q;
    while (*end && !sep(*end)) ++end;
    bool creatable;
    if (!FatName::parse(q, static_cast<size_t>(end - q), last, &creatable)) return false;
    *parentHash = *hash;
    *hash = FatName::addToPath(*hash, *last);
    q = end;
    while (*q && sep(*q)) ++q;
  }
  return true;
}

bool FatVolume::knownFolder(const char* path, uint32_t* start) {
  if (!hintPath_) return false;
  uint64_t hash, parentHash;
  std::u16string last;
  if (!identify(path, &hash, &parentHash, &last) || hash != hintPathHash_) return false;
  *start = hintFolder_;
  return true;
}

FRESULT FatVolume::lookup(const char* path, FatLookup* out, bool creating) {
  *out = FatLookup{};
  uint32_t folder = rootFolder();
  out->trail.push_back(folder);
  const char* p = path;
  auto sep = [](char c) { return c == '/' || c == '\\'; };
  while (*p && sep(*p)) ++p;
  if (!*p) {
    out->isRoot = true;
    out->found = true;
    out->parent = folder;
    out->hashed = true;
    out->pathHash = FatName::kPathHash;
    return FR_OK;
  }
  // The path's identity and that of its parent, read off the text alone. A component that
  // is no valid name leaves it to the walk below to say so where it gets there.
  {
    uint64_t hash, parentHash;
    std::u16string name;
    if (identify(p, &hash, &parentHash, &name)) {
      out->hashed = true;
      out->pathHash = hash;
      if (hintPath_ && hintPathHash_ == parentHash) {
        FatEntry e;
        FRESULT r = recall(name, &e);
        if (r == FR_DISK_ERR) return r;
        if (r == FR_OK) {
          out->parent = hintFolder_;
          // Moved, not copied: a long name takes 512 bytes of the heap.
          out->lastName = std::move(name);
          out->found = true;
          out->entry = std::move(e);
          return FR_OK;
        }
      }
    }
  }
  uint64_t hash = FatName::kPathHash;
  for (;;) {
    const char* end = p;
    while (*end && !sep(*end)) ++end;
    std::u16string name;
    bool creatable;
    if (!FatName::parse(p, static_cast<size_t>(end - p), &name, &creatable)) {
      return FR_INVALID_NAME;
    }
    const char* rest = end;
    while (*rest && sep(*rest)) ++rest;
    bool last = !*rest;
    FatEntry e;
    // The last component of a path to be created: one pass that also prepares the creation.
    FRESULT r = last && creating ? survey(folder, name, &e, &out->plan) : find(folder, name, &e);
    if (r != FR_OK && r != FR_NO_FILE) return r;
    // A name no new entry may take is looked for only among what is there.
    if (r == FR_NO_FILE && !creatable) return FR_INVALID_NAME;
    if (last) {
      out->parent = folder;
      out->lastName = std::move(name);
      out->found = r == FR_OK;
      if (out->found) {
        noteEntry(e);  // folders passed on the way do not move the start of the next search
        notePath(folder, hash);
        out->entry = std::move(e);
      }
      return FR_OK;
    }
    if (r == FR_NO_FILE || !e.isFolder()) return FR_NO_PATH;
    if (!validCluster(e.firstCluster)) {  // only ".." may name the root by 0
      return FR_INT_ERR;
    } else {
      folder = e.firstCluster;
    }
    hash = FatName::addToPath(hash, name);
    out->trail.push_back(folder);
    p = rest;
  }
}

FRESULT FatVolume::isEmptyFolder(uint32_t start, bool* empty) {
  FatDirCursor cur;
  openFolder(start, &cur);
  FatEntry e;
  for (;;) {
    FRESULT r = next(&cur, &e, true);
    if (r == FR_NO_FILE) {
      *empty = true;
      return FR_OK;
    }
    if (r != FR_OK) return r;
    if (std::memcmp(e.shortName, ".          ", 11) != 0 &&
        std::memcmp(e.shortName, "..         ", 11) != 0) {
      *empty = false;
      return FR_OK;
    }
  }
}

FRESULT FatVolume::survey(uint32_t folder, const std::u16string& name, FatEntry* out,
                          FatCreatePlan* plan, const FatEntry* skip) {
  *plan = FatCreatePlan{};
  uint8_t basis[11];
  uint8_t caseBits = 0;
  bool needsLong = false;
  const bool fits = FatName::toShort(name, basis, &caseBits, &needsLong);
  const uint32_t longSlots =
      fits && !needsLong ? 0 : static_cast<uint32_t>((name.size() + kLfnUnits - 1) / kLfnUnits);
  const uint32_t wanted = longSlots + 1;
  // Tails 1..99 that names in the folder already carry: bit n of `taken`.
  uint16_t values[FatCreatePlan::kTails + 1] = {};
  uint8_t taken[(FatCreatePlan::kTails + 8) / 8] = {};
  if (!fits) {
    for (int n = 1; n <= FatCreatePlan::kTails; ++n) {
      values[n] = static_cast<uint16_t>(FatName::tailValue(name, n));
    }
  }

  FatDirCursor cur;
  openFolder(folder, &cur);
  FatDirCursor runFirst;
  uint32_t runLength = 0;
  bool runFound = false;
  Gather g;
  for (;;) {
    uint64_t lba;
    uint16_t off;
    FRESULT r = locate(&cur, &lba, &off);
    if (r == FR_NO_FILE) break;  // the end of the chain (or of the fixed root)
    if (r != FR_OK) return r;
    const uint8_t* s = sector(lba);
    if (!s) return FR_DISK_ERR;
    const uint8_t* e = s + off;
    if (e[kDirName] == kDirEndMark) break;  // it and every slot after it are free
    if (e[kDirName] == kDirDeleted) {
      if (!runFound && runLength++ == 0) runFirst = cur;
      if (runLength == wanted) runFound = true;
    } else {
      runLength = 0;
      unsigned value;
      if (!fits && (e[kDirAttr] & 0x3F) != kAttrLongName && FatName::tailShape(basis, e, &value)) {
        for (int n = 1; n <= FatCreatePlan::kTails; ++n) {
          if (values[n] != value) continue;
          uint8_t tailed[11];
          FatName::withTail(basis, name, n, tailed);
          if (std::memcmp(tailed, e + kDirName, kDirNameSize) == 0)
            taken[n / 8] |= static_cast<uint8_t>(1 << (n % 8));
        }
      }
    }
    uint32_t here = cur.index;
    ++cur.index;
    if (take(g, e, here, lba, off, folder, false, out) == Step::kEntry && nameMatches(*out, name) &&
        !(skip && out->slot == skip->slot)) {
      return FR_OK;
    }
  }
  // No run long enough inside: one starts at the end (continuing free slots there, if any)
  // and runs on into the slots after the end mark and into new clusters.
  if (!runFound && runLength == 0) runFirst = cur;

  plan->ready = true;
  plan->folder = folder;
  plan->run = runFirst;
  plan->longSlots = longSlots;
  plan->caseBits = caseBits;
  std::memcpy(plan->shortName, basis, 11);
  if (!fits) {
    int n = 1;
    while (n <= FatCreatePlan::kTails && (taken[n / 8] & (1 << (n % 8)))) ++n;
    if (n > FatCreatePlan::kTails) {
      plan->result = FR_DENIED;
    } else {
      FatName::withTail(basis, name, n, plan->shortName);
    }
    plan->caseBits = 0;
  }
  return FR_NO_FILE;
}

FRESULT FatVolume::growFolder(FatDirCursor* cur) {
  // cur->cluster is the last cluster of the folder.
  uint32_t fresh;
  FRESULT r = allocate(cur->cluster, &fresh);  // linked when the FAT is written, after the zeros
  if (r != FR_OK) return r;
  uint8_t zero[kSector] = {};
  for (uint32_t i = 0; i < sectorsPerCluster_; ++i) {
    if (!writeData(clusterSector(fresh) + i, zero, BlockDevice::kFolder)) return FR_DISK_ERR;
  }
  return FR_OK;
}

FRESULT FatVolume::addEntry(const FatLookup& at, const uint8_t model[32], FatEntry* out,
                            const FatEntry* replacing) {
  const uint32_t folder = at.parent;
  const std::u16string& name = at.lastName;
  if (replacing && replacing->folder != folder) replacing = nullptr;
  FatCreatePlan plan = at.plan;
  if (!plan.ready || plan.folder != folder || replacing) {
    FatEntry there;
    FRESULT r = survey(folder, name, &there, &plan, replacing);
    if (r == FR_OK) return FR_EXIST;
    if (r != FR_NO_FILE) return r;
  }
  if (plan.result != FR_OK) return plan.result;
  hintValid_ = false;
  forgetPlace();
  const uint32_t longSlots = plan.longSlots;
  const uint32_t wanted = longSlots + 1;

  // Where the run's slots lie, growing the folder where it ends. Every one of them is free:
  // the search saw it deleted, or it lies after the end mark.
  struct Where {
    uint64_t lba;
    uint16_t off;
  };
  Where where[FatCreatePlan::kMaxSlots];
  FatDirCursor cur = plan.run;
  const uint32_t runStart = cur.index;
  for (uint32_t n = 0; n < wanted;) {
    uint64_t lba;
    uint16_t off;
    FRESULT r = locate(&cur, &lba, &off);
    if (r == FR_NO_FILE) {
      if (folder == 0 || cur.index >= kMaxEntries) return FR_DENIED;
      r = growFolder(&cur);
      if (r != FR_OK) return r;
      continue;
    }
    if (r != FR_OK) return r;
    where[n++] = {lba, off};
    ++cur.index;
  }

  // Slot contents, then the sectors written from the last to the first: the 8.3 slot (last
  // in the run) reaches the card before its long-name slots.
  const uint8_t* shortName = plan.shortName;
  const uint8_t caseBits = plan.caseBits;
  uint8_t sum = FatName::checksum(shortName);
  auto fill = [&](uint32_t i, uint8_t* e) {
    std::memset(e, 0, kDirEntrySize);
    if (i == longSlots) {
      std::memcpy(e + kDirName, shortName, kDirNameSize);
      std::memcpy(e + kDirAttr, model + kDirAttr, kDirEntrySize - kDirAttr);
      e[kDirCaseBits] = static_cast<uint8_t>(
          (model[kDirCaseBits] & ~(FatName::kLowerBase | FatName::kLowerExt)) | caseBits);
      return;
    }
    uint32_t ord = longSlots - i;
    e[kLfnOrder] = static_cast<uint8_t>(ord | (i == 0 ? kLfnLast : 0));
    e[kLfnAttr] = kAttrLongName;
    e[kLfnChecksum] = sum;
    size_t at = static_cast<size_t>(ord - 1) * kLfnUnits;
    for (int k = 0; k < kLfnUnits; ++k) {
      uint16_t ch = at + k < name.size() ? name[at + k] : at + k == name.size() ? 0 : 0xFFFF;
      write16(e + kLfnUnit[k], ch);
    }
  };
  size_t i = wanted;
  while (i > 0) {
    uint64_t lba = where[i - 1].lba;
    uint8_t* s = sector(lba);
    if (!s) return FR_DISK_ERR;
    while (i > 0 && where[i - 1].lba == lba) {
      fill(static_cast<uint32_t>(i - 1), s + where[i - 1].off);
      --i;
    }
    FRESULT r = commit(lba);
    if (r != FR_OK) return r;
  }
  if (out) {
    // The entry as a listing would give it back.
    *out = FatEntry{};
    if (longSlots && FatName::usable(name)) out->longName = name;
    std::memcpy(out->shortName, shortName, 11);
    out->attr = model[kDirAttr];
    out->caseBits = caseBits;
    out->firstCluster = firstCluster(model, type_);
    out->size = read32(model + kDirFileSize);
    out->time = read16(model + kDirWriteTime);
    out->date = read16(model + kDirWriteDate);
    out->folder = folder;
    out->firstSlot = runStart;
    out->slot = runStart + longSlots;
    out->firstSector = where[0].lba;
    out->sector = where[longSlots].lba;
    out->offset = where[longSlots].off;
  }
  return FR_OK;
}

FRESULT FatVolume::removeEntry(const FatEntry& entry) {
  hintValid_ = false;
  forgetPlace();
  FatDirCursor cur;
  openFolder(entry.folder, &cur);
  struct Where {
    uint64_t lba;
    uint16_t off;
  };
  std::vector<Where> where;
  for (cur.index = entry.firstSlot; cur.index <= entry.slot; ++cur.index) {
    uint64_t lba;
    uint16_t off;
    FRESULT r = locate(&cur, &lba, &off);
    if (r != FR_OK) return r == FR_NO_FILE ? FR_INT_ERR : r;
    where.push_back({lba, off});
  }
  // The 8.3 slot's sector first: the entry disappears at once.
  size_t i = where.size();
  while (i > 0) {
    uint64_t lba = where[i - 1].lba;
    uint8_t* s = sector(lba);
    if (!s) return FR_DISK_ERR;
    while (i > 0 && where[i - 1].lba == lba) {
      s[where[i - 1].off + kDirName] = kDirDeleted;
      --i;
    }
    FRESULT r = commit(lba);
    if (r != FR_OK) return r;
  }
  return FR_OK;
}

FRESULT FatVolume::updateEntry(uint64_t lba, uint16_t offset, const uint8_t model[32]) {
  uint8_t* s = sector(lba);
  if (!s) return FR_DISK_ERR;
  std::memcpy(s + offset + kDirAttr, model + kDirAttr, kDirEntrySize - kDirAttr);
  return commit(lba);
}
