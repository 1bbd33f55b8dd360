// The SD card driver's and the FAT module's calls over the kit's card (KitCard.h).
#include "platform/SDFileSystem.h"

#include <cstring>

#include "platform/ff.h"
#include "platform/kit/card/KitCard.h"

// The application mounts the card at start-up and sets this.
SDFileSystem* sdFs = nullptr;

void KitCard::resetDriver() {
  delete sdFs;
  sdFs = nullptr;
}

SDFileSystem::SDFileSystem(PinName, PinName, PinName, PinName, const char*, PinName, SwitchType,
                           int) {}

void SDFileSystem::crc(bool) {}
void SDFileSystem::write_validation(bool) {}

FileHandle* SDFileSystem::open(const char* path, int flags) {
  FatCard* card;
  if (!path || KitCard::mounted(&card) != FR_OK) return nullptr;
  FatFile* file;
  if (card->open(path, flags, &file) != FR_OK) return nullptr;
  return KitCard::fileHandle(*card, file);
}

DirHandle* SDFileSystem::opendir(const char* path) {
  FatCard* card;
  if (!path || KitCard::mounted(&card) != FR_OK) return nullptr;
  FatDirCursor cursor;
  if (card->openFolder(path, &cursor) != FR_OK) return nullptr;
  return KitCard::dirHandle(*card, cursor);
}

FRESULT f_stat(const char* path, FILINFO* info) {
  FatCard* card;
  FRESULT r = KitCard::mounted(&card);
  if (r != FR_OK) return r;
  if (!path || !info) return FR_INVALID_PARAMETER;
  FatStat st;
  r = card->stat(path, &st);
  if (r != FR_OK) return r;
  info->fsize = st.size;
  info->fdate = st.date;
  info->ftime = st.time;
  info->fattrib = st.attr;
  // strncpy fills the rest of the field with NULs.
  std::strncpy(info->fname, st.shortName.c_str(), sizeof info->fname - 1);
  info->fname[sizeof info->fname - 1] = '\0';
  if (info->lfname && info->lfsize) {
    std::strncpy(info->lfname, st.name.c_str(), info->lfsize - 1);
    info->lfname[info->lfsize - 1] = '\0';
  }
  return FR_OK;
}

namespace {

// What `change` does on the mounted card, or why there is no card to do it on.
template <class Change>
FRESULT onTheCard(Change change) {
  FatCard* card;
  const FRESULT r = KitCard::mounted(&card);
  return r == FR_OK ? change(*card) : r;
}

}  // namespace

FRESULT f_unlink(const char* path) {
  return onTheCard([&](FatCard& card) { return path ? card.unlink(path) : FR_INVALID_PARAMETER; });
}

FRESULT f_rename(const char* oldPath, const char* newPath) {
  return onTheCard([&](FatCard& card) {
    return oldPath && newPath ? card.rename(oldPath, newPath) : FR_INVALID_PARAMETER;
  });
}

FRESULT f_mkdir(const char* path) {
  return onTheCard([&](FatCard& card) { return path ? card.mkdir(path) : FR_INVALID_PARAMETER; });
}

FRESULT f_chmod(const char* path, uint8_t attr, uint8_t mask) {
  FatCard* card;
  FRESULT r = KitCard::mounted(&card);
  if (r == FR_OK) r = path ? card->chmod(path, attr, mask) : FR_INVALID_PARAMETER;
  return r;
}

FRESULT f_utime(const char* path, const FILINFO* info) {
  FatCard* card;
  FRESULT r = KitCard::mounted(&card);
  if (r == FR_OK)
    r = path && info ? card->utime(path, info->fdate, info->ftime) : FR_INVALID_PARAMETER;
  return r;
}
