/*
 * Builds card images by having mkfs.fat format an empty host file, and fills a mounted card from a
 * host folder. create() works on the image file alone, while importTree() goes through FatCard, so
 * the image has to be mounted between the two. treeBytes() gives the estimate used to choose an
 * image size. Failures come back as false with a message in *error, which must not be null.
 */
#include "platform/host/fat/CardImport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <vector>

#include "platform/ff.h"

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

std::string code(int r) { return " (result " + std::to_string(r) + ")"; }

}  // namespace

bool create(const std::string& imagePath, uint32_t sizeMiB, int fat, std::string* error) {
  if (sizeMiB == 0) {
    *error = "the size must be at least 1 MiB";
    return false;
  }
  std::error_code ec;
  fs::remove(imagePath, ec);
  {
    std::ofstream f(imagePath, std::ios::binary);
    if (!f) {
      *error = "cannot create " + imagePath;
      return false;
    }
  }
  // resize_file needs an existing file, hence the empty one made and closed above. The cast comes
  // before the shift because 4096 MiB is 2^32 bytes, which 32 bits would turn into 0.
  fs::resize_file(imagePath, static_cast<uintmax_t>(sizeMiB) << 20, ec);
  if (ec) {
    *error = "cannot size " + imagePath + ": " + ec.message();
    return false;
  }
  // mkfs.fat refuses a type whose cluster count does not fit its default cluster size:
  // smaller clusters are tried in turn.
  std::string base = "mkfs.fat" + (fat ? " -F " + std::to_string(fat) : std::string()) ;
  std::string last;
  // 0 leaves out -s, so mkfs.fat's own cluster size is tried first. Without a forced type that
  // single try decides.
  for (int spc : {0, 1, 2, 4, 8, 16, 32, 64, 128}) {
    std::string out;
    std::string cmd = base + (spc ? " -s " + std::to_string(spc) : "") + " " + quote(imagePath);
    if (run(cmd, &out) == 0) return true;
    last = out;
    if (!fat) break;
  }
  *error = "mkfs.fat failed: " + last;
  fs::remove(imagePath, ec);
  return false;
}

bool importTree(FatCard& card, const std::string& hostDir, const std::string& cardDir,
                std::string* error) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (const auto& e : fs::directory_iterator(hostDir, ec)) entries.push_back(e);
  if (ec) {
    *error = "cannot read " + hostDir + ": " + ec.message();
    return false;
  }
  // Directory iteration has no defined order; sorting makes the same folder fill the card in the
  // same order.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& e : entries) {
    std::string name = e.path().filename().string();
    std::string target = cardDir + "/" + name;
    if (e.is_directory(ec)) {
      int r = card.mkdir(target.c_str());
      FatStat st;
      // An existing name is accepted only when it is a folder; a file in its place stops the
      // import.
      if (r == FR_EXIST && card.stat(target.c_str(), &st) == FR_OK && (st.attr & AM_DIR)) r = FR_OK;
      if (r != FR_OK) {
        *error = "cannot make folder " + target + code(r);
        return false;
      }
      if (!importTree(card, e.path().string(), target, error)) return false;
    } else if (e.is_regular_file(ec)) {
      std::ifstream in(e.path(), std::ios::binary);
      if (!in) {
        *error = "cannot read " + e.path().string();
        return false;
      }
      FatFile* f;
      int r = card.open(target.c_str(), FatCard::kReadWrite | FatCard::kCreate | FatCard::kTruncate,
                        &f);
      if (r != FR_OK) {
        *error = "cannot create " + target + code(r);
        return false;
      }
      std::vector<char> buf(64 * 1024);
      bool ok = true;
      while (ok && in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last, short read ends the stream but still delivers bytes: 100 KiB arrive as 64 and
        // then 36.
        std::streamsize n = in.gcount();
        if (n <= 0) break;
        ssize_t w = f->write(buf.data(), static_cast<size_t>(n));
        if (w != n) {
          *error = w < 0 ? "write error in " + target : "the card is full at " + target;
          ok = false;
        }
      }
      // The file is closed after a failed write too, to release the handle; the earlier message is
      // then kept.
      r = card.close(f);
      if (ok && r != FR_OK) {
        *error = "cannot close " + target + code(r);
        ok = false;
      }
      if (!ok) return false;
    }
  }
  return true;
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
