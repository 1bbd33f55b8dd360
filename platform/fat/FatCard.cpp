#include "platform/fat/FatCard.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/LittleEndian.h"
#include "platform/fat/FatHooks.h"
#include "platform/fat/FatLayout.h"
#include "platform/fat/FatName.h"
#include "platform/ff.h"

namespace {
using LittleEndian::write16;
using namespace FatLayout;

// Gives a name's room back (assigning an empty string would keep it).
void release(std::u16string* name) { std::u16string().swap(*name); }

void fillStat(const FatEntry& e, FatStat* out) {
  out->size = e.isFolder() ? 0 : e.size;
  out->date = e.date;
  out->time = e.time;
  out->attr = e.attr & 0x3F;
  out->shortName = FatName::shortText(e.shortName, e.caseBits);
  // The long name converted where it is, not copied first.
  out->name = e.longName.empty() ? FatName::toUtf8(FatName::fromLatin1(out->shortName))
                                 : FatName::toUtf8(e.longName);
}
}  // namespace

FatCard::~FatCard() { unmount(); }

FRESULT FatCard::mount(BlockDevice* device) {
  unmount();
  return volume_.mount(device);
}

void FatCard::unmount() {
  if (volume_.mounted()) {
    // Whatever can still be written is: a card being let go has nobody left to tell of a
    // failure (a file that must know closes first).
    for (auto& f : files_) (void)f->sync();
    (void)volume_.sync();
  }
  files_.clear();
  volume_.unmount();
}

FRESULT FatCard::resolve(const char* path, FatLookup* at, bool creating) {
  if (!volume_.mounted()) return FR_NO_FILESYSTEM;
  return volume_.lookup(path, at, creating);
}

FRESULT FatCard::existing(const char* path, FatLookup* at) {
  FRESULT r = resolve(path, at);
  if (r != FR_OK) return r;
  if (at->isRoot) return FR_INVALID_NAME;
  return at->found ? FR_OK : FR_NO_FILE;
}

bool FatCard::openForWrite(uint64_t sector, uint16_t offset) const {
  for (const auto& f : files_) {
    if ((f->mode() & FatFile::kWrite) && f->entrySector() == sector && f->entryOffset() == offset) {
      return true;
    }
  }
  return false;
}

void FatCard::newModel(uint8_t attr, uint8_t model[32]) const {
  std::memset(model, 0, kDirEntrySize);
  uint16_t date, time;
  FatVolume::stamp(FatHooks::now(), &date, &time);
  model[kDirAttr] = attr;
  write16(model + kDirCreateTime, time);
  write16(model + kDirCreateDate, date);
  write16(model + kDirAccessDate, date);
  write16(model + kDirWriteTime, time);
  write16(model + kDirWriteDate, date);
}

FRESULT FatCard::open(const char* path, int flags, FatFile** out) {
  *out = nullptr;
  unsigned mode = (flags & kReadWrite)   ? FatFile::kRead | FatFile::kWrite
                  : (flags & kWriteOnly) ? FatFile::kWrite
                                         : FatFile::kRead;
  bool writing = mode & FatFile::kWrite;
  FatLookup at;
  FRESULT r = resolve(path, &at, writing && (flags & kCreate));
  if (r != FR_OK) return r;
  if (at.isRoot) return FR_INVALID_NAME;
  FatEntry entry;
  if (!at.found) {
    if (!(flags & kCreate) || !writing) return FR_NO_FILE;
    uint8_t model[32];
    newModel(AM_ARC, model);
    r = volume_.addEntry(at, model, &entry);
    if (r == FR_OK) r = volume_.sync();
    if (r != FR_OK) return r;
  } else {
    entry = std::move(at.entry);
    if (entry.isFolder()) return FR_NO_FILE;
    if ((flags & kCreate) && (flags & kExclusive)) return FR_EXIST;
    if (writing && (entry.attr & AM_RDO)) return FR_DENIED;
    // One writer per file: two would each write their own chain back.
    if (writing && openForWrite(entry.sector, entry.offset)) return FR_LOCKED;
    if (writing && (flags & kTruncate) && (entry.size != 0 || entry.firstCluster != 0)) {
      // The entry is emptied first, then its clusters are given back.
      uint32_t chain = entry.firstCluster;
      uint8_t model[32];
      if (!volume_.readEntry(entry.sector, entry.offset, model)) return FR_DISK_ERR;
      uint16_t date, time;
      FatVolume::stamp(FatHooks::now(), &date, &time);
      model[kDirAttr] |= AM_ARC;
      setFirstCluster(model, 0, volume_.fatType());
      write16(model + kDirWriteTime, time);
      write16(model + kDirWriteDate, date);
      LittleEndian::write32(model + kDirFileSize, 0);
      r = volume_.updateEntry(entry.sector, entry.offset, model);
      if (r != FR_OK) return r;
      if (volume_.validCluster(chain)) r = volume_.freeChain(chain);
      if (r == FR_OK) r = volume_.sync();
      if (r != FR_OK) return r;
      entry.firstCluster = 0;
      entry.size = 0;
      entry.attr |= AM_ARC;
    }
  }
  if (entry.firstCluster != 0 && !volume_.validCluster(entry.firstCluster)) return FR_INT_ERR;
  // The file needs no name: the lookup's are given back before it takes its room.
  release(&at.lastName);
  release(&at.entry.longName);
  release(&entry.longName);
  // The slot as it is on the card, which the file's sync brings up to date: unread, the file
  // is not opened (a copy of zeros would be written over the entry's other fields).
  uint8_t slot[32];
  if (!volume_.readEntry(entry.sector, entry.offset, slot)) return FR_DISK_ERR;
  auto file = std::make_unique<FatFile>(&volume_, entry, slot, mode);
  if (flags & kAppend) file->seek(0, 2);
  *out = file.get();
  files_.push_back(std::move(file));
  return FR_OK;
}

