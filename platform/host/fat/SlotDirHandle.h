// A folder handle of the card in the slot: it ends, like a handle on a pulled card, once that
// card is taken out (a new card in the slot has a new generation).
#pragma once
#include <cstdint>

#include "platform/kit/card/CardDirHandle.h"

class SlotDirHandle : public CardDirHandle {
 public:
  SlotDirHandle(FatCard& card, const FatDirCursor& cursor, uint32_t generation)
      : CardDirHandle(card, cursor), generation_(generation) {}
  struct dirent* readdir() override;
  bool seek(const DirPosition& position) override;

 private:
  uint32_t generation_;
};
