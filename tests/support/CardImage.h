// FAT card images for tests, made and read back with Debian's independent FAT tools
// (mkfs.fat, mtools, fsck.fat), so what the program does to a card is judged by them.
//
// Two ways to make one:
//  - CardImage(dir).folder(...).file(...).build(): a 16 MiB FAT16 image in `dir` (the test's
//    scratch folder), filled by mtools in the order of the calls, which is the on-card order
//    of each folder's entries;
//  - CardImage(fat, sizeMiB, partitioned): a freshly formatted image of that geometry in a
//    temporary folder of its own, removed with the object (QUERNFOLD_KEEP_IMAGES keeps it).
// Either way the image is then judged through mtools() and fsck().
#pragma once
#include <string>
#include <vector>

#include "tests/support/HostFiles.h"

namespace support {

class CardImage {
 public:
  explicit CardImage(std::string dir);
  // FAT12, 16 or 32 of sizeMiB, bare or with an MBR whose one partition starts at sector
  // 2048; sectorsPerCluster 0 lets mkfs.fat choose.
  CardImage(int fat, int sizeMiB, bool partitioned, int sectorsPerCluster = 0);
  ~CardImage();
  CardImage(const CardImage&) = delete;
  CardImage& operator=(const CardImage&) = delete;

  // The time stamp of a file added without one, and of every folder: 2025-06-01 12:00:00 UTC.
  static constexpr long kDefaultFileTime = 1748779200;
  // A file; the folders on its path must have been added before. With a time (seconds since
  // 1970, UTC) the file gets that time stamp, else kDefaultFileTime.
  CardImage& file(const std::string& cardPath, const Bytes& bytes, long mtime = 0);
  CardImage& folder(const std::string& cardPath);
  // Sets attributes with mattrib, for example "+r" or "+h".
  CardImage& attrib(const std::string& cardPath, const std::string& flags);
  // Formats a 16 MiB FAT16 image and copies everything in; the image's path.
  std::string build();

  // The image made by the geometry constructor, and its folder.
  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_; }
  // The image as mtools names it ("'file@@offset'").
  std::string mtoolsImage() const;
  // Runs an mtools command ("mdir -a ::/x") on the image; its output (with the errors), the
  // exit code in rc.
  std::string mtools(const std::string& command, int* rc = nullptr) const;
  // fsck.fat -n on the image (on a copy of its partition when it has an MBR): its output; rc
  // gets its exit code (0 = clean).
  std::string fsck(int* rc) const;
  // A host file with the given bytes in the image's folder, for mcopy.
  std::string hostFile(const std::string& name, const std::string& bytes) const;

  // A freshly formatted 4 MB FAT volume with these folders (parents first) made on it.
  static std::string formatted(const std::vector<std::string>& folders);
  // Puts a small text file at `where` (a path on the card).
  static void putFile(const std::string& image, const std::string& where);
  // Writes the 11 bytes `to` over the one 8.3 slot of the image that holds `from` (as DOS
  // tools write names with bytes above 0x7F, which our tools never make).
  static void patchSlot(const std::string& image, const std::string& from, const std::string& to);
  // Whether the card has a folder at `path`, as mtools sees it.
  static bool hasFolder(const std::string& image, const std::string& path);
  // fsck.fat finds nothing to mend.
  static bool consistent(const std::string& image);
  // An image without a FAT volume: 1 MB of zeros.
  static std::string blank();

  // A shell command with its errors; its output, the exit code in rc.
  static std::string shell(const std::string& command, int* rc);
  // The text as one shell word.
  static std::string quote(const std::string& s);

 private:
  struct Item {
    enum Kind { File, Folder, Attrib } kind;
    std::string cardPath;
    Bytes bytes;
    std::string flags;
    long mtime = 0;
  };
  std::string dir_;
  std::string path_;
  long offset_ = 0;       // sectors before the volume
  bool ownsDir_ = false;  // the folder is removed with the object
  std::vector<Item> items_;
};

}  // namespace support
