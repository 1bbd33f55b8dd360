// FAT card images for tests, made and read back with Debian's independent FAT tools
// (mkfs.fat, mtools, fsck.fat), so what the program does to a card is judged by them.
#pragma once
#include <string>
#include <vector>

#include "tests/support/HostFiles.h"

namespace support {

// A card image filled in the order of the calls (which is the on-card order of the entries
// of each folder) by mtools.
class CardImage {
 public:
  explicit CardImage(std::string dir);
  // A file; the folders on its path must have been added before. With a time (seconds since
  // 1970, UTC) the file gets that time stamp.
  CardImage& file(const std::string& cardPath, const Bytes& bytes, long mtime = 0);
  CardImage& folder(const std::string& cardPath);
  // Sets attributes with mattrib, for example "+r" or "+h".
  CardImage& attrib(const std::string& cardPath, const std::string& flags);
  // Formats a 16 MiB FAT16 image and copies everything in; the image's path.
  std::string build();

  // A freshly formatted 4 MB FAT volume with these folders (parents first) made on it.
  static std::string formatted(const std::vector<std::string>& folders);
  // Puts a small text file at `where` (a path on the card).
  static void putFile(const std::string& image, const std::string& where);
  // Whether the card has a folder at `path`, as mtools sees it.
  static bool hasFolder(const std::string& image, const std::string& path);
  // fsck.fat finds nothing to mend.
  static bool consistent(const std::string& image);
  // An image without a FAT volume: 1 MB of zeros.
  static std::string blank();

 private:
  struct Item {
    enum Kind { File, Folder, Attrib } kind;
    std::string cardPath;
    Bytes bytes;
    std::string flags;
    long mtime = 0;
  };
  std::string dir_;
  std::vector<Item> items_;
};

}  // namespace support
