// Card images for start-up tests, made and read back with the independent FAT tools
// (mkfs.fat, mtools, fsck.fat), so the folders the application creates are judged by them.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace card {

inline int sh(const std::string& command) {
  return std::system(("MTOOLS_SKIP_CHECK=1 " + command + " >/dev/null 2>&1").c_str());
}

inline std::string tempPath(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string base = std::string(info->test_suite_name()) + "_" + info->name() + "_" + name;
  for (char& c : base)
    if (c == '/') c = '_';
  return ::testing::TempDir() + base;
}

// A freshly formatted 4 MB FAT volume with these folders (parents first) made on it.
inline std::string formatted(const std::vector<std::string>& folders) {
  const std::string path = tempPath("card.img");
  std::remove(path.c_str());
  EXPECT_EQ(sh("mkfs.fat -C '" + path + "' 4096"), 0) << "mkfs.fat";
  for (const std::string& f : folders) EXPECT_EQ(sh("mmd -i '" + path + "' '::" + f + "'"), 0) << f;
  return path;
}

// Puts a small file at `where` (a path on the card).
inline void putFile(const std::string& image, const std::string& where) {
  const std::string local = tempPath("file.txt");
  std::ofstream(local) << "not a folder\n";
  EXPECT_EQ(sh("mcopy -i '" + image + "' '" + local + "' '::" + where + "'"), 0) << where;
}

// Whether the card has a folder at `path`, as mtools sees it.
inline bool hasFolder(const std::string& image, const std::string& path) {
  return sh("mdir -i '" + image + "' '::" + path + "'") == 0 &&
         sh("mdir -i '" + image + "' '::" + path + "/.'") == 0;
}

// fsck.fat finds nothing to mend.
inline bool consistent(const std::string& image) { return sh("fsck.fat -n '" + image + "'") == 0; }

// An image without a FAT volume: 1 MB of zeros.
inline std::string blank() {
  const std::string path = tempPath("blank.img");
  std::ofstream out(path, std::ios::binary);
  const std::string zeros(1 << 20, '\0');
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  return path;
}

}  // namespace card
