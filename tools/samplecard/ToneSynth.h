// Tunes as raw sound: unsigned 8-bit mono samples at 11025 per second, silence at 128.
// A tune is one or more voices of notes; the voices are mixed.
#pragma once
#include <vector>

#include "Bytes.h"

namespace samplecard {

enum class Wave { Square, Pulse, Triangle };

struct Note {
  int midi;   // 69 = A4 (440 Hz); 0 = rest
  int steps;  // length in sixteenth notes
};

class ToneSynth {
 public:
  static constexpr int kSampleRate = 11025;

  explicit ToneSynth(int beatsPerMinute) : bpm_(beatsPerMinute) {}

  // level: peak deviation from 128, all voices together should stay below 127.
  void addVoice(std::vector<Note> notes, Wave wave, int level);
  // The mixed voices, as long as the longest one.
  Bytes render() const;

  int samplesPerStep() const { return kSampleRate * 60 / (bpm_ * 4); }
  static double frequency(int midi);
  // A RIFF WAVE file around raw samples (8-bit mono, 11025 Hz).
  static Bytes wavFile(const Bytes& samples);
  // Notes in a compact text form: "E4 4 D4 2 - 2" (name octave, length; "-" a rest).
  static std::vector<Note> parse(const char* text);

 private:
  struct Voice {
    std::vector<Note> notes;
    Wave wave;
    int level;
  };
  int bpm_;
  std::vector<Voice> voices_;
};

}  // namespace samplecard
