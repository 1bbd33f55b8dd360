// The commands on the files and folders of a card: import, put, get, cat, ls, mkdir, rm, mv.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fat/FatName.h"
#include "platform/host/fat/CardExport.h"
#include "platform/host/fat/CardImport.h"
#include "platform/host/fat/CardMessage.h"
#include "tools/card/CardTool.h"

namespace fs = std::filesystem;

namespace CardTool {
namespace {

std::string join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// cardPath drops a closing slash first, so "/Games/" gives "Games". The root gives an empty name,
// which is why get asks isRoot before it comes here.
std::string lastName(const std::string& path) {
  const std::string p = cardPath(path);
  return p.substr(p.rfind('/') + 1);
}

// The folder `path` must be: FR_OK, or the reason said (a file where a folder should be).
bool isFolder(FatCard& card, const std::string& path, std::string* problem) {
  // statPath rather than card.stat, because it also answers for the root, which import uses when
  // no card folder is given.
  FatStat st;
  const FRESULT r = statPath(card, path, &st);
  if (r != FR_OK) {
    *problem = "no folder " + cardPath(path) + " on the card: " + CardMessage::reason(r);
    return false;
  }
  if (!(st.attr & AM_DIR)) {
    *problem = cardPath(path) + " is a file, not a folder";
    return false;
  }
  return true;
}

// Why a new entry cannot go to `path` because a file stands where a folder of its way should
// be, or empty.
std::string fileOnTheWay(FatCard& card, const std::string& path) {
  // Walks the way from the top: for "/a/b/c" it looks at "/a" and then "/a/b", but not at the last
  // part, which the caller judges for itself. The search starts at 1 to step over the leading
  // slash.
  const std::string p = cardPath(path);
  for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1)) {
    FatStat st;
    const std::string folder = p.substr(0, slash);
    // A part that cannot be found ends the walk without a complaint, since nothing below it can be
    // a file in the way. The caller's own operation then meets the missing folder and reports it.
    if (card.stat(folder.c_str(), &st) != FR_OK) return "";
    if (!(st.attr & AM_DIR)) return folder + " is a file, not a folder";
  }
  return "";
}

// Where a copy or move to `to` lands: into `to` when it is a folder, else `to` itself.
std::string target(FatCard& card, const std::string& to, const std::string& name) {
  // With "/Games" a folder and the name "a.pop" the result is "/Games/a.pop". When the path is a
  // file or is not there, it is taken as the full new path. The result may itself name a folder,
  // so put checks it again.
  FatStat st;
  if (statPath(card, to, &st) == FR_OK && (st.attr & AM_DIR)) return join(cardPath(to), name);
  return cardPath(to);
}

// Whether two paths of one folder name one entry (a name spelt in other letter cases).
bool sameEntry(const std::string& a, const std::string& b) {
  // Both paths must come from cardPath, so each has a slash to split at. The parts before the last
  // slash are compared byte for byte; only the last names go through FatName, where "Save" and
  // "SAVE" can match. A name that does not parse matches nothing.
  const size_t slashA = a.rfind('/'), slashB = b.rfind('/');
  if (a.compare(0, slashA, b, 0, slashB) != 0) return false;
  std::u16string nameA, nameB;
  const std::string lastA = a.substr(slashA + 1), lastB = b.substr(slashB + 1);
  return FatName::parse(lastA.data(), lastA.size(), &nameA) &&
         FatName::parse(lastB.data(), lastB.size(), &nameB) && FatName::same(nameA, nameB);
}

// Every way out after a successful mount goes through here. In finish(m, fail(...)) the argument
// is evaluated first, so the message is out before the card is unmounted, and the exit code passes
// through unchanged.
int finish(Mounted& m, int code) {
  m.card.unmount();
  return code;
}

