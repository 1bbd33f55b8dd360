#include "tests/robust/Boot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "app/Quernfold.h"
#include "platform/SDFileSystem.h"
#include "platform/host/HostCard.h"
#include "sim/core/SimHarness.h"
#include "ui/Palette.h"

namespace robust {

namespace fs = std::filesystem;

namespace {

// For the shell: in single quotes, a quote inside as '\''.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

Device sampleCopy(const std::string& name) {
  const std::string from = QUERNFOLD_SAMPLECARD_DIR;
  return copyOf(Device{from + "/card.img", from + "/eeprom.bin", from + "/flash.bin"}, name);
}

Device copyOf(const Device& from, const std::string& name) {
  const std::string dir = support::testDir() + "/" + name;
  fs::create_directories(dir);
  Device to{dir + "/card.img", dir + "/eeprom.bin", dir + "/flash.bin"};
  if (!support::copySparse(from.card, to.card)) ADD_FAILURE() << "cannot copy " << from.card;
  fs::copy_file(from.eeprom, to.eeprom, fs::copy_options::overwrite_existing);
  fs::copy_file(from.flash, to.flash, fs::copy_options::overwrite_existing);
  return to;
}

Child inChild(const std::function<int(std::FILE* report)>& body) {
  std::FILE* report = std::tmpfile();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int code = body(report);
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Child c{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ""};
  std::rewind(report);
  char line[512];
  while (std::fgets(line, sizeof line, report)) c.report += line;
  std::fclose(report);
  return c;
}

namespace {

// mcopy -s of the folder's entries (card path, "" for the root) to the same place below `host`,
// but for the files left out: a folder on the way to one is gone through a level down instead.
// (A file mcopy cannot write to the host would do, but its message for one breaks on a long
// path.) The entries go to mcopy by name, so a name with its wildcards (* ? [) would match as a
// pattern; the sample's folders on the way have none.
void copyWithout(const std::string& image, const std::string& folder, const std::string& host,
                 const std::set<std::string>& leftOut) {
  const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";
  // One card path a line, a folder's with a "/" after it: "::/Games/", "::/Welcome.txt".
  std::istringstream listing(support::shellOutput(mtools + "mdir -b -i " + quoted(image) + " " +
                                                  quoted("::" + folder + "/") + " 2>/dev/null"));
  std::string sources;
  for (std::string line; std::getline(listing, line);) {
    if (line.rfind("::/", 0) != 0) continue;
    const bool isFolder = line.back() == '/';
    std::string path = line.substr(2, line.size() - 2 - (isFolder ? 1 : 0));
    if (leftOut.count(path)) continue;
    bool onTheWay = false;
    for (const std::string& out : leftOut) onTheWay |= out.rfind(path + "/", 0) == 0;
    if (isFolder && onTheWay) {
      fs::create_directories(host + path);
      copyWithout(image, path, host, leftOut);
    } else {
      const std::string source = std::string("::").append(path);
      sources += ' ' + quoted(source);
    }
  }
  if (!sources.empty())
    support::shell(mtools + "mcopy -s -n -i " + quoted(image) + sources + " " +
                   quoted(host + folder) + " 2>/dev/null");
}

}  // namespace

std::map<std::string, Bytes> cardFiles(const std::string& image,
                                       const std::set<std::string>& leftOut) {
  const std::string dir = support::tempPath("card-files");
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (leftOut.empty())
    support::shell("MTOOLS_SKIP_CHECK=1 mcopy -s -n -i " + quoted(image) + " '::*' " + quoted(dir) +
                   " 2>/dev/null");
  else
    copyWithout(image, "", dir, leftOut);
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      files['/' + fs::relative(e.path(), dir).string()] = support::readHostFile(e.path().string());
  fs::remove_all(dir);
  return files;
}

Placement placementOf(const std::string& image, const std::string& path) {
  Placement p;
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";
  int rc = 0;
  std::istringstream listing(support::shellOutput(
      mtools + "mdir -i " + quoted(image) + " " + quoted("::" + path) + " 2>/dev/null", &rc));
  for (std::string line; std::getline(listing, line);)
    if (line.size() > name.size() &&
        line.compare(line.size() - name.size(), name.size(), name) == 0)
      p.listing = line;
  // "::/path <first-last> <first-last> ...", a lone cluster without its "-last".
  const std::string chain = support::shellOutput(
      mtools + "mshowfat -i " + quoted(image) + " " + quoted("::" + path) + " 2>/dev/null", &rc);
  for (size_t at = chain.find('<', path.size()); at != std::string::npos;
       at = chain.find('<', at + 1)) {
    char* end = nullptr;
    const uint32_t first = uint32_t(std::strtoul(chain.c_str() + at + 1, &end, 10));
    const uint32_t last = *end == '-' ? uint32_t(std::strtoul(end + 1, nullptr, 10)) : first;
    p.runs.emplace_back(first, last);
  }
  return p;
}

namespace {

// Where the clusters begin in the image and how long one is, in bytes, from its boot sector.
struct Geometry {
  uint64_t dataStart = 0, clusterBytes = 0;
};
Geometry geometryOf(const std::string& image) {
  Geometry g;
  std::FILE* f = std::fopen(image.c_str(), "rb");
  uint8_t b[512] = {};
  if (!f) return g;
  const size_t got = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  if (got != sizeof b) return g;
  auto u16 = [&](int at) { return uint32_t(b[at] | b[at + 1] << 8); };
  auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
  const uint32_t sector = u16(11), fatSectors = u16(22) ? u16(22) : u32(36);
  const uint32_t rootSectors = (u16(17) * 32 + sector - 1) / sector;
  g.dataStart = uint64_t(u16(14) + b[16] * fatSectors + rootSectors) * sector;
  g.clusterBytes = uint64_t(b[13]) * sector;
  return g;
}

// Where the file's next data lies from `offset` on; past its end, none (UINT64_MAX).
uint64_t nextData(int fd, uint64_t offset) {
  const off_t data = lseek(fd, off_t(offset), SEEK_DATA);
  return data < 0 ? UINT64_MAX : uint64_t(data);
}

// The bytes from `offset` on, `count` of them, the same in both files. Where both have a hole
// there is nothing to read (a copy of the sample card keeps its holes).
bool sameRange(int a, int b, uint64_t offset, uint64_t count) {
  constexpr size_t kChunk = 64 * 1024;
  static Bytes bufA(kChunk), bufB(kChunk);
  while (count) {
    const uint64_t data = std::min(nextData(a, offset), nextData(b, offset));
    if (data > offset) {
      const uint64_t zeros = std::min(count, data - offset);
      offset += zeros;
      count -= zeros;
      continue;
    }
    const size_t n = size_t(std::min<uint64_t>(count, kChunk));
    if (pread(a, bufA.data(), n, off_t(offset)) != ssize_t(n) ||
        pread(b, bufB.data(), n, off_t(offset)) != ssize_t(n) ||
        std::memcmp(bufA.data(), bufB.data(), n) != 0)
      return false;
    offset += n;
    count -= n;
  }
  return true;
}

}  // namespace

uint64_t clusterOffset(const std::string& image, uint32_t cluster) {
  const Geometry g = geometryOf(image);
  return g.clusterBytes && cluster >= 2 ? g.dataStart + (cluster - 2) * g.clusterBytes : 0;
}

std::string samePlacedFile(const std::string& original, const Placement& was,
                           const std::string& image, const std::string& path) {
  const Placement now = placementOf(image, path);
  if (now.listing.empty()) return "is gone";
  if (now.listing != was.listing) return "is listed as \"" + now.listing + "\"";
  if (now.runs != was.runs) return "has another chain of clusters";
  const Geometry g = geometryOf(original);
  if (!g.clusterBytes) return "has no readable card";
  const int a = open(original.c_str(), O_RDONLY), b = open(image.c_str(), O_RDONLY);
  bool same = a >= 0 && b >= 0;
  for (const auto& [first, last] : now.runs)
    same = same && first >= 2 &&
           sameRange(a, b, g.dataStart + (first - 2) * g.clusterBytes,
                     (uint64_t(last) - first + 1) * g.clusterBytes);
  if (a >= 0) close(a);
  if (b >= 0) close(b);
  return same ? "" : "changed";
}

DeviceConfig configOf(const Device& device) {
  DeviceConfig config;
  config.eepromPath = device.eeprom;
  config.flashPath = device.flash;
  return config;
}

std::string fsck(const std::string& image, int* rc) {
  return support::shellOutput("fsck.fat -n " + quoted(image) + " 2>&1", rc);
}

namespace {

std::string listsInThisProcess(const Device& device) {
  SimHarness sim(configOf(device));
  std::string error;
  if (!HostCard::insertImage(device.card, &error)) return "no card: " + error;
  // The splash, then A on "SD Card".
  sim.script("wait 20\npress A\nwait 10\n");
  const SimHarness::Result r = sim.run(quernfold_entry);
  if (r.outcome != SimHarness::ScriptEnd) return "the program stopped: " + r.message;
  // The listing's header: the root's path "/" in white.
  if (!sim.textAt(15, 12, "/", Palette::kWhite).empty()) return "the card's listing is not open";
  std::string first;
  if (DirHandle* root = sdFs ? sdFs->opendir("") : nullptr) {
    if (struct dirent* e = root->readdir()) first = e->d_name;
    root->closedir();
  }
  if (first.empty()) return "";  // an empty card lists nothing
  // The first row, highlighted: its name at (35, 27) in white.
  const std::string text = sim.textAt(35, 27, first.substr(0, 30), Palette::kWhite);
  HostCard::remove();
  return text.empty() ? "" : "the first row does not show \"" + first + "\": " + text;
}

}  // namespace

std::string bootsAndLists(const Device& device) {
  const Child c = inChild([&](std::FILE* report) {
    const std::string why = listsInThisProcess(device);
    std::fputs(why.c_str(), report);
    return why.empty() ? 0 : 1;
  });
  if (c.code != 0 && c.report.empty()) return "the boot died with code " + std::to_string(c.code);
  return c.report;
}

}  // namespace robust
