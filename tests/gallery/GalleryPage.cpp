#include "tests/gallery/GalleryPage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "platform/host/HostDevice.h"
#include "tests/support/HostFiles.h"
#include "tests/support/ScreenPictures.h"

namespace {

constexpr int kOthersNamed = 6;  // tests named under a picture besides the one that checks it

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// "app_tests" is "app".
std::string programName(const std::string& binary) {
  std::string name = std::filesystem::path(binary).filename().string();
  const std::string suffix = "_tests";
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

// "Keys/MainMenuMoves.HighlightsTheExpectedItem/case0" is in the suite "MainMenuMoves".
std::string suiteName(const std::string& test) {
  std::string suite = test.substr(0, test.find('.'));
  const size_t slash = suite.find('/');
  return slash == std::string::npos ? suite : suite.substr(slash + 1);
}

const char* const kStyle =
    "body{font-family:sans-serif;margin:1.5em;background:#f4f4f0;color:#222}"
    "figure{display:inline-block;vertical-align:top;margin:0 1.5em 1.5em 0;width:660px}"
    "img{image-rendering:pixelated;image-rendering:crisp-edges;display:block;"
    "border:1px solid #888}"
    "figcaption{font-size:90%;margin-top:.4em}"
    "pre{background:#fff;border:1px solid #ccc;padding:.4em;margin:.3em 0;white-space:pre-wrap}"
    ".failed{background:#fde8e8;padding:.5em 1em;margin-bottom:1em}"
    ".failed img{display:inline-block;margin-right:1em}";

// The tests of a program, in its order ("Suite.Name" as gtest lists them).
std::vector<std::string> testsOf(const std::string& binary) {
  std::vector<std::string> tests;
  int status = -1;
  const std::string listing =
      support::shellOutput("'" + binary + "' --gtest_list_tests 2>/dev/null", &status);
  if (status != 0) return tests;
  std::istringstream in(listing);
  std::string suite;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const std::string name = line.substr(0, line.find(' ', line[0] == ' ' ? 2 : 0));
    if (line[0] != ' ')
      suite = name;  // "Suite." (a comment may follow)
    else
      tests.push_back(suite + name.substr(2));
  }
  return tests;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool GalleryPage::assemble(const std::string& dir, std::string* error, int* pictures) {
  namespace fs = std::filesystem;
  std::error_code e;
  struct Placed {
    std::string program;
    size_t order;
    support::GalleryPart part;
  };
  std::vector<Placed> placed;
  std::map<std::string, std::vector<std::string>> programs;  // their tests, listed once
  for (const auto& entry : fs::directory_iterator(dir + "/tests", e)) {
    support::GalleryPart part;
    const bool read = support::GalleryPart::parse(readFile(entry.path() / "part.txt"), &part);
    if (read && !programs.count(part.binary)) programs[part.binary] = testsOf(part.binary);
    const auto& tests = programs[part.binary];
    const auto at = std::find(tests.begin(), tests.end(), part.test);
    if (read && at != tests.end()) {
      placed.push_back({fs::path(part.binary).filename().string(),
                        static_cast<size_t>(at - tests.begin()), part});
    } else {
      fs::remove_all(entry.path(), e);  // a test that is no more, or a part not written whole
    }
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.program != b.program ? a.program < b.program : a.order < b.order;
  });
  std::vector<support::GalleryPart> parts;
  for (auto& p : placed) parts.push_back(std::move(p.part));
  const GalleryPage page(std::move(parts), dir);

  const std::vector<std::string> shown = page.pictures();
  const std::set<std::string> keep(shown.begin(), shown.end());
  for (const auto& entry : fs::directory_iterator(dir + "/png", e))
    if (!keep.count(entry.path().stem().string())) fs::remove(entry.path(), e);

  const std::string index = dir + "/index.html";
  std::ofstream out(index, std::ios::binary);
  out << page.html();
  out.close();
  if (!out) {
    if (error) *error = "cannot write '" + index + "'";
    return false;
  }
  if (pictures) *pictures = static_cast<int>(shown.size());
  return true;
}

GalleryPage::GalleryPage(std::vector<support::GalleryPart> parts, std::string dir)
    : parts_(std::move(parts)), dir_(std::move(dir)) {}

std::string GalleryPage::relative(const std::string& path) const {
  const std::string prefix = dir_ + "/";
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

std::vector<std::string> GalleryPage::pictures() const {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& part : parts_)
    for (const auto& shot : part.shots)
      if (seen.insert(shot.picture).second) names.push_back(shot.picture);
  return names;
}

std::string GalleryPage::html() const {
  // Every test that reaches each picture, in order; and where it is shown: under the test
  // with the best key script for it (one from power-on on the sample card, then one from
  // power-on on a card of the test's own, then the keys of a screen run by itself; then the
  // shortest, then the first).
  std::map<std::string, std::vector<std::string>> reachedBy;
  std::map<std::string, std::pair<size_t, size_t>> shownAt;  // part, shot
  auto better = [](const support::GalleryPart::Shot& a, const support::GalleryPart::Shot& b) {
    const auto lines = [](const std::string& k) { return std::count(k.begin(), k.end(), '\n'); };
    if (a.program != b.program) return a.program;
    if (a.sample != b.sample) return a.sample;
    if (lines(a.keys) != lines(b.keys)) return lines(a.keys) < lines(b.keys);
    return a.keys.size() < b.keys.size();
  };
  for (size_t p = 0; p < parts_.size(); ++p) {
    for (size_t i = 0; i < parts_[p].shots.size(); ++i) {
      const auto& shot = parts_[p].shots[i];
      auto& tests = reachedBy[shot.picture];
      if (tests.empty() || tests.back() != parts_[p].test) tests.push_back(parts_[p].test);
      const auto at = shownAt.find(shot.picture);
      if (at == shownAt.end() || better(shot, parts_[at->second.first].shots[at->second.second]))
        shownAt[shot.picture] = {p, i};
    }
  }

  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Quernfold: the screens</title>\n<style>" +
      std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Quernfold: the screens</h1>\n";
  out += "<p>" + std::to_string(reachedBy.size()) +
         " screens that the tests reach, at three times the LCD's size, each under the test that "
         "checks it and the keys that reach it.</p>\n<p>Where a test runs the whole program, "
         "its keys are a script from power-on: paste it into <code>build/quernfold-sim "
         "--script -</code> (with the options shown) and it writes the screen to screen.png. "
         "The simulator runs on the sample card and keeps what a run changed on it (delete "
         "build/sample/ for a fresh one, as the tests have it); where the test ran on a card of "
         "its own, a listing there shows other files. Where a test runs one screen or dialog "
         "alone, its keys are those that screen was given: pasted, they do not reach it.</p>\n";

  const std::string size =
      "width=\"" + std::to_string(HostDevice::kWidth * support::kPictureScale) + "\" height=\"" +
      std::to_string(HostDevice::kHeight * support::kPictureScale) + "\"";
  bool anyFailed = false;
  for (const auto& part : parts_) {
    if (part.passed) continue;
    if (!anyFailed) out += "<h2>Failed checks</h2>\n";
    anyFailed = true;
    out += "<div class=\"failed\"><p><b>" + escape(part.test) + "</b> failed.</p>\n";
    for (const auto& f : part.failures) {
      out += "<p>" + escape(f.message) + "</p>\n<img src=\"" + escape(relative(f.actual)) +
             "\" alt=\"the screen the check saw\" " + size + "><img src=\"" +
             escape(relative(f.differences)) + "\" alt=\"its differences\" " + size +
             ">\n"
             "<p>Left the screen the check saw; right its differences: the wrong pixels "
             "magenta, the box it looked at yellow.</p>\n";
    }
    out += "</div>\n";
  }

  std::string program, suite;
  for (size_t p = 0; p < parts_.size(); ++p) {
    const auto& part = parts_[p];
    for (size_t i = 0; i < part.shots.size(); ++i) {
      const auto& shot = part.shots[i];
      if (shownAt[shot.picture] != std::make_pair(p, i)) continue;
      if (programName(part.binary) != program) {
        program = programName(part.binary);
        suite.clear();
        out += "<h2>" + escape(program) + "</h2>\n";
      }
      if (suiteName(part.test) != suite) {
        suite = suiteName(part.test);
        out += "<h3>" + escape(suite) + "</h3>\n";
      }
      const int scale = support::kPictureScale;
      out += "<figure id=\"" + escape(shot.picture) + "\"><img src=\"png/" + escape(shot.picture) +
             ".png\" width=\"" + std::to_string(HostDevice::kWidth * scale) + "\" height=\"" +
             std::to_string(HostDevice::kHeight * scale) + "\" loading=\"lazy\" alt=\"" +
             escape(part.test) + "\">\n<figcaption><b>" + escape(part.test) + "</b>" +
             (shot.label.empty() ? std::string(", when its run ends")
                                 : ", at its capture \u201c" + escape(shot.label) + "\u201d");
      const bool noCard = shot.options.find("--no-card") != std::string::npos;
      if (shot.program)
        out += ", the whole program" +
               (shot.options.empty() ? "" : " with <code>" + escape(shot.options) + "</code>") +
               (noCard        ? ""
                : shot.sample ? " on the sample card"
                              : " on the test's own card") +
               ". A script from power-on, to paste" +
               (noCard || shot.sample ? "" : " (on the sample card a listing differs)") + ":<pre>" +
               escape(shot.keys) + "png screen.png</pre>";
      else if (shot.keys.empty())
        out += ".<br>This screen alone, in a test, without keys: no script from power-on.<br>";
      else
        out += ".<br>Keys to this screen alone, in a test; not a script from power-on:<pre>" +
               escape(shot.keys) + "</pre>";
      std::vector<std::string> others = reachedBy[shot.picture];
      others.erase(std::find(others.begin(), others.end(), part.test));
      if (!others.empty()) {
        out += "Also reached by ";
        for (size_t k = 0; k < others.size() && k < kOthersNamed; ++k)
          out += (k > 0 ? ", " : "") + escape(others[k]);
        if (others.size() > kOthersNamed)
          out += " and " + std::to_string(others.size() - kOthersNamed) + " more";
        out += ".";
      }
      out += "</figcaption></figure>\n";
    }
  }
  out += "</body>\n</html>\n";
  return out;
}
