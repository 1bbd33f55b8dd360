/*
 * Keeps a fixed-size byte image in memory and, when a path is given, mirrors it in a host file of
 * the same size. open() or load() sets the image up; after that it is changed in place through
 * data(), and sync() must be called for the changed range, since nothing here notices a change by
 * itself. A descriptor is held only after open() succeeds with a path; without one, sync() does
 * nothing.
 */
#include "platform/host/StateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
std::string sysError() { return std::strerror(errno); }

// pread may deliver less than asked, so the loop goes on from `done`, and a call interrupted by a
// signal is repeated. Reaching the end of the file early counts as failure: true means dst is
// full.
bool readAll(int fd, uint8_t* dst, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, dst + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// `offset` moves only the place in the file; src already points at the first byte to write.
bool writeAll(int fd, const uint8_t* src, size_t size, size_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, src + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

StateFile::~StateFile() { close(); }

// bytes_ is left alone, so data() and size() still give the last image after closing; only the
// link to the file ends.
void StateFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool StateFile::open(const std::string& what, const std::string& path, size_t size, uint8_t fill,
                     std::string* error) {
  close();
  bytes_.assign(size, fill);
  if (path.empty()) return true;
  // O_EXCL makes the test for an existing file and its creation one step, so the fill bytes can't
  // overwrite a state that is already there; EEXIST leads to the branch that reads it instead.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) {
    // A new state file: the fresh state, whole.
    if (!writeAll(fd, bytes_.data(), size, 0)) {
      *error = what + " file '" + path + "': cannot write: " + sysError();
      ::close(fd);
      return false;
    }
  } else if (errno == EEXIST) {
    fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) {
      *error = what + " file '" + path + "': cannot open: " + sysError();
      return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      *error = what + " file '" + path + "' is not a regular file; left untouched";
      ::close(fd);
      return false;
    }
    if (static_cast<size_t>(st.st_size) != size) {
      *error = what + " file '" + path + "' has " + std::to_string(st.st_size) +
               " bytes, expected " + std::to_string(size) + "; left untouched";
      ::close(fd);
      return false;
    }
    if (!readAll(fd, bytes_.data(), size)) {
      *error = what + " file '" + path + "': cannot read: " + sysError();
      ::close(fd);
      return false;
    }
  } else {
    *error = what + " file '" + path + "': cannot create: " + sysError();
    return false;
  }
  // The descriptor is taken over only here. The failing paths above leave fd_ at -1, so a later
  // sync() can't write to a refused file.
  fd_ = fd;
  path_ = path;
  return true;
}

bool StateFile::load(const std::string& what, const std::string& path, size_t size,
                     std::string* error) {
  close();
  bytes_.assign(size, 0);
  // This descriptor stays local and fd_ remains -1, so sync() never writes a loaded image back.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    *error = what + " file '" + path + "': cannot open: " + sysError();
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) {
    *error = what + " file '" + path + "' is not a regular file";
  } else if (static_cast<size_t>(st.st_size) != size) {
    *error = what + " file '" + path + "' has " + std::to_string(st.st_size) + " bytes, expected " +
             std::to_string(size);
    ok = false;
  } else if (!readAll(fd, bytes_.data(), size)) {
    *error = what + " file '" + path + "': cannot read: " + sysError();
    ok = false;
  }
  ::close(fd);
  return ok;
}

void StateFile::sync(size_t offset, size_t length) {
  if (fd_ < 0 || offset >= bytes_.size()) return;
  // Cuts the range at the end of the image: with 4096 bytes, offset 4090 and length 16, 6 bytes
  // are written. The subtraction can't wrap, because offset is below the size here.
  length = std::min(length, bytes_.size() - offset);
  if (!writeAll(fd_, bytes_.data() + offset, length, offset)) {
    std::fprintf(stderr, "quernfold: writing the state file '%s' failed: %s\n", path_.c_str(),
                 sysError().c_str());
  }
}
