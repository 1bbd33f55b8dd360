// The sound player: plays a sound file from the card through the kit's music stream, looping,
// and shows the file name, playing or paused, the elapsed and total time, the progress and the
// volume. Every byte of the file is a sample (unsigned 8-bit mono, 11025 a second), a WAV
// file's header as well. The browser runs it as its sub-screen.
#pragma once
#include <cstdint>
#include <string>

class SoundPlayer {
 public:
  static constexpr uint32_t kSampleRate = 11025;

  // Opens the file and starts playing it; a file that cannot be played still gives the
  // player's screen (paused, 00:00).
  explicit SoundPlayer(const std::string& path);

  // Prepares and starts playback: true when the file could be opened, was not empty and the
  // kit plays it.
  bool open(const std::string& path);
  // One frame of input; false when the player is to be left (the stream paused, the
  // amplifier off).
  bool update();
  // Draws the player's screen when it has changed.
  void draw();

  uint8_t redraw;     // 1: the next draw() paints the screen
  std::string path;   // full path of the sound file
  uint32_t duration;  // whole seconds of the file
  uint32_t elapsed;   // elapsed seconds as last shown
  uint8_t volume;     // the kit's volume as last read
  uint8_t playing;    // 1: the stream plays; 0: paused or never started

 private:
  // Whether the kit holds this file's stream: without it A plays nothing (it does not resume
  // whatever stream the kit held before).
  bool playable;
};
