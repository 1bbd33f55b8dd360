// A card image for the tests, made and judged by dosfstools and mtools.
#pragma once
#include <string>

class CardImage {
 public:
  // A formatted image of sizeMiB: FAT12, 16 or 32, bare or with an MBR whose one partition
  // starts at sector 2048.
  CardImage(int fat, int sizeMiB, bool partitioned, int sectorsPerCluster = 0);
  ~CardImage();

  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_; }
  // The image as mtools names it ("-i file@@offset").
  std::string mtoolsImage() const;
  // Runs an mtools command ("mdir -a ::/x") on the image; its output, the exit code in rc.
  std::string mtools(const std::string& command, int* rc = nullptr) const;
  // fsck.fat -n: its output; rc gets its exit code (0 = clean).
  std::string fsck(int* rc) const;
  // A host file with the given bytes, for mcopy.
  std::string hostFile(const std::string& name, const std::string& bytes) const;

  static std::string shell(const std::string& command, int* rc);
  static std::string quote(const std::string& s);

 private:
  std::string dir_;
  std::string path_;
  long offset_ = 0;
};
