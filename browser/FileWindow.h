// A file of the card opened for a viewer: its size and its bytes at any offset up to FAT's
// 4 GB - 1, read a small window at a time, so that a viewer reads only the bytes it shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class FileHandle;

class FileWindow {
 public:
  // The bytes one read takes from the card.
  static constexpr uint32_t kWindow = 64;

  FileWindow() = default;
  ~FileWindow();
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  // Opens the file read only; false when it cannot be opened (or is a folder).
  bool open(const std::string& path);
  uint32_t size() const { return size_; }
  // The byte at `offset`, or -1 past the end or when the card fails.
  int at(uint32_t offset);
  // Up to `length` bytes from `offset` (fewer at the end, 0 on a failure); the count.
  uint32_t read(uint32_t offset, uint8_t* out, uint32_t length);

 private:
  // The file's position set to `offset`, also past the 2 GB that one seek of the interface
  // reaches on the console.
  bool seekTo(uint32_t offset);

  FileHandle* file_ = nullptr;
  uint32_t size_ = 0;
  uint32_t start_ = 0;   // the file offset of window_[0]
  uint32_t length_ = 0;  // bytes held in the window
  uint8_t window_[kWindow] = {};
};
