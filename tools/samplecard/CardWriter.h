// Lays the sample card out as a host folder (OUTDIR/files) and a manifest that gives the
// on-card order, the attributes and the time stamp of every entry (OUTDIR/manifest.txt):
//   d <TAB> attributes <TAB> seconds since 1970 <TAB> path
//   f <TAB> attributes <TAB> seconds since 1970 <TAB> path
// attributes is "-" or "r" (read-only); paths are card paths without the leading "/", and a
// folder comes before everything inside it. The card builder copies the entries in this order.
#pragma once
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"

namespace samplecard {

class CardWriter {
 public:
  struct Entry {
    bool folder;
    bool readOnly;
    int64_t stamp;
    std::string path;  // card path without the leading "/"
  };

  // firstStamp: time stamp of the first entry; each further entry is some minutes later.
  CardWriter(const std::filesystem::path& outDir, int64_t firstStamp);

  void addFolder(const std::string& path);
  void addFile(const std::string& path, const Bytes& data, bool readOnly = false);
  void addText(const std::string& path, const std::string& text, bool readOnly = false);
  // Writes a file beside the card content (an EEPROM or flash image).
  void writeBeside(const std::string& name, const Bytes& data) const;

  // Dates the folders again (adding their files changed their host time stamps).
  void finish();
  // Every entry so far, in on-card order.
  const std::vector<Entry>& entries() const { return list_; }
  const std::filesystem::path& filesDir() const { return filesDir_; }

 private:
  int64_t nextStamp();
  // Names on the card match without regard to case: two such names in one folder would be
  // one entry.
  void claim(const std::string& path);
  std::filesystem::path outDir_;
  std::ofstream manifest_;
  int64_t stamp_;
  std::vector<Entry> list_;
  std::filesystem::path filesDir_;
  std::vector<std::pair<std::filesystem::path, int64_t>> folders_;
  std::set<std::string> claimed_;
};

}  // namespace samplecard
