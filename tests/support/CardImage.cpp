/*
 * Builds FAT images by running mkfs.fat and mtools through the shell. The chained calls only queue
 * items, and build() replays the queue in order on a new image, so a folder has to be queued
 * before what goes into it. The static helpers act at once on an image file. A step that fails
 * while an image is made or filled is recorded as a test failure, and the path is still returned.
 * Paths are put between single quotes, so they must not contain one.
 */
#include "tests/support/CardImage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <utility>

namespace support {

namespace {

// A name not used before in this process.
std::string fresh(const std::string& base) {
  // Both kinds of name draw on one count: a first build() makes card-1.img and stage-2.
  static int counter = 0;
  return base + "-" + std::to_string(++counter);
}

// An mtools or dosfstools command, quiet; its exit code.
int tool(const std::string& command) { return shell("MTOOLS_SKIP_CHECK=1 " + command + " >/dev/null 2>&1"); }

}  // namespace

CardImage::CardImage(std::string dir) : dir_(std::move(dir)) {}

CardImage& CardImage::file(const std::string& cardPath, const Bytes& bytes, long mtime) {
  items_.push_back({Item::File, cardPath, bytes, "", mtime});
  return *this;
}
CardImage& CardImage::folder(const std::string& cardPath) {
  items_.push_back({Item::Folder, cardPath, {}, ""});
  return *this;
}
CardImage& CardImage::attrib(const std::string& cardPath, const std::string& flags) {
  items_.push_back({Item::Attrib, cardPath, {}, flags});
  return *this;
}

std::string CardImage::build() {
  shell("mkdir -p '" + dir_ + "'");
  std::string image = fresh(dir_ + "/card") + ".img";
  std::string stage = fresh(dir_ + "/stage");
  // mkfs.fat -C refuses an existing file, hence the rm; its size counts 1024-byte blocks, so 16384
  // is 16 MiB.
  EXPECT_EQ(shell("rm -f '" + image + "' && mkfs.fat -C -F 16 -n QUERNCARD '" + image +
                  "' 16384 >/dev/null"), 0);
  // FAT stores local time, so a fixed zone keeps the stamps the same on any machine.
  const std::string mtools = "TZ=UTC MTOOLS_SKIP_CHECK=1 ";
  // Files that follow each other into the same folder go in one mcopy call, in order.
  size_t i = 0;
  while (i < items_.size()) {
    const Item& item = items_[i];
    if (item.kind == Item::Folder) {
      EXPECT_EQ(shell(mtools + "mmd -i '" + image + "' '::" + item.cardPath + "'"), 0) << item.cardPath;
      i++;
      continue;
    }
    if (item.kind == Item::Attrib) {
      EXPECT_EQ(shell(mtools + "mattrib -i '" + image + "' " + item.flags + " '::" + item.cardPath + "'"), 0);
      i++;
      continue;
    }
    // "/Music/a.raw" gives "/Music", and "/a.txt" gives an empty folder and so the target '::/'. A
    // path needs at least one slash.
    std::string folder = item.cardPath.substr(0, item.cardPath.rfind('/'));
    shell("rm -rf '" + stage + "' && mkdir -p '" + stage + "'");
    std::string command = mtools + "mcopy -m -i '" + image + "'";
    size_t n = 0;
    for (; i < items_.size() && items_[i].kind == Item::File; i++) {
      const std::string& p = items_[i].cardPath;
      if (p.substr(0, p.rfind('/')) != folder) break;
      // One stage folder per file keeps names that differ only in case apart.
      std::string sub = stage + "/" + std::to_string(n++);
      mkdir(sub.c_str(), 0755);
      std::string host = sub + "/" + p.substr(p.rfind('/') + 1);
      writeHostFile(host, items_[i].bytes);
      // Zero means no stamp was asked for; mcopy -m then carries over the time the host file was
      // written.
      if (items_[i].mtime) {
        struct timespec times[2] = {{items_[i].mtime, 0}, {items_[i].mtime, 0}};
        utimensat(AT_FDCWD, host.c_str(), times, 0);
      }
      command += " '" + host + "'";
    }
    command += " '::" + folder + "/'";
    EXPECT_EQ(shell(command), 0) << command;
  }
  return image;
}

std::string CardImage::formatted(const std::vector<std::string>& folders) {
  const std::string path = tempPath("card.img");
  std::remove(path.c_str());
  EXPECT_EQ(tool("mkfs.fat -C '" + path + "' 4096"), 0) << "mkfs.fat";
  for (const std::string& f : folders) EXPECT_EQ(tool("mmd -i '" + path + "' '::" + f + "'"), 0) << f;
  return path;
}

void CardImage::putFile(const std::string& image, const std::string& where) {
  const std::string local = tempPath("file.txt");
  writeHostFile(local, std::string("not a folder\n"));
  EXPECT_EQ(tool("mcopy -i '" + image + "' '" + local + "' '::" + where + "'"), 0) << where;
}

bool CardImage::hasFolder(const std::string& image, const std::string& path) {
  // mdir also succeeds on a plain file, so the second call looks for the '.' entry that only a
  // folder has.
  return tool("mdir -i '" + image + "' '::" + path + "'") == 0 &&
         tool("mdir -i '" + image + "' '::" + path + "/.'") == 0;
}

bool CardImage::consistent(const std::string& image) { return tool("fsck.fat -n '" + image + "'") == 0; }

std::string CardImage::blank() {
  const std::string path = tempPath("blank.img");
  writeHostFile(path, Bytes(1 << 20, 0));
  return path;
}

}  // namespace support
