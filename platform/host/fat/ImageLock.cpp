#include "platform/host/fat/ImageLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The program a process runs, as its command line names it (comm is cut at 15 characters).
std::string programOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string argv0;
  std::getline(in, argv0, '\0');
  const size_t slash = argv0.rfind('/');
  return slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
}

// The process that holds a flock on the file `st` names, from the kernel's list of locks
// ("1: FLOCK  ADVISORY  WRITE 1234 fe:00:10962029 0 EOF"); 0 when none is listed.
long lockHolder(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  char want[64];
  std::snprintf(want, sizeof want, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  const std::string inode = ':' + std::to_string(st.st_ino);
  long byInode = 0;
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string number, kind, mode, access, file;
    long pid = 0;
    if (!(words >> number >> kind) || kind != "FLOCK") continue;
    if (!(words >> mode >> access >> pid >> file) || pid <= 0) continue;
    if (file == want) return pid;
    // Some file systems report another device number than stat gives.
    if (file.size() > inode.size() &&
        file.compare(file.size() - inode.size(), inode.size(), inode) == 0)
      byInode = pid;
  }
  return byInode;
}

std::string describe(long pid) {
  if (pid <= 0) return "another program";
  const std::string program = programOf(pid);
  return (program.empty() ? "a program" : program) + " (pid " + std::to_string(pid) + ")";
}

}  // namespace

namespace ImageLock {

bool take(int fd, const std::string& path, std::string* error) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  // A file system without locks: the image is used as it is.
  if (errno != EWOULDBLOCK) return true;
  struct stat st {};
  const long pid = fstat(fd, &st) == 0 ? lockHolder(st) : 0;
  if (error) *error = path + " is in use by " + describe(pid) + "; close it first";
  return false;
}

std::string holder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  std::string who;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    struct stat st {};
    who = describe(fstat(fd, &st) == 0 ? lockHolder(st) : 0);
  }
  ::close(fd);  // a lock taken here goes with it
  return who;
}

}  // namespace ImageLock
