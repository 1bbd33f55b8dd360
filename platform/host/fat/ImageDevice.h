// A card image file on the host: the whole card, sector 0 first.
#pragma once
#include <string>

#include "platform/fat/BlockDevice.h"

class ImageDevice : public BlockDevice {
 public:
  ImageDevice() = default;
  ~ImageDevice() override;
  ImageDevice(const ImageDevice&) = delete;
  ImageDevice& operator=(const ImageDevice&) = delete;

  // Opens the image for reading and writing (read only when readOnly). False with a message.
  bool open(const std::string& path, bool readOnly, std::string* error);
  void close();
  bool isOpen() const { return fd_ >= 0; }

 protected:
  bool readRaw(uint64_t sector, uint8_t* out) override;
  bool writeRaw(uint64_t sector, const uint8_t* data) override;

 private:
  int fd_ = -1;
  bool readOnly_ = false;
};
