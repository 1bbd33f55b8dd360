// Writes POP game files on the host: a chain of tagged records (tag id, data length, data; all
// numbers 32-bit little-endian) followed by the program image, whose first word is 0x10008000.
//
//   PopWriter pop;
//   pop.addText(PopWriter::LongName, "Space Quern");
//   pop.addText(PopWriter::Author, "Jo");
//   pop.addIcon24(pixels24);            // 576 palette indices, rows from the top
//   pop.addScreenshot(rgb565);          // 220 x 176 RGB565 values, rows from the top
//   pop.setImage(PopWriter::programImage(1024));
//   std::vector<uint8_t> bytes = pop.bytes();   // or pop.save("game.pop", &error)
//
// Records come out in the order they were added. Nothing is checked beyond the sizes of icons
// and screenshots, so tests can also build damaged files: addRecord() takes any id and any
// data, addRawBytes() appends bytes as they are (a record header with a wrong length, a text
// without its zero byte), and the caller may cut the result of bytes() wherever it likes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class PopWriter {
 public:
  // The record ids the device's reader knows; any other id is skipped by its length.
  enum Tag : uint32_t {
    LongName = 7,
    Author = 8,
    Description = 9,
    Icon36 = 10,
    Icon24 = 11,
    Screenshot = 18,
  };

  static constexpr uint32_t kImageMarker = 0x10008000;
  static constexpr int kScreenWidth = 220;
  static constexpr int kScreenHeight = 176;

  // One record: id, data.size(), data.
  void addRecord(uint32_t id, const std::vector<uint8_t>& data);
  // A text record; with terminate the data ends with a zero byte (the length counts it).
  void addText(uint32_t id, const std::string& text, bool terminate = true);
  // Icons from palette indices 0..15 (one per pixel, rows from the top, left to right); packed
  // two pixels per byte, left pixel in the high nibble. 24 x 24 = 576 indices (288 bytes),
  // 36 x 36 = 1296 indices (648 bytes). False (nothing added) for a wrong count or an index
  // above 15.
  bool addIcon24(const std::vector<uint8_t>& pixels);
  bool addIcon36(const std::vector<uint8_t>& pixels);
  // One screenshot: 220 x 176 RGB565 values, rows from the top (77,440 bytes of data,
  // little-endian). False (nothing added) for a wrong count.
  bool addScreenshot(const std::vector<uint16_t>& rgb565);
  // Bytes appended as they are, after the records added so far.
  void addRawBytes(const std::vector<uint8_t>& raw);
  // The program image that follows the records. Without one, the file simply ends after the
  // records (the reader then stops at the end of the file).
  void setImage(const std::vector<uint8_t>& image);

  // The whole file.
  std::vector<uint8_t> bytes() const;
  // Writes bytes() to a host file. False with a message when it cannot be written.
  bool save(const std::string& path, std::string* error) const;

  // A stand-in program image of `size` bytes (at least 8): the stack word 0x10008000, a reset
  // vector word, then zeros.
  static std::vector<uint8_t> programImage(size_t size);
  // RGB565 from 8-bit channels, by truncation.
  static uint16_t rgb565(uint8_t red, uint8_t green, uint8_t blue);
  static void putWord(std::vector<uint8_t>& out, uint32_t value);

 private:
  bool addIcon(uint32_t id, int side, const std::vector<uint8_t>& pixels);

  std::vector<uint8_t> records_;
  std::vector<uint8_t> image_;
};
