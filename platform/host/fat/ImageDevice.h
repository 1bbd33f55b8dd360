// A card image file on the host: the whole card, sector 0 first.
#pragma once
#include <string>
#include <vector>

#include "platform/fat/BlockDevice.h"

class ImageDevice : public BlockDevice {
 public:
  ImageDevice() = default;
  ~ImageDevice() override;
  ImageDevice(const ImageDevice&) = delete;
  ImageDevice& operator=(const ImageDevice&) = delete;

  // Opens the image for reading and writing, with the lock that keeps other writers out
  // (ImageLock.h), or for reading only when readOnly: the card then refuses every write, as a
  // write-protected card does. False with a message.
  bool open(const std::string& path, bool readOnly, std::string* error);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  bool readOnly() const { return readOnly_; }
  // After a failed open: another program holds the image's lock.
  bool inUse() const { return inUse_; }
  // After a failed open: the system's reason (errno), 0 when the file opened.
  int openErrno() const { return openErrno_; }
  // The writes refused since a read-only image was opened.
  uint64_t refusedWrites() const { return refusedWrites_; }
  // The whole image as it is now into a new host file, outside the card's transfers (nothing
  // counted, no time charged). False with a message.
  bool copyTo(const std::string& path, std::string* error) const;

 protected:
  bool readRaw(uint64_t sector, uint8_t* out) override;
  bool writeRaw(uint64_t sector, const uint8_t* data) override;

 private:
  // Sectors are read from the host file in windows of kWindow (one system call for many
  // sector reads; each still counts as one). Writes go straight through and keep the window
  // in step, so the image file is always what the card holds.
  static constexpr uint64_t kWindow = 128;
  int fd_ = -1;
  bool readOnly_ = false;
  bool inUse_ = false;
  int openErrno_ = 0;
  uint64_t refusedWrites_ = 0;
  std::vector<uint8_t> window_;
  uint64_t windowFirst_ = 0;
  uint64_t windowCount_ = 0;  // 0: nothing held
};
