// DirHandle over a folder of the card in the slot.
#pragma once
#include "platform/DirHandle.h"
#include "platform/fat/FatVolume.h"

class HostDirHandle : public DirHandle {
 public:
  HostDirHandle(const FatDirCursor& cursor, uint32_t generation)
      : cursor_(cursor), generation_(generation) {}
  struct dirent* readdir() override;
  int closedir() override;

 private:
  FatDirCursor cursor_;
  uint32_t generation_;
  struct dirent entry_ = {};
};
