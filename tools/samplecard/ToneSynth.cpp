/*
 * Turns note text into 8-bit samples and can wrap them as a WAV file. parse() makes the notes,
 * addVoice() stores them with a wave and a level, and render() sums the stored voices around the
 * midpoint 128.
 */
#include "ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

namespace samplecard {

// Equal temperament from A4, note 69, at 440 Hz: twelve notes up doubles it, and note 60 gives
// about 261.6 Hz.
double ToneSynth::frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void ToneSynth::addVoice(std::vector<Note> notes, Wave wave, int level) {
  voices_.push_back(Voice{std::move(notes), wave, level});
}

Bytes ToneSynth::render() const {
  const int step = samplesPerStep();
  size_t length = 0;
  // The longest voice sets the length; shorter ones leave silence at their end.
  for (const Voice& v : voices_) {
    size_t n = 0;
    for (const Note& note : v.notes) n += size_t(note.steps) * step;
    length = std::max(length, n);
  }
  std::vector<int> mix(length, 0);
  const int fade = kSampleRate / 200;  // 5 ms in and out, so notes do not click
  for (const Voice& v : voices_) {
    size_t at = 0;
    for (const Note& note : v.notes) {
      const int n = note.steps * step;
      // Note 0 is a rest: nothing is mixed in, but the position still moves on.
      if (note.midi > 0) {
        const double period = kSampleRate / frequency(note.midi);
        for (int i = 0; i < n; ++i) {
          // The period stays fractional, about 25.06 samples for A4, so the pitch is not rounded
          // to whole samples.
          double phase = std::fmod(i / period, 1.0);
          double s;
          switch (v.wave) {
            case Wave::Square:
              s = phase < 0.5 ? 1.0 : -1.0;
              break;
            case Wave::Pulse:
              s = phase < 0.25 ? 1.0 : -1.0;
              break;
            default:
              // A triangle that rises from -1 to 1 over the first half and falls back over the
              // second.
              s = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
              break;
          }
          // The note dies away a little over its length, and fades at both ends.
          double env = 1.0 - 0.4 * i / n;
          // The fade lasts 55 samples and reaches zero on a note's first and last sample.
          env *= std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
          mix[at + i] += int(std::lround(s * env * v.level));
        }
      }
      at += n;
    }
  }
  Bytes out(length);
  // Loud sums are clipped to 127 either side of 128, so 0 never occurs.
  for (size_t i = 0; i < length; ++i) out[i] = uint8_t(std::clamp(128 + mix[i], 1, 255));
  return out;
}

Bytes ToneSynth::wavFile(const Bytes& samples) {
  Bytes b;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  tag("RIFF");
  // The 36 covers "WAVE" (4), the fmt chunk (24) and the data chunk's header (8).
  put32(b, uint32_t(36 + samples.size()));
  tag("WAVE");
  tag("fmt ");
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, kSampleRate);
  put32(b, kSampleRate);  // bytes per second
  put16(b, 1);            // block align
  put16(b, 8);            // bits per sample
  tag("data");
  put32(b, uint32_t(samples.size()));
  b.insert(b.end(), samples.begin(), samples.end());
  if (samples.size() % 2) b.push_back(0x80);  // chunks are padded to even length
  return b;
}

std::vector<Note> ToneSynth::parse(const char* text) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  std::vector<Note> notes;
  std::istringstream in(text);
  std::string name;
  int steps;
  // Reading stops at the first pair that does not parse, the end of the text included.
  while (in >> name >> steps) {
    if (name == "-") {
      notes.push_back({0, steps});
      continue;
    }
    if (name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note " + name);
    int semitone = kSemitone[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') ++semitone, ++i;
    if (i < name.size() && name[i] == 'b') --semitone, ++i;
    int octave = std::atoi(name.c_str() + i);
    // Octaves start at C, so C4 is 12 * 5 + 0 = 60 and Bb3 is 12 * 4 + 10 = 58.
    notes.push_back({12 * (octave + 1) + semitone, steps});
  }
  return notes;
}

}  // namespace samplecard
