/*
 * Writes each entry to the host folder, then records it with a running time stamp in the manifest
 * and the entry list, so call order becomes card order. Names are claimed first, so a duplicate
 * throws before anything is written for it. A folder must be added before its files, because
 * addFile creates no directories, and finish comes last, once no more entries will change the
 * folders' times.
 */
#include "CardWriter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <stdexcept>

namespace samplecard {

namespace fs = std::filesystem;

namespace {

// Blocks of zeros are left as holes: a file of mebibytes of them costs the host nothing.
void writeFile(const fs::path& path, const Bytes& data) {
  constexpr size_t kBlock = 4096;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (size_t at = 0; at < data.size() && out; at += kBlock) {
    const size_t n = std::min(kBlock, data.size() - at);
    const auto first = data.begin() + std::ptrdiff_t(at);
    if (n == kBlock && std::all_of(first, first + std::ptrdiff_t(n), [](uint8_t b) { return !b; }))
      out.seekp(std::streamoff(at + n));
    else
      out.write(reinterpret_cast<const char*>(&data[at]), std::streamsize(n));
  }
  // Closing first flushes the buffer, so a failed last write shows in the check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  // Seeking past a zero block does not lengthen the file: for 8192 zeros nothing is written, and
  // only this call gives the size.
  fs::resize_file(path, data.size());
}

void setStamp(const fs::path& path, int64_t stamp) {
  timespec times[2] = {{time_t(stamp), 0}, {time_t(stamp), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::runtime_error("cannot date " + path.string());
}

}  // namespace

CardWriter::CardWriter(const fs::path& outDir, int64_t firstStamp)
    : outDir_(outDir), stamp_(firstStamp), filesDir_(outDir / "files") {
  // Leftovers of an earlier run would otherwise stay among the entries; files written beside this
  // folder are kept.
  fs::remove_all(outDir_ / "files");
  fs::create_directories(outDir_ / "files");
  manifest_.open(outDir_ / "manifest.txt", std::ios::trunc);
  if (!manifest_) throw std::runtime_error("cannot write " + (outDir_ / "manifest.txt").string());
}

int64_t CardWriter::nextStamp() {
  // 37 minutes and 14 seconds apart: stamps show varied minutes and hours, and FAT's
  // two-second resolution keeps them exact.
  int64_t s = stamp_;
  // 2234 seconds, an even step: an even firstStamp keeps every stamp even.
  stamp_ += 37 * 60 + 14;
  return s;
}

void CardWriter::claim(const std::string& path) {
  std::string folded = path;
  for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (!claimed_.insert(folded).second) throw std::invalid_argument("two entries named " + path);
}

void CardWriter::addFolder(const std::string& path) {
  claim(path);
  fs::path host = outDir_ / "files" / path;
  fs::create_directories(host);
  int64_t stamp = nextStamp();
  folders_.emplace_back(host, stamp);
  manifest_ << "d\t-\t" << stamp << '\t' << path << '\n';
  list_.push_back({true, false, stamp, path});
}

void CardWriter::addFile(const std::string& path, const Bytes& data, bool readOnly) {
  claim(path);
  fs::path host = outDir_ / "files" / path;
  writeFile(host, data);
  int64_t stamp = nextStamp();
  setStamp(host, stamp);
  // Read-only is recorded here and in list_; the host file's permissions are left alone.
  manifest_ << "f\t" << (readOnly ? "r" : "-") << '\t' << stamp << '\t' << path << '\n';
  list_.push_back({false, readOnly, stamp, path});
}

void CardWriter::addText(const std::string& path, const std::string& text, bool readOnly) {
  addFile(path, Bytes(text.begin(), text.end()), readOnly);
}

void CardWriter::finish() {
  // Dating a folder leaves its parent's modification time alone, so the order here does not
  // matter.
  for (const auto& [path, stamp] : folders_) setStamp(path, stamp);
  manifest_.flush();
}

void CardWriter::writeBeside(const std::string& name, const Bytes& data) const {
  writeFile(outDir_ / name, data);
}

}  // namespace samplecard
