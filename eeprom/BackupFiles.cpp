#include "eeprom/BackupFiles.h"

#include <cstdio>
#include <string_view>

#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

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
  // The next entry offered, or none at the end.
  auto next = [&]() -> const struct dirent* {
    for (;;) {
      const struct dirent* entry = dir->readdir();
      if (entry == nullptr) return nullptr;
      const std::string full = std::string(folder) + "/" + entry->d_name;
      FILINFO info = {};
      if (f_stat(full.c_str(), &info) != FR_OK || (info.fattrib & AM_ARC) == 0) continue;
      if (full.find(lower) != std::string::npos || full.find(upper) != std::string::npos)
        return entry;
    }
  };
  // Each name only as far as its row of the menu can show it (as many characters as rowBytes
  // counts, four bytes each): ten names of 255 bytes would not fit the heap. The chosen one
  // is read again whole.
  const size_t shown = TextFit::rowBytes(Popup::menuEntryRoom()) / 4;
  std::string names[kMaxListed];
  unsigned count = 0;
  while (count < kMaxListed) {
    const struct dirent* entry = next();
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    size_t cut = 0;
    for (size_t k = 0; k < shown && cut < name.size(); ++k)
      cut += TextFit::characterBytes(name, cut);
    names[count++].assign(name.substr(0, cut));
  }
  dir->closedir();
  if (count == 0) {
    Popup::InfoBox("Restoring", std::string(noneFound) + folder);
    return false;
  }
  const uint32_t chosen = Popup::Menu("Choose a file", names, nullptr, count);
  for (std::string& name : names) std::string().swap(name);
  if (chosen >= count) return false;
  dir = sdFs->opendir(folder);
  if (dir == nullptr) {
    Popup::Error("Error", "Folder open failed", 0);
    return false;
  }
  const struct dirent* entry = nullptr;
  for (uint32_t i = 0; i <= chosen; ++i) {
    entry = next();
    if (entry == nullptr) break;
  }
  if (entry != nullptr) *path = std::string(folder) + "/" + entry->d_name;
  dir->closedir();
  return entry != nullptr;
}

}  // namespace BackupFiles
