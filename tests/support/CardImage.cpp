#include "tests/support/CardImage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/LittleEndian.h"
#include "platform/fat/FatLayout.h"

namespace support {

namespace {

// A name not used before in this process.
std::string fresh(const std::string& base) {
  // Both kinds of name draw on one count: a first build() makes card-1.img and stage-2.
  static int counter = 0;
  return base + "-" + std::to_string(++counter);
}

// An mtools or dosfstools command, quiet; its exit code.
int tool(const std::string& command) {
  return support::shell("MTOOLS_SKIP_CHECK=1 " + command + " >/dev/null 2>&1");
}

}  // namespace

CardImage::CardImage(std::string dir) : dir_(std::move(dir)) {}

CardImage::CardImage(int fat, int sizeMiB, bool partitioned, int sectorsPerCluster) {
  char tmpl[] = "/tmp/quernfold-card-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  dir_ = tmpl;
  ownsDir_ = true;
  path_ = dir_ + "/card.img";
  long sectors = static_cast<long>(sizeMiB) * 2048;
  long partSectors = sectors;
  std::string cmd = "truncate -s " + std::to_string(sizeMiB) + "M " + quote(path_);
  int rc;
  std::string out = shell(cmd, &rc);
  if (rc != 0) throw std::runtime_error(out);
  if (partitioned) {
    offset_ = 2048;
    partSectors = sectors - 2048;
    using namespace FatLayout;
    uint8_t mbr[512] = {};
    uint8_t* e = mbr + kMbrPartitionTable;
    e[kPartType] = fat == 32 ? 0x0C : fat == 16 ? 0x06 : 0x01;
    LittleEndian::write32(e + kPartFirstSector, static_cast<uint32_t>(offset_));
    LittleEndian::write32(e + kPartSectorCount, static_cast<uint32_t>(partSectors));
    mbr[kBootSignature] = kBootSignature0;
    mbr[kBootSignature + 1] = kBootSignature1;
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    f.write(reinterpret_cast<char*>(mbr), 512);
  }
  cmd = "mkfs.fat -F " + std::to_string(fat) +
        (sectorsPerCluster ? " -s " + std::to_string(sectorsPerCluster) : "") +
        (partitioned ? " --offset 2048 -h 2048" : "") + " " + quote(path_) + " " +
        std::to_string(partSectors / 2);
  out = shell(cmd, &rc);
  if (rc != 0) throw std::runtime_error(cmd + ": " + out);
}

CardImage::~CardImage() {
  if (ownsDir_ && !std::getenv("QUERNFOLD_KEEP_IMAGES")) shell("rm -rf " + quote(dir_), nullptr);
}

std::string CardImage::mtoolsImage() const {
  return quote(path_ + (offset_ ? "@@" + std::to_string(offset_ * 512) : ""));
}

std::string CardImage::mtools(const std::string& command, int* rc) const {
  size_t sp = command.find(' ');
  std::string tool = command.substr(0, sp);
  std::string rest = sp == std::string::npos ? "" : command.substr(sp);
  return shell("MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0 " + tool + " -i " + mtoolsImage() + rest, rc);
}

std::string CardImage::fsck(int* rc) const {
  std::string target = path_;
  if (offset_) {
    // fsck.fat takes a whole device: judge a copy of the partition.
    std::string part = dir_ + "/part.img";
    shell("dd if=" + quote(path_) + " of=" + quote(part) +
              " bs=512 skip=" + std::to_string(offset_) + " status=none",
          nullptr);
    target = part;
  }
  return shell("fsck.fat -n " + quote(target), rc);
}

std::string CardImage::hostFile(const std::string& name, const std::string& bytes) const {
  std::string p = dir_ + "/" + name;
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string CardImage::shell(const std::string& command, int* rc) {
  return shellOutput(command + " 2>&1", rc);
}

std::string CardImage::quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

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
  support::shell("mkdir -p '" + dir_ + "'");
  std::string image = fresh(dir_ + "/card") + ".img";
  std::string stage = fresh(dir_ + "/stage");
  EXPECT_EQ(support::shell("rm -f '" + image + "' && mkfs.fat -C -F 16 -n QUERNCARD '" + image +
                           "' 16384 >/dev/null"),
            0);
  // Folders get the fixed time too (mtools stamps what it makes at SOURCE_DATE_EPOCH).
  const std::string mtools =
      "TZ=UTC MTOOLS_SKIP_CHECK=1 SOURCE_DATE_EPOCH=" + std::to_string(kDefaultFileTime) + ' ';
  // Files that follow each other into the same folder go in one mcopy call, in order.
  size_t i = 0;
  while (i < items_.size()) {
    const Item& item = items_[i];
    if (item.kind == Item::Folder) {
      EXPECT_EQ(support::shell(mtools + "mmd -i '" + image + "' '::" + item.cardPath + "'"), 0)
          << item.cardPath;
      i++;
      continue;
    }
    if (item.kind == Item::Attrib) {
      EXPECT_EQ(support::shell(mtools + "mattrib -i '" + image + "' " + item.flags +
                               " '::" + item.cardPath + "'"),
                0);
      i++;
      continue;
    }
    std::string folder = item.cardPath.substr(0, item.cardPath.rfind('/'));
    support::shell("rm -rf '" + stage + "' && mkdir -p '" + stage + "'");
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
      // A file without a time of its own gets a fixed one, so that what the screens show of it
      // does not depend on the day the tests run.
      const long mtime = items_[i].mtime ? items_[i].mtime : kDefaultFileTime;
      struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
      utimensat(AT_FDCWD, host.c_str(), times, 0);
      command += " '" + host + "'";
    }
    command += " '::" + folder + "/'";
    EXPECT_EQ(support::shell(command), 0) << command;
  }
  return image;
}

std::string CardImage::formatted(const std::vector<std::string>& folders) {
  const std::string path = tempPath("card.img");
  std::remove(path.c_str());
  EXPECT_EQ(tool("mkfs.fat -C '" + path + "' 4096"), 0) << "mkfs.fat";
  for (const std::string& f : folders)
    EXPECT_EQ(tool("mmd -i '" + path + "' '::" + f + "'"), 0) << f;
  return path;
}

void CardImage::putFile(const std::string& image, const std::string& where) {
  const std::string local = tempPath("file.txt");
  writeHostFile(local, std::string("not a folder\n"));
  EXPECT_EQ(tool("mcopy -i '" + image + "' '" + local + "' '::" + where + "'"), 0) << where;
}

void CardImage::patchSlot(const std::string& image, const std::string& from,
                          const std::string& to) {
  ASSERT_EQ(from.size(), 11u);
  ASSERT_EQ(to.size(), 11u);
  std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  ASSERT_EQ(bytes.find(from, at + 1), std::string::npos) << from;
  f.seekp(static_cast<std::streamoff>(at));
  f.write(to.data(), FatLayout::kDirNameSize);
}

bool CardImage::hasFolder(const std::string& image, const std::string& path) {
  // mdir also succeeds on a plain file, so the second call looks for the '.' entry that only a
  // folder has.
  return tool("mdir -i '" + image + "' '::" + path + "'") == 0 &&
         tool("mdir -i '" + image + "' '::" + path + "/.'") == 0;
}

bool CardImage::consistent(const std::string& image) {
  return tool("fsck.fat -n '" + image + "'") == 0;
}

std::string CardImage::blank() {
  const std::string path = tempPath("blank.img");
  writeHostFile(path, Bytes(1 << 20, 0));
  return path;
}

}  // namespace support
