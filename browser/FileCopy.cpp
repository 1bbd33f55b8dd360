#include "browser/FileCopy.h"

#include <cstring>
#include <utility>

#include "browser/FileActions.h"
#include "browser/FolderListing.h"
#include "platform/SDFileSystem.h"
#include "ui/Popup.h"

namespace {

// The attributes a copy takes over; the folder bit comes with the kind of entry made.
constexpr uint8_t kKeptAttributes = AM_RDO | AM_HID | AM_SYS | AM_ARC;

std::string lastName(const std::string& fullPath) {
  return fullPath.substr(fullPath.rfind('/') + 1);
}

}  // namespace

FileCopy::FileCopy(const std::string& source, std::string target)
    : src_(source), dst_(std::move(target)) {}

bool FileCopy::run(const std::string& source, const std::string& folder) {
  FileCopy copy(source, FolderListing::joined(folder, lastName(source)));
  FILINFO info{};
  FRESULT r = f_stat(source.c_str(), &info);
  if (r == FR_OK && (info.fattrib & AM_DIR) && FileActions::within(folder, source)) r = FR_DENIED;
  if (r == FR_OK) r = copy.check(info);
  if (r == FR_OK) {
    copy.advance(0);
    r = (info.fattrib & AM_DIR) ? copy.copyFolder() : copy.copyFile(info);
  }
  if (r == FR_OK) return true;
  Popup::Error("Error ", "copying file\n" + copy.dst_, r);
  return false;
}

FRESULT FileCopy::check(const FILINFO& source) {
  FILINFO there{};
  if (f_stat(dst_.c_str(), &there) == FR_OK) return FR_EXIST;
  if (!(source.fattrib & AM_DIR)) {
    total_ = source.fsize;
    return FR_OK;
  }
  if (dst_.size() > FolderListing::kPathMost) return FR_INVALID_NAME;
  const size_t srcRoot = src_.size(), dstRoot = dst_.size();
  const FRESULT r = walk([this](Visit visit, const FILINFO& info) {
    if (visit == Visit::Enter && dst_.size() > FolderListing::kPathMost) return FR_INVALID_NAME;
    if (visit == Visit::File) total_ += info.fsize;
    return FR_OK;
  });
  // A refusal names the path that was refused; otherwise the copy starts at the top again.
  if (r == FR_OK) {
    src_.resize(srcRoot);
    dst_.resize(dstRoot);
  }
  return r;
}

template <typename Visitor>
FRESULT FileCopy::walk(Visitor visit) {
  const size_t srcRoot = src_.size();
  uint32_t index = 0;
  for (;;) {
    const size_t srcFolder = src_.size(), dstFolder = dst_.size();
    FILINFO info{};
    FRESULT r = enter(index, &info);
    if (r == FR_OK && (info.fattrib & AM_DIR)) {
      r = visit(Visit::Enter, info);
      if (r != FR_OK) return r;
      index = 0;
      continue;
    }
    if (r == FR_OK) {
      r = visit(Visit::File, info);
      if (r != FR_OK) return r;
      src_.resize(srcFolder);
      dst_.resize(dstFolder);
      index++;
      continue;
    }
    if (r != FR_NO_FILE) return r;
    // The folder is done: out to its own folder, on after its entry there.
    if (src_.size() == srcRoot) return FR_OK;
    r = f_stat(src_.c_str(), &info);
    if (r == FR_OK) r = visit(Visit::Leave, info);
    if (r != FR_OK) return r;
    const std::string name = lastName(src_);
    src_.resize(src_.rfind('/'));
    dst_.resize(dst_.rfind('/'));
    index = indexOf(name) + 1;
  }
}

FRESULT FileCopy::enter(uint32_t index, FILINFO* info) {
  DirHandle* dir = sdFs ? sdFs->opendir(src_.c_str()) : nullptr;
  if (!dir) return FR_NO_PATH;
  struct dirent* entry = nullptr;
  for (uint32_t i = 0; i <= index; i++) {
    entry = dir->readdir();
    if (!entry) break;
  }
  const size_t srcFolder = src_.size();
  if (entry) src_.append(1, '/').append(entry->d_name);
  dir->closedir();
  if (!entry) return FR_NO_FILE;
  dst_.append(src_, srcFolder, std::string::npos);
  return f_stat(src_.c_str(), info);
}

uint32_t FileCopy::indexOf(const std::string& name) {
  DirHandle* dir = sdFs ? sdFs->opendir(src_.c_str()) : nullptr;
  if (!dir) return 0;
  uint32_t index = 0;
  for (struct dirent* entry = dir->readdir(); entry && name != entry->d_name;
       entry = dir->readdir())
    index++;
  dir->closedir();
  return index;
}

FRESULT FileCopy::copyFolder() {
  FILINFO top{};
  FRESULT r = f_stat(src_.c_str(), &top);
  if (r == FR_OK) r = f_mkdir(dst_.c_str());
  if (r != FR_OK) return r;
  const size_t srcRoot = src_.size(), dstRoot = dst_.size();
  r = walk([this](Visit visit, const FILINFO& info) {
    if (visit == Visit::Enter) return f_mkdir(dst_.c_str());
    if (visit == Visit::File) return copyFile(info);
    return keep(info);
  });
  if (r != FR_OK) return r;
  src_.resize(srcRoot);
  dst_.resize(dstRoot);
  return keep(top);
}

// The step's buffer lives in this frame alone, not in the walk's nor in the folder calls'.
[[gnu::noinline]] FRESULT FileCopy::copyFile(const FILINFO& info) {
  FileHandle* in = sdFs ? sdFs->open(src_.c_str(), O_RDONLY_) : nullptr;
  if (!in) return FR_NO_FILE;
  FileHandle* out = sdFs->open(dst_.c_str(), O_WRONLY_CREAT);
  if (!out) {
    // Read only: closing it writes nothing that could fail.
    (void)in->close();
    return FR_DENIED;
  }
  uint8_t step[kStep];
  FRESULT r = FR_OK;
  for (;;) {
    const ssize_t got = in->read(step, sizeof step);
    if (got <= 0) {
      if (got < 0) r = FR_DISK_ERR;
      break;
    }
    const ssize_t put = out->write(step, size_t(got));
    if (put != got) {
      // Fewer bytes than asked for: the card is full.
      r = put < 0 ? FR_DISK_ERR : FR_DENIED;
      break;
    }
    advance(uint32_t(got));
  }
  (void)in->close();  // read only, as above
  if (out->close() != 0 && r == FR_OK) r = FR_DISK_ERR;
  if (r != FR_OK) {
    // What was written of it goes; when even that fails, the card has gone and the next
    // check of it finds the rest.
    (void)f_unlink(dst_.c_str());
    return r;
  }
  return keep(info);
}

FRESULT FileCopy::keep(const FILINFO& info) {
  const FRESULT r = f_utime(dst_.c_str(), &info);
  return r != FR_OK ? r : f_chmod(dst_.c_str(), info.fattrib, kKeptAttributes);
}

void FileCopy::advance(uint32_t bytes) {
  done_ += bytes;
  const uint32_t percent = total_ ? uint32_t(done_ * 100 / total_) : 100;
  if (percent == shown_) return;
  shown_ = percent;
  Popup::progressBar(kTitle, percent);
}
