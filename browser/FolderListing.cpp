#include "browser/FolderListing.h"

#include <algorithm>

#include "platform/SDFileSystem.h"

namespace {

uint32_t distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::string FolderListing::joined(const std::string& folder, std::string_view name) {
  std::string full;
  full.reserve(folder.size() + 1 + name.size());
  full.append(folder).append(1, '/').append(name);
  return full;
}

unsigned FolderListing::fileCount(std::string folder) {
  redraw = true;
  const bool current = folder == path;
  DirHandle* dir = sdFs ? sdFs->opendir(folder.c_str()) : nullptr;
  if (!dir) {
    if (current) folderLost = true;
    return 0;
  }
  unsigned count = 0;
  if (current) {
    // The count's pass lays the marks down for the pages drawn after it.
    forgetPlaces();
    focus_ = readIndex_ = 0;
    while (readEntry(dir)) {
    }
    count = readIndex_;
  } else {
    while (dir->readdir()) count++;
  }
  dir->closedir();
  return count;
}

bool FolderListing::selectedName(std::string* name) {
  const uint32_t index = first + cursor;
  DirHandle* dir = openAt(index);
  if (!dir) return false;
  struct dirent* entry = readIndex_ == index ? readEntry(dir) : nullptr;
  if (entry) *name = entry->d_name;
  dir->closedir();
  return entry != nullptr;
}

void FolderListing::keepCursorInFolder() {
  if (first + cursor < entryCount) return;
  if (entryCount == 0) {
    first = cursor = 0;
    return;
  }
  const uint32_t last = entryCount - 1;
  first = last - last % kPageSize;
  cursor = last % kPageSize;
}

DirHandle* FolderListing::openAt(uint32_t index) {
  DirHandle* dir = sdFs ? sdFs->opendir(path.c_str()) : nullptr;
  if (!dir) {
    folderLost = true;
    return nullptr;
  }
  focus_ = index - index % kPageSize;
  // The nearest place at or before the entry.
  uint32_t from = 0;
  const DirSpot* place = nullptr;
  const uint32_t mark = std::min<uint32_t>(index / markSpacing_, markCount_);
  if (mark > 0) {
    from = mark * markSpacing_;
    place = &marks_[mark - 1];
  }
  for (uint32_t i = 0; i < nearCount_; i++) {
    if (near_[i].index <= index && near_[i].index > from) {
      from = near_[i].index;
      place = &near_[i].spot;
    }
  }
  readIndex_ = 0;
  if (place) {
    const DirPosition at{stamp_, *place};
    if (dir->seek(at)) {
      readIndex_ = from;
    } else {
      // The card was written since: every place kept may be wrong now. The listing reads
      // from the start and keeps new ones.
      forgetPlaces();
    }
  }
  while (readIndex_ < index) {
    if (readIndex_ % kPageSize == 0) keepPlace(dir);
    if (!readEntry(dir)) break;
  }
  if (readIndex_ == index && index % kPageSize == 0) keepPlace(dir);
  return dir;
}

struct dirent* FolderListing::readEntry(DirHandle* dir) {
  const bool atMark = readIndex_ == (markCount_ + 1u) * markSpacing_;
  const DirPosition here = atMark ? dir->tell() : DirPosition{};
  struct dirent* entry = dir->readdir();
  if (!entry) return nullptr;
  // A mark only where there is an entry: the folder's end thins none out.
  if (atMark) keepStamp(here.stamp);
  if (atMark && markCount_ == kMarks) {
    // Every other mark goes and the rest lie twice as far apart.
    for (uint32_t k = 0; k < kMarks / 2; k++) marks_[k] = marks_[2 * k + 1];
    markCount_ = kMarks / 2;
    markSpacing_ *= 2;
  }
  if (atMark && readIndex_ == (markCount_ + 1u) * markSpacing_) marks_[markCount_++] = here.spot;
  readIndex_++;
  return entry;
}

void FolderListing::keepPlace(DirHandle* dir) {
  const DirPosition here = dir->tell();
  keepStamp(here.stamp);
  Place* slot = nullptr;
  for (uint32_t i = 0; i < nearCount_ && !slot; i++) {
    if (near_[i].index == readIndex_) slot = &near_[i];
  }
  if (!slot && nearCount_ < kNear) slot = &near_[nearCount_++];
  if (!slot) {
    // The place farthest from the page last opened gives way, unless this one is farther.
    slot = &near_[0];
    for (uint32_t i = 1; i < kNear; i++) {
      if (distance(near_[i].index, focus_) > distance(slot->index, focus_)) slot = &near_[i];
    }
    if (distance(readIndex_, focus_) >= distance(slot->index, focus_)) return;
  }
  *slot = Place{readIndex_, here.spot};
}

void FolderListing::keepStamp(const DirStamp& stamp) {
  if (markCount_ + nearCount_ > 0 && stamp == stamp_) return;
  forgetPlaces();
  stamp_ = stamp;
}

void FolderListing::forgetPlaces() {
  markCount_ = nearCount_ = 0;
  markSpacing_ = kPageSize;
}
