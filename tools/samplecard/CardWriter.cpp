#include "CardWriter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <stdexcept>

namespace samplecard {

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void setStamp(const fs::path& path, int64_t stamp) {
  timespec times[2] = {{time_t(stamp), 0}, {time_t(stamp), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::runtime_error("cannot date " + path.string());
}

}  // namespace

CardWriter::CardWriter(const fs::path& outDir, int64_t firstStamp)
    : outDir_(outDir), stamp_(firstStamp), filesDir_(outDir / "files") {
  fs::remove_all(outDir_ / "files");
  fs::create_directories(outDir_ / "files");
  manifest_.open(outDir_ / "manifest.txt", std::ios::trunc);
  if (!manifest_) throw std::runtime_error("cannot write " + (outDir_ / "manifest.txt").string());
}

int64_t CardWriter::nextStamp() {
  // 37 minutes and 14 seconds apart: stamps show varied minutes and hours, and FAT's
  // two-second resolution keeps them exact.
  int64_t s = stamp_;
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
  manifest_ << "f\t" << (readOnly ? "r" : "-") << '\t' << stamp << '\t' << path << '\n';
  list_.push_back({false, readOnly, stamp, path});
}

void CardWriter::addText(const std::string& path, const std::string& text, bool readOnly) {
  addFile(path, Bytes(text.begin(), text.end()), readOnly);
}

void CardWriter::finish() {
  for (const auto& [path, stamp] : folders_) setStamp(path, stamp);
  manifest_.flush();
}

void CardWriter::writeBeside(const std::string& name, const Bytes& data) const {
  writeFile(outDir_ / name, data);
}

}  // namespace samplecard