// One row per entry, columns split by tabs; the date column is there only when dated is set. The
// attributes keep five fixed places, so a read-only folder shows as "DR---".
void printEntry(const FatStat& st, bool dated) {
  const char attrs[6] = {static_cast<char>(st.attr & AM_DIR ? 'D' : '-'),
                         static_cast<char>(st.attr & AM_RDO ? 'R' : '-'),
                         static_cast<char>(st.attr & AM_HID ? 'H' : '-'),
                         static_cast<char>(st.attr & AM_SYS ? 'S' : '-'),
                         static_cast<char>(st.attr & AM_ARC ? 'A' : '-'),
                         0};
  // The short name is held as Latin-1 bytes and is turned into UTF-8, so that the whole row is in
  // one encoding.
  const std::string shortName = FatName::toUtf8(FatName::fromLatin1(st.shortName));
  if (dated) {
    std::printf("%s\t%u\t%s\t%s\t%s\n", attrs, st.size,
                CardExport::dateText(st.date, st.time).c_str(), printable(shortName).c_str(),
                printable(st.name).c_str());
  } else {
    std::printf("%s\t%u\t%s\t%s\n", attrs, st.size, printable(shortName).c_str(),
                printable(st.name).c_str());
  }
}

// Lists a folder (and with `recursive` the folders in it, each under its path as a heading).
bool listFolder(FatCard& card, const std::string& path, bool dated, bool recursive,
                std::string* error) {
  // The folder is read to its end before anything is printed, so a read error shows none of its
  // entries. FR_NO_FILE is the normal end of the loop; any other code, from opening or reading, is
  // a failure.
  FatDirCursor cursor;
  // The card layer is given an empty path for the root here, not "/".
  FRESULT r = card.openFolder(path == "/" ? "" : path.c_str(), &cursor);
  std::vector<FatStat> entries;
  FatStat st;
  while (r == FR_OK && (r = card.readFolder(&cursor, &st)) == FR_OK) entries.push_back(st);
  if (r != FR_NO_FILE) {
    *error = "the folder " + path + " cannot be read to its end: " + CardMessage::reason(r);
    return false;
  }
  if (recursive) std::printf("%s:\n", printable(path).c_str());
  for (const FatStat& e : entries) printEntry(e, dated);
  if (!recursive) return true;
  // Goes down only after the folder's own rows are printed, so each heading is followed by the
  // full list for that folder. The first failure ends the whole listing, with the rows already
  // printed left standing.
  for (const FatStat& e : entries) {
    if (!(e.attr & AM_DIR)) continue;
    std::printf("\n");
    if (!listFolder(card, join(path, e.name), dated, true, error)) return false;
  }
  return true;
}

// Removes the folder `path` with all it holds.
FRESULT removeTree(FatCard& card, const std::string& path) {
  // The names are gathered first and removed afterwards, so that no entry vanishes from the folder
  // while the cursor is still walking it. If the folder cannot be read to its end, nothing in it
  // is touched.
  FatDirCursor cursor;
  FRESULT r = card.openFolder(path.c_str(), &cursor);
  std::vector<FatStat> entries;
  FatStat st;
  while (r == FR_OK && (r = card.readFolder(&cursor, &st)) == FR_OK) entries.push_back(st);
  if (r != FR_NO_FILE) return r;
  for (const FatStat& e : entries) {
    const std::string inner = join(path, e.name);
    r = (e.attr & AM_DIR) ? removeTree(card, inner) : card.unlink(inner.c_str());
    // Stops at the first entry that cannot be removed. What went before it stays removed, so a
    // failed rm -r can leave the tree partly gone.
    if (r != FR_OK) return r;
  }
  // The folder itself goes last, once its entries are gone.
  return card.unlink(path.c_str());
}

}  // namespace

int import(const CardArgs& args) {
  if (args.words.size() != 2 && args.words.size() != 3)
    return usage("import", "import needs an IMAGE and a HOSTDIR");
  const std::string& host = args.words[1];
  std::error_code ec;
  // The host side is checked before the mount, so a wrong HOSTDIR never opens the image.
  if (!fs::is_directory(host, ec)) {
    return fail(fs::exists(host, ec) ? host + " is not a folder (put copies one file)"
                                     : "there is no folder " + host);
  }
  Mounted m;
  // A nonzero code is returned as it is and without finish: mount has already given the reason and
  // there is no mounted card to release.
  if (const int code = mount(args.words[0], false, &m)) return code;
  std::string cardDir = args.words.size() == 3 ? cardPath(args.words[2]) : "/";
  std::string error;
  if (!isFolder(m.card, cardDir, &error)) return finish(m, fail(error));
  // importTree takes the root as an empty string. The change comes after isFolder, whose messages
  // show the path in its "/" form.
  if (cardDir == "/") cardDir = "";
  std::vector<std::string> skipped;
  // Each skipped entry is warned about at once and also kept, because the list is printed again at
  // the end, where the copy's other messages no longer bury it.
  const bool ok = CardImport::importTree(
      m.card, host, cardDir, &error, [&](const std::string& path, const std::string& why) {
        std::fprintf(stderr, "quernfold-card: warning: %s skipped: %s\n", printable(path).c_str(),
                     printable(why).c_str());
        skipped.push_back(path + " (" + why + ")");
      });
  m.card.unmount();
  if (!ok) fail(error);
  if (!skipped.empty()) {
    std::fprintf(stderr, "quernfold-card: %zu %s not copied:\n", skipped.size(),
                 skipped.size() == 1 ? "entry was" : "entries were");
    for (const std::string& s : skipped) std::fprintf(stderr, "  %s\n", printable(s).c_str());
  }
  // A copy that ran to its end but skipped something still returns 1, so a script can tell it from
  // a complete one.
  return ok && skipped.empty() ? 0 : 1;
}

