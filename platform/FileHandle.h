// An open file on the card. Closed and freed by its own close().
#pragma once
#include <sys/types.h>
#include <cstddef>
#include <cstdint>

class FileHandle {
 public:
  // The bytes read: fewer at the end of the file, 0 past it, -1 on an error.
  virtual ssize_t read(void* buffer, size_t length) = 0;
  // The bytes written: fewer when the card is full, -1 on an error.
  virtual ssize_t write(const void* buffer, size_t length) = 0;
  // whence 0 = from the start, 1 = from the current position, 2 = from the end. The new
  // position, or -1 (a position before the start is refused).
  virtual off_t lseek(off_t offset, int whence) = 0;
  virtual off_t flen() = 0;
  // Closes the file and frees the handle: the pointer is not valid afterwards. 0 = success.
  virtual int close() = 0;

 protected:
  virtual ~FileHandle() = default;
};
