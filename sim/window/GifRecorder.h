// A run of the LCD as an animated GIF (giflib): a picture for each change of the LCD, shown as
// long as the device showed it (in device time, so a run at 4x speed or paused gives the same
// GIF), at a whole multiple of the LCD's size, looping. Each picture has the colours it uses
// (the program's palettes have at most 256); one with more is cut to 3-3-2 bits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

class GifRecorder {
 public:
  GifRecorder() = default;
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Starts the GIF; false with a message.
  bool open(const std::string& path, int scale, std::string* error);
  bool isOpen() const { return gif_ != nullptr; }
  // The LCD (220 x 176 RGB565) as it is at device time nowUs.
  void frame(const uint16_t* lcd, uint64_t nowUs);
  // Writes the last picture (shown until nowUs) and ends the file; false with a message.
  bool close(uint64_t nowUs, std::string* error);
  int pictures() const { return pictures_; }
  const std::string& path() const { return path_; }

 private:
  bool put(int delayCs);

  GifFileType* gif_ = nullptr;
  std::string path_;
  int scale_ = 1;
  std::vector<uint16_t> pending_;  // the picture shown since pendingSinceUs_, not written yet
  uint64_t pendingSinceUs_ = 0;
  uint64_t carryUs_ = 0;  // the part of a centisecond the last delay left over
  int pictures_ = 0;
  bool failed_ = false;
};