int put(const CardArgs& args) {
  if (args.words.size() != 3) return usage("put", "put needs an IMAGE, a HOSTFILE and a CARDPATH");
  const std::string& host = args.words[1];
  std::error_code ec;
  if (fs::is_directory(host, ec)) return fail(host + " is a folder (import copies a folder)");
  if (!fs::exists(host, ec)) return fail("there is no file " + host);
  Mounted m;
  if (const int code = mount(args.words[0], false, &m)) return code;
  // The host file's own name is used only when CARDPATH is a folder: "saves/a.pop" put to "/Games"
  // lands at "/Games/a.pop".
  const std::string to = target(m.card, args.words[2], fs::path(host).filename().string());
  if (const std::string p = fileOnTheWay(m.card, to); !p.empty())
    return finish(m, fail("cannot put " + host + " to " + to + ": " + p));
  FatStat st;
  // target has already stepped into a folder once, so this catches a folder that bears the file's
  // name inside it. A plain file found here is no error and is left to importFile.
  if (m.card.stat(to.c_str(), &st) == FR_OK && (st.attr & AM_DIR))
    return finish(m, fail(to + " is a folder"));
  std::string error;
  if (!CardImport::importFile(m.card, host, to, &error)) return finish(m, fail(error));
  return finish(m, 0);
}

int get(const CardArgs& args) {
  if (args.words.size() != 3) return usage("get", "get needs an IMAGE, a CARDPATH and a HOSTPATH");
  Mounted m;
  if (const int code = mount(args.words[0], true, &m)) return code;
  std::string host = args.words[2];
  std::error_code ec;
  // An existing host folder receives the item under its card name: "/Games" fetched to "out"
  // becomes "out/Games". The root has no name to add, so its contents go to the given path itself.
  if (fs::is_directory(host, ec) && !isRoot(args.words[1]))
    host = (fs::path(host) / lastName(args.words[1])).string();
  std::string error;
  if (!CardExport::exportTree(m.card, cardPath(args.words[1]), host, &error))
    return finish(m, fail(error));
  return finish(m, 0);
}

int cat(const CardArgs& args) {
  if (args.words.size() != 2) return usage("cat", "cat needs an IMAGE and a CARDFILE");
  Mounted m;
  if (const int code = mount(args.words[0], true, &m)) return code;
  const std::string path = cardPath(args.words[1]);
  FatStat st;
  // The root is found by statPath as a folder, so "cat IMAGE /" gets the folder message below.
  const FRESULT r = statPath(m.card, path, &st);
  if (r != FR_OK) return finish(m, fail("cannot read " + path + ": " + CardMessage::reason(r)));
  if (st.attr & AM_DIR) return finish(m, fail(path + " is a folder, not a file (ls lists it)"));
  std::string error;
  if (!CardExport::writeFile(m.card, path, stdout, &error)) return finish(m, fail(error));
  // Output is buffered, so a full disk or a closed pipe may show only at the flush. Without this
  // check such a cat would return 0.
  return finish(m, std::fflush(stdout) == 0 ? 0 : fail("cannot write standard output"));
}

