/*
 * Builds the HTML page of the screens that the tests captured, from the part each test left under
 * DIR/tests and the pictures under DIR/png. assemble() drives it: readParts() loads the parts,
 * deletes those whose test is no longer listed by its program and sorts the rest; pictures that no
 * part names are deleted; html() then makes the page. For html(), shown() picks one test for each
 * picture, sectionOf() files it under a section, and the figure also names other tests that reach
 * it. A run therefore cleans the folder as well as writing index.html.
 */
#include "tests/gallery/GalleryPage.h"

#include <algorithm>
#include <cstring>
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

// Works in one pass over the source, so the ampersand of an entity just written is not escaped
// again. Double quotes are covered because results also go into attributes; a single quote passes
// unchanged, so attributes on the page must keep to double quotes.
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
  // The strict comparison leaves a file named just "_tests" as it is instead of making its name
  // empty.
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

// "Keys/MainMenuMoves.HighlightsTheExpectedItem/case0" is in the suite "MainMenuMoves".
std::string suiteName(const std::string& test) {
  // Cutting at the dot first removes a parameter suffix such as "/case0" together with its slash,
  // so the slash found next is the one that ends the instantiation "Keys".
  std::string suite = test.substr(0, test.find('.'));
  const size_t slash = suite.find('/');
  return slash == std::string::npos ? suite : suite.substr(slash + 1);
}

// The gallery's sections, in the order a user meets the screens; each test goes to the first
// section that names its suite ("Suite.") or the test itself ("Suite.TestNamePrefix"), else to
// the one for its program, else to the last.
struct Section {
  // Also the anchor of the section's heading and the stem of its "-program" and "-alone" anchors,
  // so it must be unique.
  const char* id;
  const char* title;
  // Written to the page without escape(), like the title, so the text must already be valid HTML.
  const char* about;
};
constexpr Section kSections[] = {
    {"start-up", "Start-up", "The splash, the card checked and its folders made, the status bar."},
    {"main-menu", "The main menu, Help and About",
     "The first screen after start-up and the two "
     "pages it opens besides the tools."},
    {"browser", "The card browser and its viewers",
     "Folders and files on the card, a game's "
     "page, the BMP viewer and the POP reader."},
    {"file-actions", "File actions",
     "The file menu (C in the browser) and what it does: "
     "information, rename, copy, delete, loader installation."},
    {"eeprom", "EEPROM",
     "The EEPROM manager: backup, restore, format, the hex editor and the "
     "cookies manager."},
    {"settings", "Settings",
     "The device's settings, Quernfold's own, jump to loader, the boot "
     "ROM dump and the SD benchmark."},
    {"sound", "Sound", "The sound player and the volume."},
    {"dialogs", "Dialogs and pickers on their own",
     "The pieces the screens are made of, each "
     "run alone in a test."},
    {"other", "Other runs", "The device's own drivers and the runs of the other test programs."},
};
// The index of the last of the nine entries, 8. It is the fallback for unplaced tests, so "other"
// must stay last.
constexpr int kOtherSection = sizeof kSections / sizeof kSections[0] - 1;

// Ties a name to a section's id. Entries of kByTest match as prefixes, while those of kByProgram
// must equal the whole program name.
struct Placement {
  const char*
      prefix;  // of the test's name without its instantiation ("Suite.Name"), or of a program
  const char* section;
};
// The first match wins, so a longer prefix must stand before a shorter one that covers it:
// "SampleScreens.ALongTune" reaches the sound section only because it precedes "SampleScreens.". A
// closing dot limits an entry to one suite; without it, "FileActions" also takes suites whose
// names merely begin that way.
constexpr Placement kByTest[] = {
    {"StartUp.", "start-up"},
    {"RunAfterRun.", "start-up"},
    {"StatusBar.", "start-up"},
    {"BatteryText.", "start-up"},
    {"LcdScreens.", "start-up"},
    {"MainMenu.", "main-menu"},
    {"Help.", "main-menu"},
    {"About.", "main-menu"},
    {"MainMenuMoves.", "main-menu"},
    {"LeavingAScreen.", "main-menu"},
    {"SampleWalk.TheMainMenu", "main-menu"},
    {"SampleWalk.TheBrowser", "browser"},
    {"SampleWalk.TheSettings", "settings"},
    {"SampleScreens.ALongTune", "sound"},
    {"SampleScreens.", "browser"},
    {"FileMenu.", "file-actions"},
    {"FileActions", "file-actions"},
    {"FileInfo.", "file-actions"},
    {"PopInfo.", "file-actions"},
    {"LoaderInfo.", "file-actions"},
    {"LoaderInstall", "file-actions"},
    {"LoaderRefusals.", "file-actions"},
    {"SampleLoaders.", "file-actions"},
    {"SampleRename.", "file-actions"},
    {"SizeText.", "file-actions"},
    {"SampleEeprom.", "eeprom"},
    {"SoundPlayer.", "sound"},
    {"SampleSound.", "sound"},
    {"SoundTap.", "sound"},
};
// Consulted only when no entry of kByTest matches.
constexpr Placement kByProgram[] = {
    {"app", "main-menu"},     {"browser", "browser"}, {"eeprom", "eeprom"},
    {"settings", "settings"}, {"ui", "dialogs"},
};

