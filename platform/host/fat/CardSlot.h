// The simulator's card slot: the image file in it and the volume mounted from it, shared by
// SDFileSystem, the FatFs-style calls and HostCard.
#pragma once
#include <cstdint>
#include <string>

#include "platform/fat/FatCard.h"
#include "platform/host/fat/ImageDevice.h"

class CardSlot {
 public:
  static CardSlot& instance();

  bool insert(const std::string& imagePath, std::string* error);
  void remove();
  bool hasCard() const { return image_.isOpen(); }
  // Changes whenever the card changes: handles of an older card stop working.
  uint32_t generation() const { return generation_; }

  // The card's type as the SPI driver reports it: 4 when no card answers, else 2 (SD) or
  // 3 (SDHC, above 2 GiB), also for a card without a FAT volume.
  int cardType();
  // The mounted card, or the error (FR_NOT_READY without a card, FR_NO_FILESYSTEM, ...).
  int card(FatCard** out);
  ImageDevice& device() { return image_; }

 private:
  ImageDevice image_;
  FatCard card_;
  bool tried_ = false;
  int mountResult_ = 0;
  uint32_t generation_ = 1;
};
