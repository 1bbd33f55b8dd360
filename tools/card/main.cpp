// quernfold-card: makes, fills and lists card images for the simulator.
//   quernfold-card create IMAGE SIZE_MIB [--fat 12|16|32]
//   quernfold-card import IMAGE HOSTDIR [CARDDIR]
//   quernfold-card ls IMAGE [CARDDIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ff.h"
#include "platform/host/fat/CardImport.h"
#include "platform/fat/FatCard.h"
#include "platform/host/fat/ImageDevice.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: quernfold-card create IMAGE SIZE_MIB [--fat 12|16|32]\n"
               "       quernfold-card import IMAGE HOSTDIR [CARDDIR]\n"
               "       quernfold-card ls IMAGE [CARDDIR]\n");
  return 2;
}

bool mount(const std::string& image, bool readOnly, ImageDevice* dev, FatCard* card) {
  std::string error;
  if (!dev->open(image, readOnly, &error)) {
    std::fprintf(stderr, "quernfold-card: %s\n", error.c_str());
    return false;
  }
  int r = card->mount(dev);
  if (r != FR_OK) {
    std::fprintf(stderr, "quernfold-card: %s holds no FAT volume (result %d)\n", image.c_str(), r);
    return false;
  }
  return true;
}

int create(int argc, char** argv) {
  if (argc != 4 && argc != 6) return usage();
  char* end;
  unsigned long mib = std::strtoul(argv[3], &end, 10);
  if (*end || mib == 0 || mib > 1u << 20) return usage();
  int fat = 0;
  if (argc == 6) {
    if (std::strcmp(argv[4], "--fat") != 0) return usage();
    fat = std::atoi(argv[5]);
    if (fat != 12 && fat != 16 && fat != 32) return usage();
  }
  std::string error;
  if (!CardImport::create(argv[2], static_cast<uint32_t>(mib), fat, &error)) {
    std::fprintf(stderr, "quernfold-card: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int import(int argc, char** argv) {
  if (argc != 4 && argc != 5) return usage();
  ImageDevice dev;
  FatCard card;
  if (!mount(argv[2], false, &dev, &card)) return 1;
  std::string cardDir = argc == 5 ? argv[4] : "";
  while (!cardDir.empty() && cardDir.back() == '/') cardDir.pop_back();
  if (!cardDir.empty()) {
    FatDirCursor c;
    int r = card.openFolder(cardDir.c_str(), &c);
    if (r != FR_OK) {
      std::fprintf(stderr, "quernfold-card: no folder %s on the card (result %d)\n",
                   cardDir.c_str(), r);
      return 1;
    }
    if (cardDir[0] != '/') cardDir = "/" + cardDir;
  }
  std::string error;
  bool ok = CardImport::importTree(card, argv[3], cardDir, &error);
  card.unmount();
  if (!ok) {
    std::fprintf(stderr, "quernfold-card: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int list(int argc, char** argv) {
  if (argc != 3 && argc != 4) return usage();
  ImageDevice dev;
  FatCard card;
  if (!mount(argv[2], true, &dev, &card)) return 1;
  const char* dir = argc == 4 ? argv[3] : "";
  FatDirCursor cursor;
  int r = card.openFolder(dir, &cursor);
  if (r != FR_OK) {
    std::fprintf(stderr, "quernfold-card: no folder %s on the card (result %d)\n", dir, r);
    return 1;
  }
  FatStat st;
  while ((r = card.readFolder(&cursor, &st)) == FR_OK) {
    char attrs[6] = {
        static_cast<char>(st.attr & AM_DIR ? 'D' : '-'), static_cast<char>(st.attr & AM_RDO ? 'R' : '-'),
        static_cast<char>(st.attr & AM_HID ? 'H' : '-'), static_cast<char>(st.attr & AM_SYS ? 'S' : '-'),
        static_cast<char>(st.attr & AM_ARC ? 'A' : '-'), 0};
    std::printf("%s\t%u\t%s\t%s\n", attrs, st.size, st.shortName.c_str(), st.name.c_str());
  }
  if (r != FR_NO_FILE) {
    std::fprintf(stderr, "quernfold-card: the folder cannot be read to its end (result %d)\n", r);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string cmd = argv[1];
  if (cmd == "create") return create(argc, argv);
  if (cmd == "import") return import(argc, argv);
  if (cmd == "ls") return list(argc, argv);
  return usage();
}
