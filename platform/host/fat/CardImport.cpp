#include "platform/host/fat/CardImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/fat/FatHooks.h"
#include "platform/fat/FatLayout.h"
#include "platform/fat/FatName.h"
#include "platform/ff.h"
#include "platform/host/fat/CardMessage.h"
#include "platform/host/fat/ImageDevice.h"

namespace fs = std::filesystem;

namespace CardImport {
namespace {

// Single quotes switch off the shell's special characters. A quote inside s closes the string,
// adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Standard error is folded into the output so that mkfs.fat's complaint can be shown. Returns the
// exit status, or -1 when the pipe cannot be opened or a signal ended the command.
int run(const std::string& command, std::string* output) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string code(FRESULT r) { return ": " + CardMessage::reason(r); }

}  // namespace

std::string sizeProblem(uint64_t sizeMiB, int fat) {
  if (sizeMiB == 0) return "the size must be at least 1 MiB";
  if (sizeMiB > kMaxMiB) return "the size must be at most " + std::to_string(kMaxMiB) + " MiB";
  if (fat != 0 && fat != 12 && fat != 16 && fat != 32)
    return "--fat " + std::to_string(fat) + ": the type is 12, 16 or 32";
  for (const SizeRange& range : kFatSizes) {
    if (range.fat != fat || (sizeMiB >= range.minMiB && sizeMiB <= range.maxMiB)) continue;
    return "a FAT" + std::to_string(fat) + " card takes " + std::to_string(range.minMiB) + " to " +
           std::to_string(range.maxMiB) + " MiB: " + std::to_string(sizeMiB) + " MiB is too " +
           (sizeMiB < range.minMiB ? "small" : "large");
  }
  return "";
}

namespace {

// Why `imagePath` may not be made anew, or empty.
std::string targetProblem(const std::string& imagePath, bool force) {
  struct stat st {};
  if (lstat(imagePath.c_str(), &st) != 0) return "";
  if (!S_ISREG(st.st_mode)) return imagePath + " is not a regular file";
  // Any file with something in it may be of worth: only an empty one is taken as it is.
  if (force || st.st_size == 0) return "";
  return holdsVolume(imagePath, nullptr)
             ? imagePath + " already holds a FAT volume; --force replaces it"
             : imagePath + " is not empty and holds no FAT volume; --force replaces it";
}

// The partition table of a card as card makers format it: one partition from 1 MiB to the end.
bool writeMbr(const std::string& path, uint64_t sectors, uint8_t kind) {
  uint8_t mbr[512] = {};
  uint8_t* e = mbr + FatLayout::kMbrPartitionTable;
  e[FatLayout::kPartType] = kind;
  // CHS fields all at their "use LBA" maximum.
  e[1] = e[5] = 0xFE;
  e[2] = e[3] = e[6] = e[7] = 0xFF;
  LittleEndian::write32(e + FatLayout::kPartFirstSector, static_cast<uint32_t>(kMbrStart));
  LittleEndian::write32(e + FatLayout::kPartSectorCount,
                        static_cast<uint32_t>(sectors - kMbrStart));
  mbr[FatLayout::kBootSignature] = FatLayout::kBootSignature0;
  mbr[FatLayout::kBootSignature + 1] = FatLayout::kBootSignature1;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const bool ok = fd >= 0 && pwrite(fd, mbr, sizeof mbr, 0) == static_cast<ssize_t>(sizeof mbr);
  if (fd >= 0) ::close(fd);
  return ok;
}

// The partition type for a FAT volume of that type and size (in sectors).
uint8_t partitionType(int fat, uint64_t sectors) {
  if (fat == 12) return 0x01;
  if (fat == 16) return sectors < 65536 ? 0x04 : 0x06;
  return 0x0C;  // FAT32 addressed by LBA
}

// Formats the new image `tmp` as `layout` asks; the reason in `error` when it cannot.
bool format(const std::string& tmp, uint64_t sectors, const Layout& layout,
            const std::string& imagePath, std::string* error) {
  // mkfs.fat refuses a type whose cluster count does not fit its default cluster size, or
  // makes a volume whose cluster count reads as another type: smaller clusters are tried in
  // turn.
  std::string base = "mkfs.fat" + (layout.fat ? " -F " + std::to_string(layout.fat) : "");
  if (!layout.label.empty()) base += " -n " + quote(layout.label);
  if (layout.mbr)
    base += " --offset=" + std::to_string(kMbrStart) + " -h " + std::to_string(kMbrStart);
  const std::string blocks =
      layout.mbr ? " " + std::to_string((sectors - kMbrStart) / 2) : std::string();
  // A placeholder type until the volume's own is known: any type but 0 is mounted.
  if (layout.mbr && !writeMbr(tmp, sectors, 0x0C)) {
    *error = "cannot write the partition table of " + imagePath + ": " + std::strerror(errno);
    return false;
  }
  std::string last;
  for (int spc : {0, 1, 2, 4, 8, 16, 32, 64, 128}) {
    std::string out;
    const std::string cmd =
        base + (spc ? " -s " + std::to_string(spc) : "") + " " + quote(tmp) + blocks;
    int type = 0;
    if (run(cmd, &out) == 0 && holdsVolume(tmp, &type) && (!layout.fat || type == layout.fat)) {
      if (layout.mbr && !writeMbr(tmp, sectors, partitionType(type, sectors - kMbrStart))) break;
      return true;
    }
    last = out.empty() ? "the volume it made reads as FAT" + std::to_string(type) + "\n" : out;
    if (!layout.fat) break;
  }
  // mkfs.fat names the file it was given: the user knows the image by its own name.
  for (size_t at; (at = last.find(tmp)) != std::string::npos;)
    last.replace(at, tmp.size(), imagePath);
  *error = "mkfs.fat cannot format " + imagePath + ": " + last;
  return false;
}

}  // namespace

bool create(const std::string& imagePath, uint32_t sizeMiB, int fat, std::string* error, bool force,
            Layout layout) {
  layout.fat = fat;
  *error = sizeProblem(layout.mbr ? sizeMiB - 1 : sizeMiB, fat);
  if (layout.mbr && sizeMiB < 2) *error = "a card with a partition table takes at least 2 MiB";
  if (error->empty()) *error = targetProblem(imagePath, force);
  if (!error->empty()) return false;

  // Made beside its name, so that a failure leaves the old file as it was.
  const std::string tmp = imagePath + ".new-" + std::to_string(getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    *error = "cannot create " + imagePath + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  std::error_code ec;
  const uint64_t bytes = static_cast<uint64_t>(sizeMiB) << 20;
  fs::resize_file(tmp, bytes, ec);
  if (ec) {
    *error =
        "cannot make " + imagePath + " " + std::to_string(sizeMiB) + " MiB large: " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  if (!format(tmp, bytes / 512, layout, imagePath, error)) {
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, imagePath, ec);
  if (ec) {
    *error = "cannot put the new image in place of " + imagePath + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

bool holdsVolume(const std::string& imagePath, int* fatType) {
  ImageDevice device;
  if (!device.open(imagePath, true, nullptr)) return false;
  FatCard card;
  const bool ok = card.mount(&device) == FR_OK;
  if (ok && fatType) *fatType = card.volume().fatType();
  card.unmount();
  return ok;
}

namespace {

// The time stamp that the card layer gives what it makes during an import.
std::time_t g_stamp = 0;
std::time_t importStamp() { return g_stamp; }

// A host modification time as FAT keeps it: the local time of day in its fields (the layer
// packs the clock's value as it is).
std::time_t fatStamp(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  return st.st_mtime + tm.tm_gmtoff;
}

// Why an entry is left out, or empty when it is copied.
std::string whySkipped(const fs::directory_entry& e) {
  std::error_code ec;
  const fs::file_status own = e.symlink_status(ec);
  if (fs::is_symlink(own)) {
    const fs::file_status target = e.status(ec);
    if (!fs::exists(target)) return "a broken link";
    if (fs::is_directory(target)) return "a link to a folder is not followed";
    if (!fs::is_regular_file(target)) return "a link to something that is not a file";
    return "";
  }
  if (fs::is_directory(own) || fs::is_regular_file(own)) return "";
  if (fs::is_fifo(own)) return "a FIFO";
  if (fs::is_socket(own)) return "a socket";
  return "not a file or folder";
}

// Why a host entry that is a file or folder cannot be read (the system's reason), or empty.
std::string unreadable(const fs::directory_entry& e) {
  std::error_code ec;
  if (e.is_directory(ec)) {
    fs::directory_iterator probe(e.path(), ec);
    return ec ? "cannot be read: " + ec.message() : "";
  }
  const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
  ::close(fd);
  return "";
}

// What became of a copy: done, or left out with the reason in `error` (the card or a FAT12/16
// root has no room; the import goes on), or failed (the import stops).
enum class Copy { Done, NoRoom, RootFull, Failed };

// A FAT12 or FAT16 root has a fixed number of entries: a new one there fails with FR_DENIED.
Copy refusedEntry(FRESULT r, const std::string& cardDir) {
  return r == FR_DENIED && cardDir.empty() ? Copy::RootFull : Copy::Failed;
}

Copy copyFile(FatCard& card, const fs::path& from, const std::string& cardDir,
              const std::string& target, std::string* error) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    *error = "cannot read " + from.string() + ": " + std::strerror(errno);
    return Copy::Failed;
  }
  FatFile* f;
  FRESULT r =
      card.open(target.c_str(), FatCard::kReadWrite | FatCard::kCreate | FatCard::kTruncate, &f);
  if (r != FR_OK) {
    *error = "cannot create " + target + code(r);
    return refusedEntry(r, cardDir);
  }
  std::vector<char> buf(64 * 1024);
  bool ok = true, full = false;
  while (ok && in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::streamsize n = in.gcount();
    if (n <= 0) break;
    ssize_t w = f->write(buf.data(), static_cast<size_t>(n));
    if (w != n) {
      *error = w < 0 ? "cannot write " + target + ": the card image cannot be written there"
                     : "the card is full: " + target + " does not fit";
      full = w >= 0;
      ok = false;
    }
  }
  if (ok && in.bad()) {
    *error = "cannot read " + from.string() + ": " + std::strerror(errno);
    ok = false;
  }
  r = card.close(f);
  if (ok && r != FR_OK) {
    *error = "cannot finish " + target + code(r);
    ok = false;
  }
  // A part of the file would look like the whole of it.
  if (!ok && card.unlink(target.c_str()) == FR_OK) *error += " (the part written is removed)";
  return ok ? Copy::Done : full ? Copy::NoRoom : Copy::Failed;
}

// The largest file FAT holds: its size field has 32 bits.
constexpr uintmax_t kLargestFile = 0xFFFFFFFFu;

bool importFolder(FatCard& card, const std::string& hostDir, const std::string& cardDir,
                  std::string* error, const Skip& skip) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (const auto& e : fs::directory_iterator(hostDir, ec)) entries.push_back(e);
  if (ec) {
    *error = "cannot read " + hostDir + ": " + ec.message();
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  auto leaveOut = [&](const fs::directory_entry& e, const std::string& why) {
    if (skip) skip(e.path().string(), why);
  };
  // The names copied so far, as the card compares them.
  std::vector<std::pair<std::u16string, std::string>> taken;
  // A full root takes no more entries: the rest of the folder is left out in one line.
  auto rootFull = [&](size_t at) {
    const size_t rest = entries.size() - at - 1;
    leaveOut(
        entries[at],
        "the root folder is full (a FAT12 or FAT16 root holds a fixed number "
        "of entries)" +
            (rest ? ", and so are the " + std::to_string(rest) + " entries after it in " + hostDir
                  : std::string()));
    error->clear();
    return true;
  };
  for (size_t at = 0; at < entries.size(); ++at) {
    const fs::directory_entry& e = entries[at];
    std::string name = e.path().filename().string();
    std::u16string fatName;
    if (!FatName::parse(name.data(), name.size(), &fatName) || FatName::toUtf8(fatName) != name) {
      leaveOut(e, "a FAT name cannot hold this name");
      continue;
    }
    std::string why = whySkipped(e);
    if (why.empty()) why = unreadable(e);
    if (!why.empty()) {
      leaveOut(e, why);
      continue;
    }
    const auto same = std::find_if(taken.begin(), taken.end(),
                                   [&](const auto& t) { return FatName::same(t.first, fatName); });
    if (same != taken.end()) {
      leaveOut(e, "on the card it would be the same name as " + same->second);
      continue;
    }
    taken.emplace_back(fatName, name);
    std::string target = cardDir + "/" + name;
    g_stamp = fatStamp(e.path());
    if (e.is_directory(ec)) {
      FRESULT r = card.mkdir(target.c_str());
      FatStat st;
      if (r == FR_EXIST && card.stat(target.c_str(), &st) == FR_OK && (st.attr & AM_DIR)) r = FR_OK;
      if (r != FR_OK) {
        *error = "cannot make folder " + target + code(r);
        if (refusedEntry(r, cardDir) == Copy::RootFull) return rootFull(at);
        return false;
      }
      if (!importFolder(card, e.path().string(), target, error, skip)) return false;
      continue;
    }
    if (e.file_size(ec) > kLargestFile) {
      leaveOut(e, "FAT holds files up to 4 GiB - 1 byte");
      continue;
    }
    switch (copyFile(card, e.path(), cardDir, target, error)) {
      case Copy::Done:
        break;
      case Copy::NoRoom:
        leaveOut(e, *error);
        error->clear();
        break;
      case Copy::RootFull:
        return rootFull(at);
      case Copy::Failed:
        return false;
    }
  }
  return true;
}

}  // namespace

bool importTree(FatCard& card, const std::string& hostDir, const std::string& cardDir,
                std::string* error, const Skip& skip) {
  const FatHooks::ClockFn clock = FatHooks::clock();
  FatHooks::setClock(&importStamp);
  const bool ok = importFolder(card, hostDir, cardDir, error, skip);
  FatHooks::setClock(clock);
  return ok;
}

bool importFile(FatCard& card, const std::string& hostFile, const std::string& cardPath,
                std::string* error) {
  const FatHooks::ClockFn clock = FatHooks::clock();
  g_stamp = fatStamp(hostFile);
  FatHooks::setClock(&importStamp);
  const std::string cardDir = cardPath.substr(0, cardPath.rfind('/'));
  const bool ok = copyFile(card, hostFile, cardDir, cardPath, error) == Copy::Done;
  FatHooks::setClock(clock);
  return ok;
}

uint64_t treeBytes(const std::string& hostDir) {
  uint64_t total = 0;
  std::error_code ec;
  // A folder that cannot be opened counts as 0 bytes.
  for (auto it = fs::recursive_directory_iterator(hostDir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
    total += 4096;  // its entry and the rest of its last cluster
  }
  return total;
}

}  // namespace CardImport