// An id missing from kSections gives the last section and no error, so a misspelt one in the
// tables shows only as screens under "Other runs".
int sectionIndex(const std::string& id) {
  for (int i = 0; i <= kOtherSection; ++i)
    if (id == kSections[i].id) return i;
  return kOtherSection;
}

// "Keys/MainMenuMoves.HighlightsTheExpectedItem/case0" is "MainMenuMoves.HighlightsThe...".
std::string withoutInstantiation(const std::string& test) {
  const size_t dot = test.find('.');
  // Searching backwards from the dot, at 18 in the example, finds the slash at 4 and passes over
  // the one before "case0". That suffix stays in the result, where it does not disturb a prefix
  // match.
  const size_t slash = test.rfind('/', dot);
  return slash == std::string::npos ? test : test.substr(slash + 1);
}

int sectionOf(const support::GalleryPart& part) {
  const std::string test = withoutInstantiation(part.test);
  for (const Placement& p : kByTest)
    if (test.compare(0, std::strlen(p.prefix), p.prefix) == 0) return sectionIndex(p.section);
  const std::string program = programName(part.binary);
  for (const Placement& p : kByProgram)
    if (program == p.prefix) return sectionIndex(p.section);
  return kOtherSection;
}

// The image-rendering rules keep the LCD's pixels sharp when the browser scales a picture. The
// rule for images in a failed block overrides display:block, so that the two pictures of a failure
// can stand side by side.
const char* const kStyle =
    "body{font-family:sans-serif;margin:1.5em;background:#f4f4f0;color:#222}"
    "figure{display:inline-block;vertical-align:top;margin:0 1.5em 1.5em 0;width:660px}"
    "img{image-rendering:pixelated;image-rendering:crisp-edges;display:block;"
    "border:1px solid #888}"
    "figcaption{font-size:90%;margin-top:.4em}"
    "pre{background:#fff;border:1px solid #ccc;padding:.4em;margin:.3em 0;white-space:pre-wrap}"
    ".failed{background:#fde8e8;padding:.5em 1em;margin-bottom:1em}"
    ".failed img{display:inline-block;margin-right:1em}"
    "nav li{margin:.15em 0}h2{margin-top:1.5em;border-top:2px solid #bbb;padding-top:.5em}";

// The tests of a program, in its order ("Suite.Name" as gtest lists them).
std::vector<std::string> testsOf(const std::string& binary) {
  std::vector<std::string> tests;
  int status = -1;
  // Asking the binary itself gives the tests it has now, not those it had when a part was written.
  // The quotes let its path contain spaces.
  const std::string listing =
      support::shellOutput("'" + binary + "' --gtest_list_tests 2>/dev/null", &status);
  // An empty list has a consequence: readParts() then deletes the parts of this program.
  if (status != 0) return tests;
  std::istringstream in(listing);
  std::string suite;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // gtest indents test names by two spaces and may add a comment, so the search for the name's
    // end starts past the indent. In "  Moves/0  # GetParam() = 4" it stops at 9, and substr(2)
    // below then takes the indent off "  Moves/0".
    const std::string name = line.substr(0, line.find(' ', line[0] == ' ' ? 2 : 0));
    if (line[0] != ' ')
      suite = name;  // "Suite." (a comment may follow)
    else
      tests.push_back(suite + name.substr(2));
  }
  return tests;
}

