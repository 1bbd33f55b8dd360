/*
 * Builds a FAT image in a temporary folder of its own by running command-line tools, then lets
 * mtools and fsck.fat read, change and judge it. The constructor sizes the file, writes the
 * partition table if asked, and formats. It leaves in offset_ the sector where the volume starts,
 * 0 for a bare image, and the later commands depend on that. Commands go through shell, with paths
 * passed through quote. The destructor deletes the folder, host files included, unless the
 * environment asks to keep it.
 */
#include "CardImage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

std::string CardImage::shell(const std::string& command, int* rc) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) throw std::runtime_error("popen");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  // A command ended by a signal has no exit code and gives -1. A failing command does not throw;
  // the caller looks at rc.
  if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::string CardImage::quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // A single quote cannot be escaped inside single quotes, so it closes them, adds an escaped
    // one and opens them again: it's becomes 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

CardImage::CardImage(int fat, int sizeMiB, bool partitioned, int sectorsPerCluster) {
  char tmpl[] = "/tmp/quernfold-card-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  dir_ = tmpl;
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
    unsigned char mbr[512] = {};
    unsigned char* e = mbr + 446;
    e[4] = fat == 32 ? 0x0C : fat == 16 ? 0x06 : 0x01;
    for (int i = 0; i < 4; ++i) e[8 + i] = static_cast<unsigned char>(offset_ >> (8 * i));
    for (int i = 0; i < 4; ++i) e[12 + i] = static_cast<unsigned char>(partSectors >> (8 * i));
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    // Opening for input as well keeps the image's contents and size; output alone would empty it.
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    f.write(reinterpret_cast<char*>(mbr), 512);
  }
  // mkfs.fat takes the offset in sectors but the size in blocks of 1024 bytes, hence partSectors /
  // 2: a bare 40 MiB is 81920 / 2 = 40960.
  cmd = "mkfs.fat -F " + std::to_string(fat) + (sectorsPerCluster ? " -s " + std::to_string(sectorsPerCluster) : "") +
        (partitioned ? " --offset 2048 -h 2048" : "") + " " + quote(path_) + " " +
        std::to_string(partSectors / 2);
  out = shell(cmd, &rc);
  if (rc != 0) throw std::runtime_error(cmd + ": " + out);
}

CardImage::~CardImage() {
  if (!getenv("QUERNFOLD_KEEP_IMAGES")) shell("rm -rf " + quote(dir_), nullptr);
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
    shell("dd if=" + quote(path_) + " of=" + quote(part) + " bs=512 skip=" + std::to_string(offset_) +
              " status=none",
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
