// DirHandle over a folder of the kit's card (KitCard.h).
#pragma once
#include <cstdint>

#include "platform/DirHandle.h"
#include "platform/fat/FatCard.h"

class CardDirHandle : public DirHandle {
 public:
  CardDirHandle(FatCard& card, const FatDirCursor& cursor)
      : card_(card), cursor_(cursor), changes_(FatVolume::changeCount()) {}
  struct dirent* readdir() override;
  // A place's stamp is the folder's first cluster and the card's change count when the
  // listing read up to it (FatVolume::changeCount); its spot the slot of the next entry with
  // the cluster that holds it (so that going back there walks no chain): 8 bytes each.
  DirPosition tell() override;
  bool seek(const DirPosition& position) override;
  int closedir() override;

 private:
  FatCard& card_;
  FatDirCursor cursor_;
  // The change count for which the slots read so far hold: when the listing began, or the
  // place it went back to.
  uint32_t changes_;
  struct dirent entry_ = {};
};
