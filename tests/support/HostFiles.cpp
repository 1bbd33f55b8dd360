/*
 * Gives a running test its scratch folder, whole-file reads and writes, a copy that skips holes,
 * and shell commands. The folder's name is worked out afresh from the test's info both when it is
 * made and when the listener removes it, so the two must go through the same function.
 */
#include "tests/support/HostFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace support {

namespace {

// The process id keeps apart two processes that run the same test. Slashes of parameterised names
// become '_', so "A/B.C/0" stays one folder level.
std::string scratchName(const testing::TestInfo& info) {
  std::string name = std::string(info.test_suite_name()) + "." + info.name();
  for (char& c : name)
    if (c == '/') c = '_';
  return testing::TempDir() + "quernfold-test-" + std::to_string(getpid()) + "-" + name;
}

// Removes the scratch folder of a test that passed; a failed test leaves it for a look.
class ScratchCleaner : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& info) override {
    if (info.result()->Passed()) shell("rm -rf '" + scratchName(info) + "'");
  }
};

// Runs while the program's statics are set up, before the first test. gtest owns the listener once
// it is appended.
const bool kCleanerInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
  return true;
}();

}  // namespace

std::string testDir() {
  const std::string dir = scratchName(*testing::UnitTest::GetInstance()->current_test_info());
  // Remembers the last folder made: the first call in a test empties it, and later calls leave the
  // test's files alone. Call it only while a test runs, since the name needs the current test's
  // info.
  static std::string made;
  if (made != dir) {
    shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    made = dir;
  }
  return dir;
}

std::string tempPath(const std::string& name) { return testDir() + "/" + name; }

Bytes readHostFile(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

void writeHostFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this function only; the calling test runs on.
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void writeHostFile(const std::string& path, const std::string& text) {
  writeHostFile(path, Bytes(text.begin(), text.end()));
}

bool copySparse(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const off_t size = lseek(in, 0, SEEK_END);
  // Setting the full length first makes the parts never written read as zeros, a hole at the end
  // included.
  bool ok = out >= 0 && size >= 0 && ftruncate(out, size) == 0;
  std::vector<char> buf(1 << 20);
  // From each run of data to the hole after it; SEEK_DATA past the last run gives -1.
  for (off_t at = ok ? lseek(in, 0, SEEK_DATA) : -1; ok && at >= 0 && at < size;
       at = lseek(in, at, SEEK_DATA)) {
    // The end of the file counts as a hole, so the last run of data ends there.
    const off_t end = lseek(in, at, SEEK_HOLE);
    while (ok && at < end) {
      const size_t n = size_t(std::min<off_t>(end - at, off_t(buf.size())));
      // Both calls take their offset, so the seeks on `in` do not disturb them. A short read or
      // write counts as a failure.
      ok = pread(in, buf.data(), n, at) == ssize_t(n) &&
           pwrite(out, buf.data(), n, at) == ssize_t(n);
      at += off_t(n);
    }
  }
  // A write error may show only at close, so closing the copy counts towards the result.
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  return ok;
}

int shell(const std::string& command) {
  int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string shellOutput(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

}  // namespace support
