// Path operations on a card: open, stat, unlink, rename, mkdir and folder listings, with
// the result codes of the device's FAT module. Knows nothing of the mbed-style handles, so
// the card tool, the tests and the fuzzer use it directly.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fat/BlockDevice.h"
#include "platform/fat/FatFile.h"
#include "platform/fat/FatVolume.h"
#include "platform/ff.h"

struct FatStat {
  uint32_t size = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint8_t attr = 0;
  // "NAME.EXT" as the card holds it, one byte a character (Latin-1 above 0x7F; what FILINFO's
  // 13 bytes get), the case bits applied.
  std::string shortName;
  std::string name;  // the long name, else the 8.3 name (UTF-8)
};

class FatCard {
 public:
  // Open flags, as the application passes them.
  static constexpr int kWriteOnly = 0x001;
  static constexpr int kReadWrite = 0x002;
  static constexpr int kAppend = 0x008;
  static constexpr int kCreate = 0x200;
  static constexpr int kTruncate = 0x400;
  static constexpr int kExclusive = 0x800;

  FatCard() = default;
  ~FatCard();
  FatCard(const FatCard&) = delete;
  FatCard& operator=(const FatCard&) = delete;

  // Mounts the volume on the device (FR_OK, FR_DISK_ERR, FR_NO_FILESYSTEM). Open files of a
  // previous card are dropped.
  [[nodiscard]] FRESULT mount(BlockDevice* device);
  void unmount();
  bool mounted() const { return volume_.mounted(); }
  FatVolume& volume() { return volume_; }

  // A file, or an error code; close() with the same card.
  [[nodiscard]] FRESULT open(const char* path, int flags, FatFile** out);
  [[nodiscard]] FRESULT close(FatFile* file);
  [[nodiscard]] FRESULT stat(const char* path, FatStat* out);
  [[nodiscard]] FRESULT unlink(const char* path);
  [[nodiscard]] FRESULT rename(const char* from, const char* to);
  [[nodiscard]] FRESULT mkdir(const char* path);
  // Sets the attributes that `mask` names (read-only, hidden, system, archive) to those of
  // `attr`; the others stay.
  [[nodiscard]] FRESULT chmod(const char* path, uint8_t attr, uint8_t mask);
  // Sets the time of the entry's last change.
  [[nodiscard]] FRESULT utime(const char* path, uint16_t date, uint16_t time);
  // The folder's first cluster for a listing.
  [[nodiscard]] FRESULT openFolder(const char* path, FatDirCursor* out);
  [[nodiscard]] FRESULT readFolder(FatDirCursor* cursor, FatStat* out);

 private:
  // What `path` leads to on the mounted card (FR_NO_FILESYSTEM without one).
  [[nodiscard]] FRESULT resolve(const char* path, FatLookup* at, bool creating = false);
  // The same for an entry that must be there: FR_INVALID_NAME for the root, FR_NO_FILE when
  // nothing matches.
  [[nodiscard]] FRESULT existing(const char* path, FatLookup* at);
  // An operation given up: writes what is held back, as far as the card lets, and reports the
  // first error.
  FRESULT abandon(FRESULT first);
  bool openForWrite(uint64_t sector, uint16_t offset) const;
  void newModel(uint8_t attr, uint8_t model[32]) const;
  // Reads the entry of `path` for a change of its own fields; an entry open for writing is
  // refused (its close would write its own copy back).
  [[nodiscard]] FRESULT entryToChange(const char* path, FatEntry* entry, uint8_t model[32]);

  FatVolume volume_;
  std::vector<std::unique_ptr<FatFile>> files_;
};
