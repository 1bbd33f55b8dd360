// FileHandle over a file of the kit's card (KitCard.h).
#pragma once
#include "platform/FileHandle.h"
#include "platform/fat/FatCard.h"

class CardFileHandle : public FileHandle {
 public:
  CardFileHandle(FatCard& card, FatFile* file) : card_(card), file_(file) {}
  ssize_t read(void* buffer, size_t length) override;
  ssize_t write(const void* buffer, size_t length) override;
  off_t lseek(off_t offset, int whence) override;
  off_t flen() override;
  int close() override;

 private:
  FatCard& card_;
  FatFile* file_;
};
