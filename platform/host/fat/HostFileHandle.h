// FileHandle over a file of the card in the slot.
#pragma once
#include "platform/FileHandle.h"
#include "platform/fat/FatFile.h"

// Forwards calls to file_ only while the slot's generation equals the one given at construction.
// The handle must come from new, because close() deletes it even when it fails.
class HostFileHandle : public FileHandle {
 public:
  HostFileHandle(FatFile* file, uint32_t generation) : file_(file), generation_(generation) {}
  ssize_t read(void* buffer, size_t length) override;
  ssize_t write(const void* buffer, size_t length) override;
  off_t lseek(off_t offset, int whence) override;
  off_t flen() override;
  int close() override;

 private:
  FatFile* live();
  FatFile* file_;
  uint32_t generation_;
};
