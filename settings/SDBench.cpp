#include "settings/SDBench.h"

#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/ProgressBar.h"

using namespace Pokitto;

namespace {

constexpr int16_t kBarX = 10;
constexpr int16_t kBarW = 200;
constexpr int16_t kBarH = 10;
constexpr int16_t kWriteBarY = 50;
constexpr int16_t kReadBarY = 125;

// A progress bar: the grey track, and the done part in green (2 pixels a percent).
void drawBar(int16_t y, uint8_t percent) {
  ProgressBar::draw(kBarX, y, kBarW, kBarH, 2, static_cast<int16_t>(2 * percent));
}

void printAt(int16_t x, int16_t y, const char* label, uint32_t value, const char* unit) {
  Display::setCursor(x, y);
  Display::printf("%s%lu%s", label, static_cast<unsigned long>(value), unit);
}

// The shortest block's time, or dashes while no block of its phase has been timed.
void printMinimum(int16_t x, int16_t y, const char* label, uint32_t value, bool timed) {
  if (timed) {
    printAt(x, y, label, value, " ms");
    return;
  }
  Display::setCursor(x, y);
  Display::printf("%s-- ms", label);
}

}  // namespace

SDBench::~SDBench() {
  if (file != nullptr) file->close();
}

uint32_t SDBench::speed(uint32_t bytes, uint32_t milliseconds) {
  return milliseconds == 0 ? 0 : bytes / milliseconds;
}

bool SDBench::init() {
  file = sdFs != nullptr ? sdFs->open(kFilePath, O_RDWR_CREAT_TRUNC) : nullptr;
  if (file == nullptr) {
    Popup::Error("Error", "Open File failed", 0);
    return false;
  }
  for (uint32_t i = 0; i < kBlockSize - 1; ++i) buffer[i] = static_cast<uint8_t>('A' + i % 26);
  buffer[kBlockSize - 1] = '\n';
  return true;
}

bool SDBench::update() {
  if (phase == WAITING) {
    // B does nothing before the test has started.
    if (Buttons::pressed(BTN_A)) phase = WRITING;
    return true;
  }
  if (phase == WRITING) writeBlock();
  // The frame that writes the last block also reads the first.
  if (phase == READING) readBlock();
  if (!Buttons::pressed(BTN_B)) return true;
  if (file != nullptr) {
    file->close();
    file = nullptr;
  }
  return false;
}

void SDBench::writeBlock() {
  const uint32_t start = Core::getTime();
  const ssize_t written = file->write(buffer, kBlockSize);
  // The block's time is the file system's alone: taken before an error dialog waits for a key.
  blockTime = Core::getTime() - start;
  if (written != static_cast<ssize_t>(kBlockSize)) Popup::Error("Error", "File Write failed", 0);
  if (blockTime > writeMax) writeMax = blockTime;
  if (blockTime < writeMin) writeMin = blockTime;
  writeTotal += blockTime;
  ++blocks;
  writeProgress = static_cast<uint8_t>(blocks * 100 / kBlockCount);
  if (blocks == kBlockCount) {
    blocks = 0;
    phase = READING;
    file->lseek(0, 0);
  }
}

void SDBench::readBlock() {
  const uint32_t start = Core::getTime();
  const ssize_t read = file->read(buffer, kBlockSize);
  blockTime = Core::getTime() - start;
  if (read != static_cast<ssize_t>(kBlockSize)) Popup::Error("Error", "File Read failed", 0);
  if (blockTime > readMax) readMax = blockTime;
  if (blockTime < readMin) readMin = blockTime;
  readTotal += blockTime;
  ++blocks;
  readProgress = static_cast<uint8_t>(blocks * 100 / kBlockCount);
  if (blocks == kBlockCount) {
    blocks = 0;
    phase = DONE;
    file->close();
    file = nullptr;
  }
}

void SDBench::draw() {
  Display::setColor(Palette::kSurface);
  Display::fillRect(0, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  Display::setColor(Palette::kText);
  Display::setCursor(5, 15);
  if (phase == WAITING) {
    Display::print("Press A to start");
    return;
  }
  printAt(5, 15, "File Size: ", kFileSize / 1024, " KB");
  printAt(5, 25, "Buffer Size: ", kBlockSize, " bytes");

  Display::setColor(Palette::kHighlight);
  Display::drawLine(5, 35, 210, 35);
  Display::setCursor(10, 40);
  Display::print("Write test");
  Display::setCursor(10, 115);
  Display::print("Read test");

  drawBar(kWriteBarY, writeProgress);
  drawBar(kReadBarY, readProgress);

  Display::setColor(Palette::kText);
  const uint32_t writeSpeed =
      phase == WRITING ? speed(kBlockSize, blockTime) : speed(kFileSize, writeTotal);
  printAt(10, 62, "Write speed: ", writeSpeed, " KB/s");
  printAt(10, 72, "Total time: ", writeTotal, " ms");
  printMinimum(10, 82, "min time: ", writeMin, phase != WRITING || blocks > 0);
  printAt(10, 92, "max time: ", writeMax, " ms");
  if (phase == WRITING) return;
  const uint32_t readSpeed =
      phase == READING ? speed(kBlockSize, blockTime) : speed(kFileSize, readTotal);
  printAt(10, 137, "Read speed: ", readSpeed, " KB/s");
  printAt(10, 147, "Total time: ", readTotal, " ms");
  printMinimum(10, 157, "min: ", readMin, phase != READING || blocks > 0);
  printAt(10, 167, "max: ", readMax, " ms");
}