FRESULT FatCard::close(FatFile* file) {
  auto it = std::find_if(files_.begin(), files_.end(),
                         [file](const std::unique_ptr<FatFile>& f) { return f.get() == file; });
  if (it == files_.end()) return FR_INVALID_OBJECT;
  FRESULT r = volume_.mounted() ? (*it)->sync() : FR_OK;
  files_.erase(it);
  return r;
}

FRESULT FatCard::stat(const char* path, FatStat* out) {
  FatLookup at;
  FRESULT r = existing(path, &at);
  if (r != FR_OK) return r;
  // The name looked for is given back before the name found is converted.
  release(&at.lastName);
  fillStat(at.entry, out);
  return FR_OK;
}

FRESULT FatCard::unlink(const char* path) {
  FatLookup at;
  FRESULT r = existing(path, &at);
  if (r != FR_OK) return r;
  const FatEntry& e = at.entry;
  if (e.attr & AM_RDO) return FR_DENIED;
  if (openForWrite(e.sector, e.offset)) return FR_LOCKED;
  if (e.isFolder()) {
    if (!volume_.validCluster(e.firstCluster)) return FR_INT_ERR;
    bool empty = false;
    r = volume_.isEmptyFolder(e.firstCluster, &empty);
    if (r != FR_OK) return r;
    if (!empty) return FR_DENIED;
  }
  r = volume_.removeEntry(e);
  if (r == FR_OK && volume_.validCluster(e.firstCluster)) r = volume_.freeChain(e.firstCluster);
  FRESULT s = volume_.sync();
  return r != FR_OK ? r : s;
}

FRESULT FatCard::rename(const char* from, const char* to) {
  FatLookup src;
  FRESULT r = existing(from, &src);
  if (r != FR_OK) return r;
  FatLookup dst;
  r = resolve(to, &dst, true);
  if (r != FR_OK) return r;
  const FatEntry& e = src.entry;
  // Names match whatever their case: the target may be the entry itself, under a name that
  // differs in case only (or is its 8.3 name). Then it gets the new spelling. Spelt as it is
  // already, or as the source path spells it, the name is taken like any other.
  const bool itself = dst.found && !dst.isRoot && dst.entry.folder == e.folder &&
                      dst.entry.slot == e.slot && dst.lastName != e.name() &&
                      dst.lastName != src.lastName;
  if (dst.isRoot || (dst.found && !itself)) return FR_EXIST;
  if (openForWrite(e.sector, e.offset)) return FR_LOCKED;
  bool moved = dst.parent != src.parent;
  if (e.isFolder() && moved) {
    // A folder never goes into itself or below itself: that would cut it off in a loop.
    if (std::find(dst.trail.begin(), dst.trail.end(), e.firstCluster) != dst.trail.end()) {
      return FR_DENIED;
    }
  }
  uint8_t model[32];
  if (!volume_.readEntry(e.sector, e.offset, model)) return FR_DISK_ERR;
  FatEntry added;
  r = volume_.addEntry(dst, model, &added, itself ? &e : nullptr);
  if (r != FR_OK) return abandon(r);
  // The old entry goes next; a cut here leaves two entries for the same data.
  r = volume_.removeEntry(e);
  if (r != FR_OK) return abandon(r);
  if (e.isFolder() && moved && volume_.validCluster(e.firstCluster)) {
    // Last, the moved folder's ".." names its new parent (0 for the root). A cut before this
    // leaves a stale "..", which no listing or path uses.
    uint64_t lba = volume_.clusterSector(e.firstCluster);
    uint8_t m[32];
    if (!volume_.readEntry(lba, kDirEntrySize, m)) return abandon(FR_DISK_ERR);
    if (std::memcmp(m + kDirName, "..         ", kDirNameSize) == 0) {
      uint32_t parent = dst.parent == volume_.rootFolder() ? 0 : dst.parent;
      setFirstCluster(m, parent, volume_.fatType());
      r = volume_.updateEntry(lba, kDirEntrySize, m);
      if (r != FR_OK) return abandon(r);
    }
  }
  return volume_.sync();
}

