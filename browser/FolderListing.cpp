#include "browser/FolderListing.h"

#include "platform/SDFileSystem.h"

std::string FolderListing::joined(const std::string& folder, std::string_view name) {
  std::string full;
  full.reserve(folder.size() + 1 + name.size());
  full.append(folder).append(1, '/').append(name);
  return full;
}

unsigned FolderListing::fileCount(std::string folder) {
  redraw = true;
  DirHandle* dir = sdFs ? sdFs->opendir(folder.c_str()) : nullptr;
  if (!dir) {
    if (folder == path) folderLost = true;
    return 0;
  }
  unsigned count = 0;
  while (dir->readdir()) count++;
  dir->closedir();
  return count;
}

bool FolderListing::selectedName(std::string* name) {
  DirHandle* dir = sdFs ? sdFs->opendir(path.c_str()) : nullptr;
  if (!dir) {
    folderLost = true;
    return false;
  }
  struct dirent* entry = nullptr;
  for (uint32_t i = 0; i <= first + cursor; i++) {
    entry = dir->readdir();
    if (!entry) break;
  }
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
