// quernfold-card run as a user runs it, for the tests of its command line: a shell command's
// exit code and output, the tool itself, mtools on the cards it makes, and a scratch folder
// for host files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/CardImage.h"

namespace cardtool {

inline std::string q(const std::string& s) { return support::CardImage::quote(s); }

struct Result {
  int rc = -1;
  std::string out;  // stdout and stderr together
  std::string first() const { return out.substr(0, out.find('\n')); }
};

// A shell command in the C.UTF-8 locale.
inline Result run(const std::string& command) {
  Result r;
  r.out = support::CardImage::shell("LC_ALL=C.UTF-8 " + command, &r.rc);
  return r;
}

// The tool with its arguments (a shell text), after the environment's assignments env; a FIFO
// never makes it wait.
inline Result card(const std::string& args, const std::string& env = "") {
  return run(env + " timeout 20 " + q(QUERNFOLD_CARD_TOOL) + " " + args);
}

inline std::string mtools(const std::string& command, int* rc = nullptr) {
  int ignored;
  return support::CardImage::shell("MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8 " + command,
                                   rc ? rc : &ignored);
}

// A test with a scratch folder of its own, dir, removed at its end.
class CardToolRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quernfold-cardtool-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // A host file below dir, its folders made; with a time (as touch -d takes it) it has that time.
  void write(const std::string& rel, const std::string& bytes, const char* when = nullptr) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + rel).parent_path());
    std::ofstream(dir + "/" + rel, std::ios::binary) << bytes;
    if (when)
      support::CardImage::shell("touch -d " + std::string(when) + " " + q(dir + "/" + rel),
                                nullptr);
  }
  std::string dir;
};

}  // namespace cardtool
