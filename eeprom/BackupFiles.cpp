#include "eeprom/BackupFiles.h"

#include <cstdio>

#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "ui/Popup.h"

namespace BackupFiles {

std::string firstFreeName(const std::string& prefix, const char* suffix) {
  for (unsigned n = 0;; ++n) {
    char number[12];
    std::snprintf(number, sizeof number, "%02u", n);
    const std::string name = prefix + number + suffix;
    FileHandle* file = sdFs ? sdFs->open(name.c_str(), O_RDONLY_) : nullptr;
    if (file == nullptr) return name;
    file->close();
  }
}

bool choose(const char* folder, const char* lower, const char* upper, const char* noneFound,
            std::string* path) {
  Popup::Loading("Searching for files..");
  DirHandle* dir = sdFs ? sdFs->opendir(folder) : nullptr;
  if (dir == nullptr) {
    Popup::Error("Error", "Folder open failed", 0);
    return false;
  }
  std::string names[MAX_LISTED];
  unsigned count = 0;
  while (count < MAX_LISTED) {
    const struct dirent* entry = dir->readdir();
    if (entry == nullptr) break;
    const std::string full = std::string(folder) + "/" + entry->d_name;
    FILINFO info = {};
    if (f_stat(full.c_str(), &info) != FR_OK || (info.fattrib & AM_ARC) == 0) continue;
    if (full.find(lower) == std::string::npos && full.find(upper) == std::string::npos) continue;
    names[count++] = entry->d_name;
  }
  dir->closedir();
  if (count == 0) {
    Popup::InfoBox("Restoring", std::string(noneFound) + folder);
    return false;
  }
  const uint32_t chosen = Popup::Menu("Choose a file", names, nullptr, count);
  if (chosen >= count) return false;
  *path = std::string(folder) + "/" + names[chosen];
  return true;
}

}  // namespace BackupFiles
