#include "platform/host/fat/ImageDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ImageDevice::~ImageDevice() { close(); }

bool ImageDevice::open(const std::string& path, bool readOnly, std::string* error) {
  close();
  // Without blocking: a FIFO would wait for a writer before the check below refuses it.
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = "cannot open card image " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "card image " + path + " is not a regular file";
    ::close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  readOnly_ = readOnly;
  failReadAfter(0);  // a new card answers
  failWriteAfter(0);
  setSectorCount(static_cast<uint64_t>(st.st_size) / kSectorSize);
  return true;
}

void ImageDevice::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  setSectorCount(0);
}

bool ImageDevice::readRaw(uint64_t sector, uint8_t* out) {
  if (fd_ < 0) return false;
  ssize_t n = pread(fd_, out, kSectorSize, static_cast<off_t>(sector * kSectorSize));
  return n == static_cast<ssize_t>(kSectorSize);
}

bool ImageDevice::writeRaw(uint64_t sector, const uint8_t* data) {
  if (fd_ < 0 || readOnly_) return false;
  ssize_t n = pwrite(fd_, data, kSectorSize, static_cast<off_t>(sector * kSectorSize));
  return n == static_cast<ssize_t>(kSectorSize);
}
