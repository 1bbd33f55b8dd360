#include "browser/SoundPlayer.h"

#include <cstdio>

#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "ui/Icons.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/ProgressBar.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace {

// The volume moves in steps of 32, from 0 to 224; the bar shows 8 pixels a step.
constexpr uint8_t kVolumeStep = 32;
constexpr uint8_t kVolumeTop = 223;  // the highest volume from which UP still steps
constexpr int16_t kVolumeBarStep = 8;
constexpr int16_t kVolumeBarWidth = (255 / kVolumeStep) * kVolumeBarStep;
constexpr uint16_t kVolumeRepeat = 5;
// Names up to this length are drawn at double size.
constexpr size_t kLargeNameLength = 14;

// The default font's play triangle and its speaker (two characters).
constexpr char kPlayMark = 16;
constexpr char kSpeakerLeft = 19;
constexpr char kSpeakerRight = 20;

void printTime(int16_t x, int16_t y, uint32_t seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u", unsigned(seconds / 60), unsigned(seconds % 60));
  Display::setCursor(x, y);
  Display::print(text);
}

}  // namespace

SoundPlayer::SoundPlayer(const std::string& path)
    : redraw(1), duration(0), elapsed(0), volume(Sound::getVolume()), playing(0), playable(false) {
  open(path);
}

bool SoundPlayer::open(const std::string& path) {
  this->path = path;
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  if (!file) return false;
  const off_t length = file->flen();
  file->close();
  duration = uint32_t(length / kSampleRate);
  elapsed = 0;
  streamcounter = 0;
  Sound::ampEnable(1);
  if (length <= 0) return false;
  // A file the kit cannot open for its stream plays nothing: the player stays paused.
  playable = Sound::playMusicStream(path.c_str(), 0) == 1;
  playing = playable;
  return playable;
}

bool SoundPlayer::update() {
  if (Buttons::pressed(BTN_A)) {
    if (playing) {
      Sound::pauseMusicStream();
      playing = 0;
    } else if (playable) {
      Sound::playMusicStream();
      playing = 1;
    }
    redraw = 1;
  }
  volume = Sound::getVolume();
  if (Buttons::repeat(BTN_UP, kVolumeRepeat)) {
    if (volume <= kVolumeTop) {
      volume = uint8_t((volume / kVolumeStep + 1) * kVolumeStep);
      Sound::setVolume(volume);
    }
    redraw = 1;
  }
  if (Buttons::repeat(BTN_DOWN, kVolumeRepeat)) {
    if (volume != 0) {
      const int lower = (volume / kVolumeStep - 1) * kVolumeStep;
      volume = uint8_t(lower < 0 ? 0 : lower);
      Sound::setVolume(volume);
    }
    redraw = 1;
  }
  if (Buttons::pressed(BTN_B)) {
    Sound::pauseMusicStream();
    Sound::ampEnable(0);
    return false;
  }
  // The count belongs to this file's stream only; a player without one shows 00:00.
  const uint32_t e = playable ? Sound::getMusicStreamElapsedSec() : 0;
  if (e != elapsed) {
    elapsed = e;
    redraw = 1;
  }
  return true;
}

void SoundPlayer::draw() {
  if (!redraw) return;
  redraw = 0;
  const int16_t width = Display::width;
  const int16_t height = Display::height;
  const size_t slash = path.rfind('/');
  const std::string name =
      TextFit::forScreen(slash == std::string::npos ? path : path.substr(slash + 1));

  Display::setColor(Palette::kDarkBackground);
  Display::fillRect(0, Layout::kScreenTop, width, Layout::kScreenHeight);
  Display::drawBitmap(3, 17, Icons::Files::Wav);

  Display::setFont(font5x7);
  Display::fontSize = 1;
  Display::setColor(Palette::kAccent);
  Display::setCursor(30, 20);
  if (playing) {
    Display::print(kPlayMark);
    Display::print(" Now Playing");
  } else {
    Display::print("  Paused");
  }

  Display::setColor(Palette::kTextOnDark);
  Display::setCursor(30, 30);
  Display::fontSize = name.size() <= kLargeNameLength ? 2 : 1;
  // A long name stays on its line, ending where the rows of the listing end.
  Display::print(name.size() <= kLargeNameLength ? name.c_str()
                                                 : TextFit::fitEnd(name, width - 5 - 30).c_str());

  Display::setFont(font3x5);
  Display::fontSize = 2;
  printTime(width - 45, height - 33, duration);
  printTime(5, height - 33, elapsed);
  Display::fontSize = 1;
  Display::setFont(font5x7);

  // Progress; the filled part shows from 2 per cent on, where it is wide enough to be round.
  uint32_t percent = duration ? uint32_t(uint64_t(elapsed) * 100 / duration) : 0;
  if (percent > 100) percent = 100;
  const int16_t barWidth = width - 10;
  ProgressBar::draw(5, height - 50, barWidth, 10, 3,
                    int16_t(barWidth * percent > 399 ? barWidth * percent / 100 : 0));

  Display::setColor(Palette::kAccent);
  Display::fillRect(0, height - 18, width, 1);

  Display::setColor(Palette::kTextOnDark);
  Display::setCursor(width - 75, height - 12);
  Display::print(kSpeakerLeft);
  Display::print(kSpeakerRight);
  Display::setCursor(5, height - 12);
  Display::print("B: back");

  ProgressBar::draw(width - 60, height - 13, kVolumeBarWidth, 10, 2,
                    int16_t(kVolumeBarStep * (volume / kVolumeStep)));
}
