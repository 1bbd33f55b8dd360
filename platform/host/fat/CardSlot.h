// The simulator's card slot: the image file in it and the volume mounted from it, shared by
// SDFileSystem, the FatFs-style calls and HostCard.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fat/FatCard.h"
#include "platform/ff.h"
#include "platform/host/fat/ImageDevice.h"

class CardSlot {
 public:
  static CardSlot& instance();

  // Puts the image in the slot, as a write-protected card when asked or when the user may not
  // write it (`notice` then says so). False with a message.
  bool insert(const std::string& imagePath, std::string* error, bool writeProtected = false,
              std::string* notice = nullptr);
  void remove();
  bool hasCard() const { return card_->image.isOpen(); }
  // Changes whenever the card changes: handles of an older card stop working.
  uint32_t generation() const { return generation_; }

  // The card's type as the SPI driver reports it: 4 when no card answers, else 2 (SD) or
  // 3 (SDHC, above 2 GiB), also for a card without a FAT volume.
  int cardType();
  // The mounted card, or the error (FR_NOT_READY without a card, FR_NO_FILESYSTEM, ...).
  [[nodiscard]] FRESULT card(FatCard** out);
  // The card in the slot (closed, counting nothing, when the slot is empty). Good until the
  // card changes: each insert() and remove() puts a new one in the slot.
  ImageDevice& device() { return card_->image; }
  const ImageDevice& device() const { return card_->image; }

 private:
  // A card as it sits in the slot: its image and the volume mounted from it. Every card (and
  // every empty slot) has new ones, so that nothing of a card before (transfer counts, faults
  // asked for, watchers, the volume's caches and hints) stays on.
  struct Card {
    ImageDevice image;
    FatCard volume;
    bool tried = false;
    FRESULT mountResult = FR_OK;
  };
  std::unique_ptr<Card> card_ = std::make_unique<Card>();
  uint32_t generation_ = 1;
};
