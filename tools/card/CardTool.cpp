/*
 * Holds the table of the card tool's commands and the helpers for messages, mounting and card
 * paths. Each row ties a command's name to its texts, its function and its options, and usage()
 * walks the same rows to explain a wrong call. Messages go to standard error through printable();
 * fail() returns 1 and usage() returns 2, so a caller can pass the status straight on. Card paths
 * get one form from cardPath() before isRoot() and statPath() judge them.
 */
#include "tools/card/CardTool.h"

#include <cerrno>
#include <cstdio>

#include "platform/host/fat/CardMessage.h"

namespace CardTool {

// The row of nulls ends the walk in usage(), so it must stay last. Options are parted by "|"; one
// that takes a value has after its "=" the words for what it needs.
const Command kCommands[] = {
    {"create", "IMAGE SIZE_MIB [--fat 12|16|32] [--label NAME] [--mbr] [--force]",
     "  a new image of SIZE_MIB MiB with a FAT volume (the type mkfs.fat picks for the size, or\n"
     "  --fat's: FAT12 1 to 255 MiB, FAT16 3 to 4095 MiB, FAT32 33 MiB and more); --label\n"
     "  names the volume (up to 11 letters, digits and blanks, kept in capitals); --mbr gives\n"
     "  it a partition table with one FAT partition from 1 MiB on, as card makers format\n"
     "  them. An existing file that is not empty, with a volume or not, is replaced only with\n"
     "  --force\n",
     &create, "--fat=a type: 12, 16 or 32|--label=a name|--mbr|--force"},
    {"import", "IMAGE HOSTDIR [CARDDIR]",
     "  copies the host folder's contents into CARDDIR (the root when not given), with their\n"
     "  modification times; what the card cannot hold or the user may not read is left out\n"
     "  with a warning (exit 1): names no FAT name can be, names that differ from another only\n"
     "  in letter case, links to folders, broken links, FIFOs, sockets, devices, files and\n"
     "  folders that cannot be read\n",
     &import, ""},
    {"put", "IMAGE HOSTFILE CARDPATH",
     "  copies one host file to CARDPATH, with its modification time: into the folder CARDPATH\n"
     "  under its own name, else as the file CARDPATH (a file there is replaced)\n",
     &put, ""},
    {"get", "IMAGE CARDPATH HOSTPATH",
     "  copies the card's file or folder (with all it holds) to the host, long names and times\n"
     "  kept: into the host folder HOSTPATH under its own name, else as HOSTPATH (host files\n"
     "  there are replaced, folders merged)\n",
     &get, ""},
    {"cat", "IMAGE CARDFILE", "  writes the card's file to standard output\n", &cat, ""},
    {"ls", "IMAGE [CARDPATH] [-l] [-R]",
     "  attributes (D folder, R read-only, H hidden, S system, A archive), size, 8.3 name and\n"
     "  name of each entry of the folder CARDPATH (the root when not given), or of the file\n"
     "  CARDPATH; -l adds the date and time of the last change, -R lists the folders inside too\n",
     &list, "-l|-R"},
    {"mkdir", "IMAGE CARDDIR", "  makes a folder (the folders on its way must be there)\n",
     &makeFolder, ""},
    {"rm", "IMAGE CARDPATH [-r]", "  removes a file, or with -r a folder and all it holds\n",
     &remove, "-r"},
    {"mv", "IMAGE FROM TO",
     "  renames or moves a file or folder: into the folder TO under its own name, else to the\n"
     "  name TO\n",
     &move, ""},
    {"info", "IMAGE",
     "  the volume: FAT type, cluster size, sectors, free space, label and partition\n", &info, ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Control characters in a name would act on the terminal, so a line break comes out as the four
// characters \x0A. Bytes from 0x80 on pass unchanged, which keeps UTF-8 names readable; without
// the unsigned cast, a signed char would make them negative and they would be escaped too.
std::string printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    // Room for the backslash, the x, two digits and the closing NUL.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
  }
  return out;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quernfold-card: %s\n", printable(message).c_str());
  return 1;
}

// A command that is not in the table gets the general line instead of its own; both ways return 2.
int usage(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "quernfold-card: %s\n", printable(message).c_str());
  for (const Command* c = kCommands; c->name; ++c) {
    if (command == c->name) {
      std::fprintf(stderr, "usage: quernfold-card %s %s\n", c->name, c->usage);
      return 2;
    }
  }
  std::fprintf(stderr, "usage: quernfold-card COMMAND IMAGE ... (quernfold-card --help)\n");
  return 2;
}

// Returns 0 with the card in out mounted; otherwise prints the reason and returns 1, or 2 when the
// image is in use.
int mount(const std::string& image, bool readOnly, Mounted* out) {
  std::string error;
  if (!out->device.open(image, readOnly, &error)) {
    if (out->device.openErrno() == ENOENT)
      error += "; make one with: quernfold-card create " + image + " 64";
    fail(error);
    return out->device.inUse() ? 2 : 1;
  }
  const FRESULT r = out->card.mount(&out->device);
  // An image smaller than one sector cannot be read at all: it holds no volume either.
  if (r == FR_NO_FILESYSTEM || (r == FR_DISK_ERR && out->device.sectorCount() == 0))
    return fail(image + " holds no FAT volume; make a new card there with: quernfold-card create " +
                image + " 64 --force");
  if (r != FR_OK) return fail("cannot read " + image + ": " + CardMessage::reason(r));
  return 0;
}

// The slash goes in front before those at the end come off, and the last one is kept, so the
// result is never empty: "" and "///" give "/", and "a/b/" gives "/a/b".
std::string cardPath(const std::string& path) {
  std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool isRoot(const std::string& path) { return cardPath(path) == "/"; }

// The root has no directory entry of its own on a FAT volume, so its answer is made up here: a
// folder named "/" with the other fields at their defaults.
FRESULT statPath(FatCard& card, const std::string& path, FatStat* out) {
  if (isRoot(path)) {
    *out = FatStat{};
    out->attr = AM_DIR;
    out->name.assign(1, '/');
    return FR_OK;
  }
  return card.stat(cardPath(path).c_str(), out);
}

}  // namespace CardTool
