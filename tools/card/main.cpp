// quernfold-card: makes, fills and lists card images for the simulator.
//   quernfold-card create IMAGE SIZE_MIB [--fat 12|16|32] [--force]
//   quernfold-card import IMAGE HOSTDIR [CARDDIR]
//   quernfold-card ls IMAGE [CARDDIR]
// Exit codes: 0 done, 1 the work failed or left entries out, 2 a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fat/FatCard.h"
#include "platform/fat/FatName.h"
#include "platform/ff.h"
#include "platform/host/fat/CardImport.h"
#include "platform/host/fat/ImageDevice.h"
#include "platform/host/fat/ImageLock.h"

namespace {

const char* kUsage =
    "usage: quernfold-card create IMAGE SIZE_MIB [--fat 12|16|32] [--force]\n"
    "       quernfold-card import IMAGE HOSTDIR [CARDDIR]\n"
    "       quernfold-card ls IMAGE [CARDDIR]\n";

const char* kHelp =
    "\n"
    "  create   a new image of SIZE_MIB MiB with a FAT volume (the type mkfs.fat picks for the\n"
    "           size, or --fat's: FAT12 1 to 255 MiB, FAT16 3 to 4095 MiB, FAT32 33 MiB and\n"
    "           more); an existing file that is not empty, with a volume or not, is replaced\n"
    "           only with --force\n"
    "  import   copies the host folder's contents into CARDDIR (the root when not given), with\n"
    "           their modification times; what the card cannot hold is left out with a warning\n"
    "           (exit 1): names no FAT name can be, names that differ from another only in\n"
    "           letter case, links to folders, broken links, FIFOs, sockets and devices\n"
    "  ls       attributes, size, 8.3 name and name of each entry of CARDDIR\n";

int usage(const std::string& message = "") {
  if (!message.empty()) std::fprintf(stderr, "quernfold-card: %s\n", message.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}

// 0 with the card mounted; else the exit code, the reason said: 2 when another program has
// the image open for writing (the lock of ImageLock.h), 1 for the rest.
int mount(const std::string& image, bool readOnly, ImageDevice* dev, FatCard* card) {
  std::string error;
  if (!dev->open(image, readOnly, &error)) {
    std::fprintf(stderr, "quernfold-card: %s\n", error.c_str());
    return dev->inUse() ? 2 : 1;
  }
  FRESULT r = card->mount(dev);
  if (r != FR_OK) {
    std::fprintf(stderr, "quernfold-card: %s holds no FAT volume (result %d)\n", image.c_str(), r);
    return 1;
  }
  return 0;
}

int create(int argc, char** argv) {
  std::vector<std::string> words;
  int fat = 0;
  bool force = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--force") {
      force = true;
    } else if (a == "--fat") {
      if (i + 1 >= argc) return usage("--fat needs a type: 12, 16 or 32");
      const std::string v = argv[++i];
      if (v != "12" && v != "16" && v != "32")
        return usage("--fat " + v + ": the type is 12, 16 or 32");
      fat = std::stoi(v);
    } else if (a.rfind("--", 0) == 0) {
      return usage("unknown option '" + a + "'");
    } else {
      words.push_back(a);
    }
  }
  if (words.size() != 2) return usage("create needs an IMAGE and a SIZE_MIB");
  const std::string& size = words[1];
  char* end = nullptr;
  const unsigned long long mib = std::strtoull(size.c_str(), &end, 10);
  if (size.empty() || *end || size[0] == '-')
    return usage("the size '" + size + "' is not a whole number of MiB");
  if (const std::string problem = CardImport::sizeProblem(mib, fat); !problem.empty())
    return usage(problem);
  // A card another program has open for writing stays as it is.
  if (const std::string who = ImageLock::holder(words[0]); !who.empty()) {
    std::fprintf(stderr, "quernfold-card: %s is in use by %s; close it first\n", words[0].c_str(),
                 who.c_str());
    return 2;
  }
  std::string error;
  if (!CardImport::create(words[0], static_cast<uint32_t>(mib), fat, &error, force)) {
    std::fprintf(stderr, "quernfold-card: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int import(int argc, char** argv) {
  if (argc != 4 && argc != 5) return usage();
  ImageDevice dev;
  FatCard card;
  if (const int code = mount(argv[2], false, &dev, &card)) return code;
  std::string cardDir = argc == 5 ? argv[4] : "";
  while (!cardDir.empty() && cardDir.back() == '/') cardDir.pop_back();
  if (!cardDir.empty()) {
    FatDirCursor c;
    FRESULT r = card.openFolder(cardDir.c_str(), &c);
    if (r != FR_OK) {
      std::fprintf(stderr, "quernfold-card: no folder %s on the card (result %d)\n",
                   cardDir.c_str(), r);
      return 1;
    }
    if (cardDir[0] != '/') cardDir = "/" + cardDir;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(argv[3], ec)) {
    std::fprintf(stderr, "quernfold-card: %s is not a folder\n", argv[3]);
    return 1;
  }
  std::string error;
  std::vector<std::string> skipped;
  bool ok = CardImport::importTree(
      card, argv[3], cardDir, &error, [&](const std::string& path, const std::string& why) {
        std::fprintf(stderr, "quernfold-card: warning: %s skipped: %s\n", path.c_str(),
                     why.c_str());
        skipped.push_back(path + " (" + why + ")");
      });
  card.unmount();
  if (!ok) std::fprintf(stderr, "quernfold-card: %s\n", error.c_str());
  if (!skipped.empty()) {
    std::fprintf(stderr, "quernfold-card: %zu %s not copied:\n", skipped.size(),
                 skipped.size() == 1 ? "entry was" : "entries were");
    for (const std::string& s : skipped) std::fprintf(stderr, "  %s\n", s.c_str());
  }
  return ok && skipped.empty() ? 0 : 1;
}

int list(int argc, char** argv) {
  if (argc != 3 && argc != 4) return usage();
  ImageDevice dev;
  FatCard card;
  if (const int code = mount(argv[2], true, &dev, &card)) return code;
  const char* dir = argc == 4 ? argv[3] : "";
  FatDirCursor cursor;
  FRESULT r = card.openFolder(dir, &cursor);
  if (r != FR_OK) {
    std::fprintf(stderr, "quernfold-card: no folder %s on the card (result %d)\n", dir, r);
    return 1;
  }
  FatStat st;
  while ((r = card.readFolder(&cursor, &st)) == FR_OK) {
    char attrs[6] = {static_cast<char>(st.attr & AM_DIR ? 'D' : '-'),
                     static_cast<char>(st.attr & AM_RDO ? 'R' : '-'),
                     static_cast<char>(st.attr & AM_HID ? 'H' : '-'),
                     static_cast<char>(st.attr & AM_SYS ? 'S' : '-'),
                     static_cast<char>(st.attr & AM_ARC ? 'A' : '-'),
                     0};
    std::printf("%s\t%u\t%s\t%s\n", attrs, st.size,
                FatName::toUtf8(FatName::fromLatin1(st.shortName)).c_str(), st.name.c_str());
  }
  if (r != FR_NO_FILE) {
    std::fprintf(stderr, "quernfold-card: the folder cannot be read to its end (result %d)\n", r);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
  }
  if (argc < 2) return usage();
  std::string cmd = argv[1];
  if (cmd == "create") return create(argc, argv);
  if (cmd == "import") return import(argc, argv);
  if (cmd == "ls") return list(argc, argv);
  return usage("unknown command '" + cmd + "'");
}
