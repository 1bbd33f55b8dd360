#include "platform/host/fat/CardSlot.h"

#include "platform/host/HostCard.h"
#include "platform/ff.h"

CardSlot& CardSlot::instance() {
  static CardSlot slot;
  return slot;
}

bool CardSlot::insert(const std::string& imagePath, std::string* error) {
  remove();
  if (!image_.open(imagePath, false, error)) return false;
  return true;
}

void CardSlot::remove() {
  card_.unmount();
  image_.close();
  tried_ = false;
  ++generation_;
}

int CardSlot::card(FatCard** out) {
  *out = nullptr;
  if (!image_.isOpen()) return FR_NOT_READY;
  if (!tried_) {
    mountResult_ = card_.mount(&image_);
    tried_ = true;
  }
  if (mountResult_ != FR_OK) return mountResult_;
  *out = &card_;
  return FR_OK;
}

int CardSlot::cardType() {
  if (!image_.isOpen() || image_.sectorCount() == 0) return 4;
  FatCard* c;
  int r = card(&c);
  if (r == FR_DISK_ERR) return 4;
  return image_.sectorCount() > (4194304ull) ? 3 : 2;
}

namespace HostCard {

bool insertImage(const std::string& imagePath, std::string* error) {
  return CardSlot::instance().insert(imagePath, error);
}

void remove() { CardSlot::instance().remove(); }

}  // namespace HostCard
