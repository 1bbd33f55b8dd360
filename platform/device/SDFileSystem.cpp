// The device's SD card driver and FAT module calls: the card layer over the card on SSP0.
#include "platform/SDFileSystem.h"

#include <cstring>

#include "platform/Clock.h"
#include "platform/device/CardHandles.h"
#include "platform/device/Mmio.h"
#include "platform/device/SdBlockDevice.h"
#include "platform/fat/FatHooks.h"
#include "platform/ff.h"

// Opens files and folders on the card and serves the f_ calls, all through one shared FatCard.
// Whatever needs the card asks card(), which starts and mounts it on the first call and repeats
// the stored outcome afterwards. open and opendir turn failure into null, while the f_ calls
// return the error code.
SDFileSystem* sdFs = nullptr;

namespace {

Mmio g_bus;
SdCard<Mmio> g_card(g_bus);
SdBlockDevice<Mmio> g_device(g_card);
FatCard g_fat;
bool g_started = false;
int g_type = Sd::kUnknown;
int g_mount = FR_NOT_READY;

// New entries are stamped with the real-time clock.
std::time_t cardClock() { return Pokitto::time(nullptr); }

// The mounted card, or the reason there is none.
int card(FatCard** out) {
  *out = nullptr;
  if (!g_started) {
    // Set before the attempt, so a failed start is not retried: later calls get the same g_mount.
    g_started = true;
    FatHooks::setClock(cardClock);
    g_type = g_device.begin();
    g_mount = g_type == Sd::kUnknown ? FR_NOT_READY : g_fat.mount(&g_device);
  }
  if (g_mount != FR_OK) return g_mount;
  *out = &g_fat;
  return FR_OK;
}

}  // namespace

int CardFileHandle::close() {
  // The result is taken before the delete because it needs the members; the handle is gone even
  // when this returns -1.
  const int r = card_.close(file_) == FR_OK ? 0 : -1;
  delete this;
  return r;
}

struct dirent* CardDirHandle::readdir() {
  FatStat st;
  if (card_.readFolder(&cursor_, &st) != FR_OK) return nullptr;
  size_t n = st.name.size();
  // A long name is cut to leave room for the terminator, then shortened while the first dropped
  // byte is a UTF-8 continuation. A cut before the third byte of a three-byte character moves n
  // back by two, dropping it whole.
  if (n > sizeof entry_.d_name - 1) {
    n = sizeof entry_.d_name - 1;
    while (n > 0 && (static_cast<unsigned char>(st.name[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(entry_.d_name, st.name.data(), n);
  entry_.d_name[n] = '\0';
  return &entry_;
}

int CardDirHandle::closedir() {
  delete this;
  return 0;
}

SDFileSystem::SDFileSystem(PinName, PinName, PinName, PinName, const char*, PinName, SwitchType,
                           int) {}

int SDFileSystem::card_type() {
  FatCard* c;
  // The result is ignored because g_type is valid even when the mount fails.
  card(&c);
  return g_type;
}
void SDFileSystem::crc(bool) {}
void SDFileSystem::write_validation(bool) {}

FileHandle* SDFileSystem::open(const char* path, int flags) {
  FatCard* c;
  FatFile* file;
  // c is null unless card() succeeds, so the order of these tests matters.
  if (!path || card(&c) != FR_OK || c->open(path, flags, &file) != FR_OK) return nullptr;
  return new CardFileHandle(*c, file);
}

DirHandle* SDFileSystem::opendir(const char* path) {
  FatCard* c;
  FatDirCursor cursor;
  if (!path || card(&c) != FR_OK || c->openFolder(path, &cursor) != FR_OK) return nullptr;
  return new CardDirHandle(*c, cursor);
}

FRESULT f_stat(const char* path, FILINFO* info) {
  FatCard* c;
  int r = card(&c);
  if (r != FR_OK) return static_cast<FRESULT>(r);
  if (!path || !info) return FR_INVALID_PARAMETER;
  FatStat st;
  r = c->stat(path, &st);
  if (r != FR_OK) return static_cast<FRESULT>(r);
  info->fsize = st.size;
  info->fdate = st.date;
  info->ftime = st.time;
  info->fattrib = st.attr;
  std::memset(info->fname, 0, sizeof info->fname);
  std::strncpy(info->fname, st.shortName.c_str(), sizeof info->fname - 1);
  // The long name is optional; lfsize counts the terminator, so 13 allows 12 bytes of name.
  if (info->lfname && info->lfsize) {
    std::strncpy(info->lfname, st.name.c_str(), info->lfsize - 1);
    info->lfname[info->lfsize - 1] = '\0';
  }
  return FR_OK;
}

FRESULT f_unlink(const char* path) {
  FatCard* c;
  int r = card(&c);
  // A card error takes precedence over a null path.
  if (r == FR_OK) r = path ? c->unlink(path) : FR_INVALID_PARAMETER;
  return static_cast<FRESULT>(r);
}

FRESULT f_rename(const char* oldPath, const char* newPath) {
  FatCard* c;
  int r = card(&c);
  if (r == FR_OK) r = oldPath && newPath ? c->rename(oldPath, newPath) : FR_INVALID_PARAMETER;
  return static_cast<FRESULT>(r);
}

FRESULT f_mkdir(const char* path) {
  FatCard* c;
  int r = card(&c);
  if (r == FR_OK) r = path ? c->mkdir(path) : FR_INVALID_PARAMETER;
  return static_cast<FRESULT>(r);
}
