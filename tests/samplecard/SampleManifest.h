// The generator's manifest of the sample card: one line per entry in on-card order, fields
// separated by tabs: kind (d folder, f file), attributes (r read-only, - none), time stamp
// (seconds since 1970), path.
#pragma once
#include <fstream>
#include <string>
#include <vector>

struct SampleEntry {
  bool folder;
  bool readOnly;
  long long stamp;
  std::string path;
};

inline std::vector<SampleEntry> sampleManifest(const std::string& dir) {
  std::vector<SampleEntry> out;
  std::ifstream in(dir + "/manifest.txt");
  std::string kind, attrs, stamp, path;
  while (std::getline(in, kind, '\t') && std::getline(in, attrs, '\t') &&
         std::getline(in, stamp, '\t') && std::getline(in, path))
    out.push_back({kind == "d", attrs == "r", std::stoll(stamp), path});
  return out;
}