// A file that cannot be opened gives an empty text and no error; readParts() leaves the verdict to
// parse().
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The result's order does not depend on the directory's: parts are sorted by their program's file
// name, then by their test's place in its listing. Folders of parts that are not taken are deleted
// on the way.
std::vector<support::GalleryPart> GalleryPage::readParts(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code e;
  struct Placed {
    std::string program;
    size_t order;
    support::GalleryPart part;
  };
  std::vector<Placed> placed;
  std::map<std::string, std::vector<std::string>> programs;  // their tests, listed once
  // With the error code passed, a missing folder gives no entries instead of an exception, and the
  // result is empty.
  for (const auto& entry : fs::directory_iterator(dir + "/tests", e)) {
    support::GalleryPart part;
    const bool read = support::GalleryPart::parse(readFile(entry.path() / "part.txt"), &part);
    if (read && !programs.count(part.binary)) programs[part.binary] = testsOf(part.binary);
    const auto& tests = programs[part.binary];
    // The full name must match, instantiation and parameter suffix included, so renaming a case
    // discards the part saved under its old name.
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
  return parts;
}

// Both out parameters may be null. The error text is set only on failure, the count only on
// success.
bool GalleryPage::assemble(const std::string& dir, std::string* error, int* pictures) {
  namespace fs = std::filesystem;
  std::error_code e;
  const GalleryPage page(readParts(dir), dir);

  const std::vector<std::string> shown = page.pictures();
  // The parts have been read and weeded by now, so a picture that only a deleted part named goes
  // in the same run. Parts name pictures without the extension, hence the stem below.
  const std::set<std::string> keep(shown.begin(), shown.end());
  for (const auto& entry : fs::directory_iterator(dir + "/png", e))
    if (!keep.count(entry.path().stem().string())) fs::remove(entry.path(), e);

  const std::string index = dir + "/index.html";
  std::ofstream out(index, std::ios::binary);
  out << page.html();
  // Closing flushes what is still buffered, so a write that fails only then is also caught by the
  // test below.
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

// Makes a link that works from index.html inside dir_: with dir_ "out", "out/failed/a.png" becomes
// "failed/a.png". A path that does not begin with dir_ stays as it is.
std::string GalleryPage::relative(const std::string& path) const {
  const std::string prefix = dir_ + "/";
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// Gives each name once, in the order in which the parts first reach it.
std::vector<std::string> GalleryPage::pictures() const {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& part : parts_)
    for (const auto& shot : part.shots)
      if (seen.insert(shot.picture).second) names.push_back(shot.picture);
  return names;
}

// Chooses in a first pass and collects in a second, so the result follows the order of the parts
// and not the map's order by picture name. The pointers lead into parts_ and are valid only while
// it stays unchanged.
std::vector<GalleryPage::Shown> GalleryPage::shown() const {
  std::map<std::string, std::pair<size_t, size_t>> shownAt;  // part, shot
  // The criteria in falling weight are a whole-program run, the sample card, fewer lines of keys
  // and fewer characters, so 3 long lines beat 5 short ones. Of two equal shots neither is better,
  // which keeps the one found first.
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
      const auto at = shownAt.find(shot.picture);
      if (at == shownAt.end() || better(shot, parts_[at->second.first].shots[at->second.second]))
        shownAt[shot.picture] = {p, i};
    }
  }
  std::vector<Shown> shown;
  for (size_t p = 0; p < parts_.size(); ++p)
    for (size_t i = 0; i < parts_[p].shots.size(); ++i)
      if (shownAt[parts_[p].shots[i].picture] == std::make_pair(p, i))
        shown.push_back({&parts_[p], &parts_[p].shots[i]});
  return shown;
}

