// The device's card for the file system (platform/kit/card/KitCard.h): the card layer over
// the SD card on SSP0, mounted at the first use.
#include "platform/kit/card/KitCard.h"

#include "platform/Clock.h"
#include "platform/SDFileSystem.h"
#include "platform/device/Mmio.h"
#include "platform/device/SdBlockDevice.h"
#include "platform/fat/FatHooks.h"
#include "platform/ff.h"
#include "platform/kit/card/CardDirHandle.h"
#include "platform/kit/card/CardFileHandle.h"

namespace {

Mmio g_bus;
SdCard<Mmio> g_card(g_bus);
SdBlockDevice<Mmio> g_device(g_card);
FatCard g_fat;
bool g_started = false;
int g_type = Sd::kUnknown;
FRESULT g_mount = FR_NOT_READY;

// New entries are stamped with the real-time clock.
std::time_t cardClock() { return Pokitto::time(nullptr); }

}  // namespace

namespace KitCard {

FRESULT mounted(FatCard** out) {
  *out = nullptr;
  if (!g_started) {
    g_started = true;
    FatHooks::setClock(cardClock);
    g_type = g_device.begin();
    g_mount = g_type == Sd::kUnknown ? FR_NOT_READY : g_fat.mount(&g_device);
  }
  if (g_mount != FR_OK) return g_mount;
  *out = &g_fat;
  return FR_OK;
}

FileHandle* fileHandle(FatCard& card, FatFile* file) { return new CardFileHandle(card, file); }
DirHandle* dirHandle(FatCard& card, const FatDirCursor& cursor) {
  return new CardDirHandle(card, cursor);
}

}  // namespace KitCard

int SDFileSystem::card_type() {
  // The driver's type is known once the card is brought up, whether or not its volume mounts.
  FatCard* c;
  (void)KitCard::mounted(&c);
  return g_type;
}
