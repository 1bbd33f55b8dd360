// A file handle of the card in the slot: it fails, like a handle on a pulled card, once that
// card is taken out (a new card in the slot has a new generation).
#pragma once
#include <cstdint>

#include "platform/kit/card/CardFileHandle.h"

class SlotFileHandle : public CardFileHandle {
 public:
  SlotFileHandle(FatCard& card, FatFile* file, uint32_t generation)
      : CardFileHandle(card, file), generation_(generation) {}
  ssize_t read(void* buffer, size_t length) override;
  ssize_t write(const void* buffer, size_t length) override;
  off_t lseek(off_t offset, int whence) override;
  off_t flen() override;
  int close() override;

 private:
  bool live() const;
  uint32_t generation_;
};