int list(const CardArgs& args) {
  if (args.words.size() != 1 && args.words.size() != 2)
    return usage("ls", "ls needs an IMAGE and at most one CARDPATH");
  Mounted m;
  if (const int code = mount(args.words[0], true, &m)) return code;
  const std::string path = cardPath(args.words.size() == 2 ? args.words[1] : "/");
  FatStat st;
  const FRESULT r = statPath(m.card, path, &st);
  if (r != FR_OK) return finish(m, fail("cannot list " + path + ": " + CardMessage::reason(r)));
  // A file is listed as itself, as ls does.
  if (!(st.attr & AM_DIR)) {
    // Only -l matters for a single file; -R has no folders to go into.
    printEntry(st, args.has("-l"));
    return finish(m, 0);
  }
  std::string error;
  if (!listFolder(m.card, path, args.has("-l"), args.has("-R"), &error))
    return finish(m, fail(error));
  return finish(m, 0);
}

int makeFolder(const CardArgs& args) {
  if (args.words.size() != 2) return usage("mkdir", "mkdir needs an IMAGE and a CARDDIR");
  Mounted m;
  if (const int code = mount(args.words[0], false, &m)) return code;
  const std::string path = cardPath(args.words[1]);
  if (path == "/") return finish(m, fail("the root folder is always there"));
  // Asked before mkdir so that the message can name the file that blocks the way, which a bare
  // result code could not.
  if (const std::string p = fileOnTheWay(m.card, path); !p.empty())
    return finish(m, fail("cannot make " + path + ": " + p));
  FatStat st;
  // Looked up first to say whether a folder or a file holds the name.
  if (m.card.stat(path.c_str(), &st) == FR_OK)
    return finish(
        m, fail(path + " is already there, as a " + ((st.attr & AM_DIR) ? "folder" : "file")));
  const FRESULT r = m.card.mkdir(path.c_str());
  if (r != FR_OK) return finish(m, fail("cannot make " + path + ": " + CardMessage::reason(r)));
  return finish(m, 0);
}

int remove(const CardArgs& args) {
  if (args.words.size() != 2) return usage("rm", "rm needs an IMAGE and a CARDPATH");
  Mounted m;
  if (const int code = mount(args.words[0], false, &m)) return code;
  const std::string path = cardPath(args.words[1]);
  // The root is turned away before any lookup, so neither removeTree nor unlink is ever given "/".
  if (path == "/") return finish(m, fail("the root folder cannot be removed"));
  FatStat st;
  FRESULT r = m.card.stat(path.c_str(), &st);
  if (r != FR_OK) return finish(m, fail("cannot remove " + path + ": " + CardMessage::reason(r)));
  if ((st.attr & AM_DIR) && !args.has("-r"))
    return finish(m, fail(path + " is a folder; rm -r removes it with all it holds"));
  r = (st.attr & AM_DIR) ? removeTree(m.card, path) : m.card.unlink(path.c_str());
  if (r != FR_OK) return finish(m, fail("cannot remove " + path + ": " + CardMessage::reason(r)));
  return finish(m, 0);
}

int move(const CardArgs& args) {
  if (args.words.size() != 3) return usage("mv", "mv needs an IMAGE, a FROM and a TO");
  Mounted m;
  if (const int code = mount(args.words[0], false, &m)) return code;
  const std::string from = cardPath(args.words[1]);
  if (from == "/") return finish(m, fail("the root folder cannot be moved"));
  FatStat st;
  FRESULT r = m.card.stat(from.c_str(), &st);
  if (r != FR_OK) return finish(m, fail("cannot move " + from + ": " + CardMessage::reason(r)));
  // A new spelling of the same name renames the entry itself, folder or not.
  const std::string asked = cardPath(args.words[2]);
  // Must be settled before target is asked. For "/Games" to "/GAMES" the new path finds the folder
  // itself, and target would answer "/GAMES/Games", a move of the folder into itself.
  const bool respelt = sameEntry(asked, from);
  // Inside a folder the entry keeps the name that stat returned, not the spelling typed for FROM.
  const std::string to = respelt ? asked : target(m.card, asked, st.name);
  if (const std::string p = fileOnTheWay(m.card, to); !p.empty())
    return finish(m, fail("cannot move " + from + " to " + to + ": " + p));
  r = m.card.rename(from.c_str(), to.c_str());
  // An entry already at the new path is not replaced; it gets its own message because the path in
  // the way is TO, not FROM.
  if (r == FR_EXIST)
    return finish(m, fail("cannot move " + from + ": " + to + " is already there"));
  if (r != FR_OK)
    return finish(m, fail("cannot move " + from + " to " + to + ": " + CardMessage::reason(r)));
  return finish(m, 0);
}

}  // namespace CardTool