std::string GalleryPage::html() const {
  // Every test that reaches each picture, in order; each picture is shown once, under the test
  // with the best key script for it (shown()).
  std::map<std::string, std::vector<std::string>> reachedBy;
  for (const auto& part : parts_) {
    for (const auto& shot : part.shots) {
      auto& tests = reachedBy[shot.picture];
      // The shots of a part come one after another, so comparing with the last name is enough to
      // list a test once even if it captures the same picture several times.
      if (tests.empty() || tests.back() != part.test) tests.push_back(part.test);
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
         "alone, its keys are those that screen was given: pasted, they do not reach it. Every "
         "script on the sample card or without a card is replayed by the test screens.scripts "
         "and ends on its picture.</p>\n";

  const std::string size =
      "width=\"" + std::to_string(HostDevice::kWidth * support::kPictureScale) + "\" height=\"" +
      std::to_string(HostDevice::kHeight * support::kPictureScale) + "\"";
  bool anyFailed = false;
  for (const auto& part : parts_) {
    if (part.passed) continue;
    // The heading comes with the first failed part, so a run in which all passed has no such
    // section.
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

  // The sections in their order, in each the whole-program runs first, then the screens run
  // alone; in each of those the tests in their programs' order.
  const std::vector<Shown> shownShots = shown();
  constexpr int kSectionCount = kOtherSection + 1;
  // The first index is the section, the second the kind: 0 for whole-program runs, 1 for screens
  // alone. kKinds below relies on the same numbering. Appending keeps the order of shown() within
  // each group.
  std::vector<Shown> grouped[kSectionCount][2];
  for (const Shown& s : shownShots)
    grouped[sectionOf(*s.part)][s.shot->program ? 0 : 1].push_back(s);

  out += "<nav>\n<h2 id=\"contents\">Contents</h2>\n<ol>\n";
  for (int k = 0; k < kSectionCount; ++k) {
    const size_t scripts = grouped[k][0].size(), alone = grouped[k][1].size();
    // The body skips empty sections by the same condition, so links and headings stay in step.
    // With 4 program runs and 2 alone, an entry reads "6 screens, 4 of the whole program, 2 alone
    // in a test".
    if (scripts + alone == 0) continue;
    out += "<li><a href=\"#" + std::string(kSections[k].id) + "\">" + kSections[k].title +
           "</a>: " + std::to_string(scripts + alone) + " screens";
    if (scripts > 0)
      out += ", <a href=\"#" + std::string(kSections[k].id) + "-program\">" +
             std::to_string(scripts) + " of the whole program</a>";
    if (alone > 0)
      out += ", <a href=\"#" + std::string(kSections[k].id) + "-alone\">" + std::to_string(alone) +
             " alone in a test</a>";
    out += "</li>\n";
  }
  out += "</ol>\n</nav>\n";

  const int scale = support::kPictureScale;
  // Makes one picture with its caption. Its name can serve as the figure's id because shown()
  // returns each picture only once.
  auto figure = [&](const support::GalleryPart& part, const support::GalleryPart::Shot& shot) {
    std::string f =
        "<figure id=\"" + escape(shot.picture) + "\"><img src=\"png/" + escape(shot.picture) +
        ".png\" width=\"" + std::to_string(HostDevice::kWidth * scale) + "\" height=\"" +
        std::to_string(HostDevice::kHeight * scale) + "\" loading=\"lazy\" alt=\"" +
        escape(part.test) + "\">\n<figcaption><b>" + escape(part.test) + "</b>" +
        (shot.label.empty() ? std::string(", when its run ends")
                            : ", at its capture \u201c" + escape(shot.label) + "\u201d");
    // Takes precedence over the sample flag: a run without a card is said to be on no card and
    // gets no remark about listings.
    const bool noCard = shot.options.find("--no-card") != std::string::npos;
    // The caption has three forms: a script for the whole program, a screen alone without keys,
    // and a screen alone with them. Only the first gets the png command, which is joined directly
    // to the keys with no separator.
    if (shot.program)
      f += ", the whole program" +
           (shot.options.empty() ? "" : " with <code>" + escape(shot.options) + "</code>") +
           (noCard        ? ""
            : shot.sample ? " on the sample card"
                          : " on the test's own card") +
           ". A script from power-on, to paste" +
           (noCard || shot.sample ? "" : " (on the sample card a listing differs)") + ":<pre>" +
           escape(shot.keys) + "png screen.png</pre>";
    else if (shot.keys.empty())
      f += ".<br>This screen alone, in a test, without keys: no script from power-on.<br>";
    else
      f += ".<br>Keys to this screen alone, in a test; not a script from power-on:<pre>" +
           escape(shot.keys) + "</pre>";
    std::vector<std::string> others = reachedBy[shot.picture];
    // The erase needs find() to succeed, since erasing end() is undefined. It does, because the
    // figure's shot comes from the same parts_ that filled reachedBy. Working on a copy leaves the
    // map whole.
    others.erase(std::find(others.begin(), others.end(), part.test));
    if (!others.empty()) {
      f += "Also reached by ";
      // With 9 others, 6 are named and "and 3 more" follows.
      for (size_t k = 0; k < others.size() && k < kOthersNamed; ++k)
        f += (k > 0 ? ", " : "") + escape(others[k]);
      if (others.size() > kOthersNamed)
        f += " and " + std::to_string(others.size() - kOthersNamed) + " more";
      f += ".";
    }
    return f + "</figcaption></figure>\n";
  };

  // The first string of each row completes the anchors that the contents link to, so it must match
  // the "-program" and "-alone" written there.
  const char* const kKinds[2][2] = {
      {"program", "The whole program, from power-on"},
      {"alone", "Screens alone in a test"},
  };
  for (int k = 0; k < kSectionCount; ++k) {
    if (grouped[k][0].empty() && grouped[k][1].empty()) continue;
    out += "<h2 id=\"" + std::string(kSections[k].id) + "\">" + kSections[k].title + "</h2>\n<p>" +
           kSections[k].about + " <a href=\"#contents\">Contents</a></p>\n";
    for (int kind = 0; kind < 2; ++kind) {
      if (grouped[k][kind].empty()) continue;
      out += "<h3 id=\"" + std::string(kSections[k].id) + "-" + kKinds[kind][0] + "\">" +
             kKinds[kind][1] + "</h3>\n";
      // Starts afresh for each kind, so the first figure under a new subheading gets its suite's
      // name again. After that a heading is written only where the suite changes, which relies on
      // a suite's tests standing together.
      std::string suite;
      for (const Shown& s : grouped[k][kind]) {
        if (suiteName(s.part->test) != suite) {
          suite = suiteName(s.part->test);
          out += "<h4>" + escape(suite) + "</h4>\n";
        }
        out += figure(*s.part, *s.shot);
      }
    }
  }
  out += "</body>\n</html>\n";
  return out;
}
