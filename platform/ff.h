// The FAT module's direct calls and its file information record. Paths as the application
// writes them: "" is the root, otherwise "/" followed by names joined with "/".
#pragma once
#include <cstdint>

typedef enum {
  FR_OK = 0,
  FR_DISK_ERR,
  FR_INT_ERR,
  FR_NOT_READY,
  FR_NO_FILE,
  FR_NO_PATH,
  FR_INVALID_NAME,
  FR_DENIED,
  FR_EXIST,
  FR_INVALID_OBJECT,
  FR_WRITE_PROTECTED,
  FR_INVALID_DRIVE,
  FR_NOT_ENABLED,
  FR_NO_FILESYSTEM,
  FR_MKFS_ABORTED,
  FR_TIMEOUT,
  FR_LOCKED,
  FR_NOT_ENOUGH_CORE,
  FR_TOO_MANY_OPEN_FILES,
  FR_INVALID_PARAMETER,
} FRESULT;

// NOLINTBEGIN(readability-identifier-naming): the file system interface's names
constexpr uint8_t AM_RDO = 0x01;  // read only
constexpr uint8_t AM_HID = 0x02;  // hidden
constexpr uint8_t AM_SYS = 0x04;  // system
constexpr uint8_t AM_VOL = 0x08;  // volume label
constexpr uint8_t AM_LFN = 0x0F;  // long-name slot
constexpr uint8_t AM_DIR = 0x10;  // folder
constexpr uint8_t AM_ARC = 0x20;  // archive
// NOLINTEND(readability-identifier-naming)

typedef struct {
  uint32_t fsize;   // size in bytes
  uint16_t fdate;   // year - 1980 in bits 15-9, month in 8-5, day in 4-0
  uint16_t ftime;   // hours in 15-11, minutes in 10-5, seconds / 2 in 4-0
  uint8_t fattrib;  // AM_ bits
  char fname[13];   // 8.3 name with the dot, NUL-terminated
  char* lfname;     // long-name buffer, left null by the application
  uint32_t lfsize;  // its size, 0
} FILINFO;

FRESULT f_stat(const char* path, FILINFO* info);
FRESULT f_unlink(const char* path);
FRESULT f_rename(const char* oldPath, const char* newPath);
FRESULT f_mkdir(const char* path);
// Sets the attributes of `mask` (AM_RDO, AM_HID, AM_SYS, AM_ARC) to those of `attr`.
FRESULT f_chmod(const char* path, uint8_t attr, uint8_t mask);
// Sets the time of the last change to `info`'s fdate and ftime.
FRESULT f_utime(const char* path, const FILINFO* info);
