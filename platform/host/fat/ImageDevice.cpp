#include "platform/host/fat/ImageDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/fat/ImageLock.h"

ImageDevice::~ImageDevice() { close(); }

bool ImageDevice::open(const std::string& path, bool readOnly, std::string* error) {
  close();
  inUse_ = false;
  // Without blocking: a FIFO would wait for a writer before the check below refuses it. Not
  // inherited: a program started meanwhile (mkfs.fat) would hold the lock on with it.
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    openErrno_ = errno;
    if (error) {
      *error =
          (errno == ENOENT ? "there is no card image " + path
                           : "cannot open card image " + path + (readOnly ? "" : " for writing") +
                                 ": " + std::strerror(errno));
    }
    return false;
  }
  openErrno_ = 0;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "card image " + path + " is not a regular file";
    ::close(fd);
    return false;
  }
  if (!readOnly && !ImageLock::take(fd, path, error)) {
    inUse_ = true;
    ::close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  readOnly_ = readOnly;
  refusedWrites_ = 0;
  // The window is the host's, not the card's: taken here, before the program runs, so that
  // no run pays for it on the heap it is metered by.
  window_.resize(kWindow * kSectorSize);
  failReadAfter(0);  // a new card answers
  failWriteAfter(0);
  setSectorCount(static_cast<uint64_t>(st.st_size) / kSectorSize);
  return true;
}

bool ImageDevice::copyTo(const std::string& path, std::string* error) const {
  if (fd_ < 0) {
    if (error) *error = "no card image is open";
    return false;
  }
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> chunk(kWindow * kSectorSize);
  bool ok = true;
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd_, chunk.data(), chunk.size(), at);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // Runs of zeros stay holes: a card is mostly free space.
    const bool zeros = std::all_of(chunk.begin(), chunk.begin() + n, [](uint8_t b) { return !b; });
    if (zeros ? lseek(out, n, SEEK_CUR) < 0
              : ::write(out, chunk.data(), static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
    at += n;
  }
  struct stat st;
  ok = ok && fstat(fd_, &st) == 0 && ftruncate(out, st.st_size) == 0;
  ok = ::close(out) == 0 && ok;
  if (!ok && error) *error = "cannot copy the card image to " + path;
  return ok;
}

void ImageDevice::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  windowCount_ = 0;
  setSectorCount(0);
}

bool ImageDevice::readRaw(uint64_t sector, uint8_t* out) {
  if (fd_ < 0) return false;
  if (sector < windowFirst_ || sector >= windowFirst_ + windowCount_) {
    uint64_t first = sector / kWindow * kWindow;
    uint64_t count = std::min<uint64_t>(kWindow, sectorCount() - first);
    windowCount_ = 0;
    ssize_t n =
        pread(fd_, window_.data(), count * kSectorSize, static_cast<off_t>(first * kSectorSize));
    if (n != static_cast<ssize_t>(count * kSectorSize)) return false;
    windowFirst_ = first;
    windowCount_ = count;
  }
  std::memcpy(out, window_.data() + (sector - windowFirst_) * kSectorSize, kSectorSize);
  return true;
}

bool ImageDevice::writeRaw(uint64_t sector, const uint8_t* data) {
  if (fd_ < 0) return false;
  if (readOnly_) {
    ++refusedWrites_;
    return false;
  }
  const size_t size = tearing() ? kSectorSize / 2 : kSectorSize;
  ssize_t n = pwrite(fd_, data, size, static_cast<off_t>(sector * kSectorSize));
  if (sector >= windowFirst_ && sector < windowFirst_ + windowCount_) {
    if (n == static_cast<ssize_t>(size)) {
      std::memcpy(window_.data() + (sector - windowFirst_) * kSectorSize, data, size);
    } else {
      windowCount_ = 0;  // what the file holds there is not known
    }
  }
  return n == static_cast<ssize_t>(size);
}
