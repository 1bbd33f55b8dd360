#include "browser/FileWindow.h"

#include <cstring>

#include "platform/SDFileSystem.h"
#include "platform/ff.h"

FileWindow::~FileWindow() {
  // Read only: closing it writes nothing that could fail.
  if (file_) (void)file_->close();
}

bool FileWindow::open(const std::string& path) {
  FILINFO info{};
  if (f_stat(path.c_str(), &info) != FR_OK || (info.fattrib & AM_DIR)) return false;
  file_ = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  size_ = info.fsize;
  return file_ != nullptr;
}

bool FileWindow::seekTo(uint32_t offset) {
  constexpr uint32_t kOneSeek = 0x7FFFFFFF;
  if (offset <= kOneSeek) return file_->lseek(off_t(offset), 0) != -1;
  if (file_->lseek(off_t(kOneSeek), 0) == -1) return false;
  // Past 2 GB the position reported may not fit the console's off_t; only -1 says it failed.
  return file_->lseek(off_t(offset - kOneSeek), 1) != -1;
}

uint32_t FileWindow::read(uint32_t offset, uint8_t* out, uint32_t length) {
  if (!file_ || offset >= size_) return 0;
  if (length > size_ - offset) length = size_ - offset;
  if (!seekTo(offset)) return 0;
  const ssize_t got = file_->read(out, length);
  return got > 0 ? uint32_t(got) : 0;
}

int FileWindow::at(uint32_t offset) {
  if (offset >= size_) return -1;
  if (offset < start_ || offset - start_ >= length_) {
    // Reading backwards takes the window that ends at the offset, forwards the one that
    // starts there.
    const bool back = length_ && offset < start_ && start_ - offset <= kWindow;
    start_ = back ? (offset >= kWindow - 1 ? offset - (kWindow - 1) : 0) : offset;
    length_ = read(start_, window_, kWindow);
    if (offset - start_ >= length_) {
      length_ = 0;
      return -1;
    }
  }
  return window_[offset - start_];
}
