/*
 * Keeps one card for the whole process and lends out its mounted volume. Inserting opens the image
 * file; the volume is mounted later, at the first call that asks for it, and the outcome is kept
 * with the card. Taking a card out replaces image and volume together and raises the generation,
 * by which file and folder handles notice that their card is gone. The HostCard functions work on
 * this same slot.
 */
#include "platform/host/fat/CardSlot.h"

#include "platform/ff.h"
#include "platform/host/HostCard.h"
#include "platform/host/fat/CardImport.h"
#include "platform/host/fat/CardMessage.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

CardSlot& CardSlot::instance() {
  static CardSlot slot;
  return slot;
}

bool CardSlot::insert(const std::string& imagePath, std::string* error, bool writeProtected,
                      std::string* notice) {
  // The old card goes first, so a failed insert leaves the slot empty. The reference below must be
  // taken afterwards, as this replaces card_.
  remove();
  ImageDevice& image = card_->image;
  if (image.open(imagePath, writeProtected, error)) return true;
  // Kept now because a successful second open resets it. An image whose lock is refused leaves 0
  // here, so it is not retried as write-protected.
  const int why = image.openErrno();
  if (writeProtected || (why != EACCES && why != EPERM && why != EROFS)) return false;
  // An image the user may not write goes in as a card with its write-protect switch set.
  if (!image.open(imagePath, true, error)) return false;
  if (notice) {
    *notice = imagePath + " cannot be written (" + std::strerror(why) +
              "): the card runs write-protected";
  }
  return true;
}

void CardSlot::remove() {
  // What the volume holds back goes to the image before it is closed.
  card_->volume.unmount();
  card_ = std::make_unique<Card>();
  ++generation_;
}

FRESULT CardSlot::card(FatCard** out) {
  *out = nullptr;
  Card& c = *card_;
  if (!c.image.isOpen()) return FR_NOT_READY;
  // One mount attempt per card: a failure is remembered too, until another card is put in.
  if (!c.tried) {
    c.mountResult = c.volume.mount(&c.image);
    c.tried = true;
  }
  if (c.mountResult != FR_OK) return c.mountResult;
  *out = &c.volume;
  return FR_OK;
}

int CardSlot::cardType() {
  const ImageDevice& image = card_->image;
  if (!image.isOpen() || image.sectorCount() == 0) return 4;
  FatCard* c;
  // Mounts the card if need be; a missing FAT volume still counts as a card, a disk error does
  // not.
  FRESULT r = card(&c);
  if (r == FR_DISK_ERR) return 4;
  return image.sectorCount() > (4194304ull) ? 3 : 2;
}

namespace HostCard {

bool insertImage(const std::string& imagePath, std::string* error, bool writeProtected,
                 std::string* notice) {
  return CardSlot::instance().insert(imagePath, error, writeProtected, notice);
}

bool writeProtected() {
  const CardSlot& slot = CardSlot::instance();
  return slot.hasCard() && slot.device().readOnly();
}

uint64_t refusedWrites() { return CardSlot::instance().device().refusedWrites(); }

bool insertFolder(const std::string& hostDir, std::string* error,
                  std::vector<std::string>* skipped) {
  std::error_code ec;
  if (!std::filesystem::is_directory(hostDir, ec)) {
    *error = std::filesystem::exists(hostDir, ec) ? hostDir + " is not a folder"
                                                  : "no such folder: " + hostDir;
    return false;
  }
  uint64_t need = CardImport::treeBytes(hostDir);
  // A quarter more than the tree plus 64 MiB: 100 MiB gives 189 and FAT16, 359 MiB gives 512 and
  // FAT32.
  uint64_t mib = need / (1 << 20) * 5 / 4 + 64;
  int fat = mib >= 512 ? 32 : 16;
  char path[] = "/tmp/quernfold-card-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    *error = "cannot make a temporary card image";
    return false;
  }
  ::close(fd);
  // The file mkstemp made is empty, so create() replaces it without force.
  bool ok = CardImport::create(path, static_cast<uint32_t>(mib), fat, error);
  CardSlot& slot = CardSlot::instance();
  if (ok) ok = slot.insert(path, error);
  ::unlink(path);  // the open image stays usable; nothing is left behind
  if (!ok) return false;
  FatCard* card;
  FRESULT r = slot.card(&card);
  const auto skip = [&](const std::string& path, const std::string& why) {
    if (skipped) skipped->push_back(path + " skipped: " + why);
  };
  if (r != FR_OK || !CardImport::importTree(*card, hostDir, "", error, skip)) {
    // A failed import has already set its own message.
    if (r != FR_OK) *error = "the new card cannot be mounted: " + CardMessage::reason(r);
    slot.remove();
    return false;
  }
  return true;
}

void remove() { CardSlot::instance().remove(); }

bool hasCard() { return CardSlot::instance().hasCard(); }

bool saveImage(const std::string& path, std::string* error) {
  return CardSlot::instance().device().copyTo(path, error);
}

}  // namespace HostCard
