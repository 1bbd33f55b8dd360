// A fixed-size device state (EEPROM, flash) kept in memory and, when a path is given, in a
// file: created with the fill byte when missing, refused (and left untouched) when its size is
// wrong, and written through on every change, never truncated.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class StateFile {
 public:
  ~StateFile();
  // what names the state in messages ("EEPROM", "flash").
  bool open(const std::string& what, const std::string& path, size_t size, uint8_t fill,
            std::string* error);
  // Reads a read-only image of exactly size bytes (the boot ROM); never creates or writes.
  bool load(const std::string& what, const std::string& path, size_t size, std::string* error);
  void close();

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  // Writes bytes [offset, offset + length) of the memory image to the file.
  void sync(size_t offset, size_t length);

 private:
  std::vector<uint8_t> bytes_;
  int fd_ = -1;
  std::string path_;
};
