// DirHandle over a folder of the kit's card (KitCard.h).
#pragma once
#include "platform/DirHandle.h"
#include "platform/fat/FatCard.h"

class CardDirHandle : public DirHandle {
 public:
  CardDirHandle(FatCard& card, const FatDirCursor& cursor) : card_(card), cursor_(cursor) {}
  struct dirent* readdir() override;
  int closedir() override;

 private:
  FatCard& card_;
  FatDirCursor cursor_;
  struct dirent entry_ = {};
};
