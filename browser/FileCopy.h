// A copy of an entry of the card into a folder, under its own name: a file in steps of one
// sector, a folder whole, depth first. The source is only ever read. What would not fit is
// refused before anything is written: a target that exists (FR_EXIST), a folder into itself or
// one of its own folders (FR_DENIED), a folder of the copy whose path is longer than the
// browser goes (FR_INVALID_NAME). A failure on the way stops the copy and removes what it wrote
// of the file it was copying; what was copied before it stays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ff.h"

class FileCopy {
 public:
  // The bytes each step reads and writes: one sector, the copy's only buffer.
  static constexpr size_t kStep = 512;
  // The progress bar's title.
  static constexpr const char* kTitle = "Copying";

  // Copies `source` (a full path) into `folder` with a progress bar; a refusal or a failure is
  // shown with its result code. True when all of it was copied.
  static bool run(const std::string& source, const std::string& folder);

 private:
  // What the walk over a folder meets: a folder on the way in and on the way out, a file.
  enum class Visit { Enter, Leave, File };

  FileCopy(const std::string& source, std::string target);
  // The refusals before anything is written; for a folder, the bytes below it as well.
  FRESULT check(const FILINFO& source);
  // Every entry below the folder src_ depth first, src_ and dst_ naming it and its copy while
  // `visit` runs; the first result that is not FR_OK ends the walk, the paths left at it.
  template <typename Visitor>
  FRESULT walk(Visitor visit);
  // Appends "/name" of the folder's entry number `index` to src_ and dst_ and gives its
  // status; FR_NO_FILE past the last entry.
  FRESULT enter(uint32_t index, FILINFO* info);
  // The place of the entry `name` in the folder src_.
  uint32_t indexOf(const std::string& name);
  FRESULT copyFolder();
  FRESULT copyFile(const FILINFO& info);
  // The source's time and attributes on the copy.
  FRESULT keep(const FILINFO& info);
  void advance(uint32_t bytes);

  std::string src_;  // the entry being read
  std::string dst_;  // its copy
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  uint32_t shown_ = 0xFFFFFFFF;  // the percentage last drawn
};
