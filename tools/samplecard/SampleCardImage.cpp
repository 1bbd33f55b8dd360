/*
 * Makes the image in stages that build() runs in a fixed order: format, mount and write, set
 * attributes, punch holes, rename. Formatting and attributes go through shell commands, while
 * folders and files go through a mounted FatCard. The entry being written shares its time stamp
 * with the FAT layer's clock through one file-level variable, so two builds must not run at once.
 * A failing stage leaves its message in *error, which must not be null.
 */
#include "SampleCardImage.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/fat/FatCard.h"
#include "platform/fat/FatHooks.h"
#include "platform/ff.h"
#include "platform/host/fat/CardMessage.h"
#include "platform/host/fat/ImageDevice.h"

namespace samplecard {

namespace fs = std::filesystem;

namespace {

// stampNow() takes no argument, so writeEntries() hands it each entry's stamp through this
// variable.
std::time_t g_stamp = 0;
std::time_t stampNow() { return g_stamp; }

// Inside single quotes the shell takes every character literally but the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool run(const std::string& command, std::string* error) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) {
    *error = "cannot run " + command;
    return false;
  }
  // The output is read to its end before pclose(), since a command blocked on a full pipe would
  // never exit.
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  // Death by a signal counts as failure too, not just a non-zero exit code.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = command + " failed: " + out;
    return false;
  }
  return true;
}

bool writeEntries(FatCard& card, const CardWriter& content, std::string* error) {
  for (const CardWriter::Entry& e : content.entries()) {
    const std::string path = "/" + e.path;
    // Set before the mkdir or open below, so that the clock already gives this entry's time when
    // the FAT layer asks.
    g_stamp = std::time_t(e.stamp);
    if (e.folder) {
      if (FRESULT r = card.mkdir(path.c_str()); r != FR_OK) {
        *error = "cannot make folder " + path + ": " + CardMessage::reason(r);
        return false;
      }
      continue;
    }
    std::ifstream in(content.filesDir() / e.path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FatFile* f = nullptr;
    if (FRESULT r = card.open(path.c_str(),
                              FatCard::kReadWrite | FatCard::kCreate | FatCard::kTruncate, &f);
        r != FR_OK) {
      *error = "cannot create " + path + ": " + CardMessage::reason(r);
      return false;
    }
    // The file is closed even after a short write, and both results are checked afterwards.
    const ssize_t written = data.empty() ? 0 : f->write(data.data(), data.size());
    const int closed = card.close(f);
    if (written != ssize_t(data.size()) || closed != FR_OK) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

// Gives the image's runs of zero blocks back to the host's file system: the card reads the
// same, and copies of it cost what its data does.
bool makeSparse(const std::string& path) {
  constexpr size_t kBlock = 4096;
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  std::vector<uint8_t> block(kBlock);
  const std::vector<uint8_t> zero(kBlock, 0);
  off_t at = 0, zeroFrom = -1;
  bool ok = true;
  // A run of zero blocks is punched as one hole when the first other block, or the end, follows
  // it. With zeros at 4096 and 8192 and data at 12288, the hole starts at 4096 and is 8192 long.
  for (;; at += off_t(kBlock)) {
    const bool more = pread(fd, block.data(), kBlock, at) == ssize_t(kBlock);
    const bool isZero = more && block == zero;
    if (isZero && zeroFrom < 0) zeroFrom = at;
    if (!isZero && zeroFrom >= 0) {
      ok = ok &&
           fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, zeroFrom, at - zeroFrom) == 0;
      zeroFrom = -1;
    }
    if (!more) break;
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool SampleCardImage::build(const CardWriter& content, const std::string& imagePath,
                            unsigned sizeMiB, std::string* error) {
  const std::string tmp = imagePath + ".tmp";
  std::error_code ec;
  // mkfs.fat -C refuses to overwrite an existing file, so a leftover has to go first.
  fs::remove(tmp, ec);
  // The size argument counts blocks of 1024 bytes: 64 MiB gives 65536.
  if (!run("mkfs.fat -C -F 32 --invariant -i 51A3C0DE -n QUERNFOLD " + quote(tmp) + " " +
               std::to_string(sizeMiB * 1024),
           error))
    return false;

  bool ok;
  {
    // Card and device live only in this block, so both are gone before mattrib opens the same
    // file.
    ImageDevice device;
    FatCard card;
    if (!device.open(tmp, false, error)) return false;
    if (FRESULT r = card.mount(&device); r != FR_OK) {
      *error = "the new image cannot be mounted: " + CardMessage::reason(r);
      return false;
    }
    FatHooks::setClock(&stampNow);
    ok = writeEntries(card, content, error);
    FatHooks::setClock(nullptr);
    card.unmount();
  }
  for (const CardWriter::Entry& e : content.entries())
    if (ok && e.readOnly)
      ok = run("MTOOLS_SKIP_CHECK=1 mattrib -i " + quote(tmp) + " +r " + quote("::/" + e.path),
               error);
  if (ok && !makeSparse(tmp)) {
    *error = "cannot make " + tmp + " sparse";
    ok = false;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    return false;
  }
  // Both names lie in the same folder, so the rename replaces an older image in one step.
  fs::rename(tmp, imagePath, ec);
  if (ec) {
    *error = "cannot move the image to " + imagePath + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace samplecard
