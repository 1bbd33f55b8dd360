/*
 * Turns one test's gallery record into tab-separated text and back. text() writes a version line,
 * then one tagged line for each value, shot and failure; parse() splits each line at its tabs and
 * chooses the member by tag and field count. field() cleans the strings on the way out, so none
 * can add a column or a line, and lines() restores the line breaks of keys and messages. The
 * column order in one and the indices in the other must change together.
 */
#include "tests/support/GalleryPart.h"

#include <sstream>

namespace support {

namespace {

// One field of a line: no tabs and no line breaks in it (a key script's lines are joined by
// '|', which no command contains).
std::string field(const std::string& s) {
  std::string out = s;
  // Tabs and carriage returns become blanks for good; only line breaks can come back.
  for (char& c : out)
    if (c == '\t' || c == '\r')
      c = ' ';
    else if (c == '\n')
      c = '|';
  return out;
}

std::string lines(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '|') c = '\n';
  return out;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  // Empty fields are kept: "shot\t\tx" gives "shot", "" and "x". An empty line gives one empty
  // field, so f[0] exists for every line.
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    out.push_back(line.substr(start, tab - start));
  out.push_back(line.substr(start));
  return out;
}

}  // namespace

std::string GalleryPart::text() const {
  std::string out = "quernfold-gallery-part 2\n";
  out += "binary\t" + field(binary) + "\n";
  out += "test\t" + field(test) + "\n";
  out += std::string("passed\t") + (passed ? "yes" : "no") + "\n";
  for (const Shot& s : shots)
    out += "shot\t" + field(s.picture) + "\t" + field(s.label) + "\t" + field(s.keys) + "\t" +
           (s.program ? "program" : "screen") + "\t" + field(s.options) + "\t" +
           (s.sample ? "sample" : "own") + "\n";
  for (const Failure& f : failures)
    out += "failure\t" + field(f.actual) + "\t" + field(f.differences) + "\t" + field(f.message) +
           "\n";
  return out;
}

bool GalleryPart::parse(const std::string& text, GalleryPart* part) {
  *part = GalleryPart{};
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != "quernfold-gallery-part 2") return false;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line);
    if (f[0] == "binary" && f.size() == 2) {
      part->binary = f[1];
    } else if (f[0] == "test" && f.size() == 2) {
      part->test = f[1];
    } else if (f[0] == "passed" && f.size() == 2) {
      part->passed = f[1] == "yes";
    } else if (f[0] == "shot" && f.size() == 7) {
      part->shots.push_back({f[1], f[2], lines(f[3]), f[4] == "program", f[5], f[6] == "sample"});
    } else if (f[0] == "failure" && f.size() == 4) {
      part->failures.push_back({f[1], f[2], lines(f[3])});
    } else {
      // An unknown tag or a wrong field count refuses the whole text, but *part keeps what was
      // read before it.
      return false;
    }
  }
  return !part->test.empty();
}

}  // namespace support