FRESULT FatCard::abandon(FRESULT first) {
  (void)volume_.sync();  // `first` says what went wrong; a later failure would say less
  return first;
}

FRESULT FatCard::mkdir(const char* path) {
  FatLookup at;
  FRESULT r = resolve(path, &at, true);
  if (r != FR_OK) return r;
  if (at.isRoot || at.found) return FR_EXIST;
  uint32_t c;
  r = volume_.allocate(0, &c);
  if (r != FR_OK) return abandon(r);
  uint8_t model[32];
  newModel(AM_DIR, model);
  uint8_t s[FatVolume::kSector] = {};
  uint8_t* dot = s;
  uint8_t* dotDot = s + kDirEntrySize;
  std::memcpy(dot, model, kDirEntrySize);
  std::memcpy(dot + kDirName, ".          ", kDirNameSize);
  setFirstCluster(dot, c, volume_.fatType());
  std::memcpy(dotDot, model, kDirEntrySize);
  std::memcpy(dotDot + kDirName, "..         ", kDirNameSize);
  uint32_t parent = at.parent == volume_.rootFolder() ? 0 : at.parent;
  setFirstCluster(dotDot, parent, volume_.fatType());
  uint64_t lba = volume_.clusterSector(c);
  bool ok = volume_.writeData(lba, s, BlockDevice::kFolder);
  std::memset(s, 0, sizeof s);
  for (uint32_t i = 1; ok && i < volume_.sectorsPerCluster(); ++i) {
    ok = volume_.writeData(lba + i, s, BlockDevice::kFolder);
  }
  // On a failure the new cluster is given back as far as the card lets: left marked, it is
  // space that no entry uses, which a check of the card reclaims.
  if (!ok) {
    (void)volume_.freeChain(c);
    return abandon(FR_DISK_ERR);
  }
  setFirstCluster(model, c, volume_.fatType());
  r = volume_.addEntry(at, model, nullptr);
  if (r != FR_OK) {
    (void)volume_.freeChain(c);
    return abandon(r);
  }
  return volume_.sync();
}

FRESULT FatCard::entryToChange(const char* path, FatEntry* entry, uint8_t model[32]) {
  FatLookup at;
  FRESULT r = existing(path, &at);
  if (r != FR_OK) return r;
  if (openForWrite(at.entry.sector, at.entry.offset)) return FR_LOCKED;
  if (!volume_.readEntry(at.entry.sector, at.entry.offset, model)) return FR_DISK_ERR;
  *entry = std::move(at.entry);
  return FR_OK;
}

FRESULT FatCard::chmod(const char* path, uint8_t attr, uint8_t mask) {
  mask &= AM_RDO | AM_HID | AM_SYS | AM_ARC;
  FatEntry e;
  uint8_t model[32];
  FRESULT r = entryToChange(path, &e, model);
  if (r != FR_OK) return r;
  model[kDirAttr] = uint8_t((model[kDirAttr] & ~mask) | (attr & mask));
  r = volume_.updateEntry(e.sector, e.offset, model);
  return r != FR_OK ? abandon(r) : volume_.sync();
}

FRESULT FatCard::utime(const char* path, uint16_t date, uint16_t time) {
  FatEntry e;
  uint8_t model[32];
  FRESULT r = entryToChange(path, &e, model);
  if (r != FR_OK) return r;
  write16(model + kDirWriteTime, time);
  write16(model + kDirWriteDate, date);
  r = volume_.updateEntry(e.sector, e.offset, model);
  return r != FR_OK ? abandon(r) : volume_.sync();
}

FRESULT FatCard::openFolder(const char* path, FatDirCursor* out) {
  if (!volume_.mounted()) return FR_NO_FILESYSTEM;
  // The folder listed or searched last, opened again (the browser's every page): no walk.
  uint32_t known;
  if (volume_.knownFolder(path, &known)) {
    volume_.openFolder(known, out);
    return FR_OK;
  }
  FatLookup at;
  FRESULT r = resolve(path, &at);
  if (r != FR_OK) return r;
  if (at.isRoot) {
    volume_.openFolder(volume_.rootFolder(), out);
    return FR_OK;
  }
  if (!at.found) return FR_NO_PATH;
  if (!at.entry.isFolder()) return FR_NO_PATH;
  uint32_t start = at.entry.firstCluster;
  if (!volume_.validCluster(start)) return FR_INT_ERR;  // only ".." may name the root by 0
  volume_.openFolder(start, out);
  // What the listing gives can be looked up by its path without walking the path again.
  if (at.hashed) volume_.notePath(start, at.pathHash);
  return FR_OK;
}

FRESULT FatCard::readFolder(FatDirCursor* cursor, FatStat* out) {
  if (!volume_.mounted()) return FR_NO_FILESYSTEM;
  FatEntry e;
  FRESULT r = volume_.next(cursor, &e);
  if (r != FR_OK) return r;
  volume_.noteEntry(e);
  fillStat(e, out);
  return FR_OK;
}
