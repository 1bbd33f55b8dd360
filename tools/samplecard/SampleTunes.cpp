/*
 * Holds the tunes as note text, pairs of a name and a length in steps, which ToneSynth::parse()
 * turns into notes. Each function gives a synth its tempo, adds one or two voices and returns the
 * rendered mix. Voices all start together, so melody and bass must add up to the same number of
 * steps to end together. The levels of a tune sum to 105 at most, within the 127 that a sample can
 * swing from its midpoint.
 */
#include "SampleTunes.h"

#include <string>

#include "ToneSynth.h"

namespace samplecard {

Bytes SampleTunes::odeToJoy() {
  // Both voices run for 256 steps, 64 to each line of the melody.
  ToneSynth s(120);
  s.addVoice(
      ToneSynth::parse(
          "E4 4 E4 4 F4 4 G4 4 G4 4 F4 4 E4 4 D4 4 C4 4 C4 4 D4 4 E4 4 E4 6 D4 2 D4 8 "
          "E4 4 E4 4 F4 4 G4 4 G4 4 F4 4 E4 4 D4 4 C4 4 C4 4 D4 4 E4 4 D4 6 C4 2 C4 8 "
          "D4 4 D4 4 E4 4 C4 4 D4 4 E4 2 F4 2 E4 4 C4 4 D4 4 E4 2 F4 2 E4 4 D4 4 C4 4 D4 4 G3 8 "
          "E4 4 E4 4 F4 4 G4 4 G4 4 F4 4 E4 4 D4 4 C4 4 C4 4 D4 4 E4 4 D4 6 C4 2 C4 8"),
      Wave::Square, 60);
  s.addVoice(ToneSynth::parse("C3 16 G2 16 C3 16 G2 8 C3 8 C3 16 G2 16 C3 16 G2 8 C3 8 "
                              "G2 16 C3 16 G2 16 G2 16 C3 16 G2 16 C3 16 G2 8 C3 8"),
             Wave::Triangle, 45);
  return s.render();
}

Bytes SampleTunes::twinkle() {
  ToneSynth s(100);
  const char* melody =
      "C4 4 C4 4 G4 4 G4 4 A4 4 A4 4 G4 8 F4 4 F4 4 E4 4 E4 4 D4 4 D4 4 C4 8 "
      "G4 4 G4 4 F4 4 F4 4 E4 4 E4 4 D4 8 G4 4 G4 4 F4 4 F4 4 E4 4 E4 4 D4 8 "
      "C4 4 C4 4 G4 4 G4 4 A4 4 A4 4 G4 8 F4 4 F4 4 E4 4 E4 4 D4 4 D4 4 C4 8";
  s.addVoice(ToneSynth::parse(melody), Wave::Triangle, 70);
  // Three lines of 64 steps, matching the melody's 192.
  s.addVoice(ToneSynth::parse("C3 8 C3 8 F2 8 C3 8 F2 8 C3 8 G2 8 C3 8 "
                              "C3 8 F2 8 C3 8 G2 8 C3 8 F2 8 C3 8 G2 8 "
                              "C3 8 C3 8 F2 8 C3 8 F2 8 C3 8 G2 8 C3 8"),
             Wave::Pulse, 30);
  return s.render();
}

Bytes SampleTunes::arpeggios() {
  ToneSynth s(150);
  // The space at the end of each chord separates it from the next when they are joined.
  const char* chords[4] = {"C4 1 E4 1 G4 1 C5 1 ", "A3 1 C4 1 E4 1 A4 1 ", "F3 1 A3 1 C4 1 F4 1 ",
                           "G3 1 B3 1 D4 1 G4 1 "};
  std::string notes;
  // Four repeats of a 4-step chord last 16 steps, one bass note; two rounds of four chords make
  // 128.
  for (int round = 0; round < 2; ++round)
    for (const char* chord : chords)
      for (int i = 0; i < 4; ++i) notes += chord;
  s.addVoice(ToneSynth::parse(notes.c_str()), Wave::Pulse, 55);
  s.addVoice(ToneSynth::parse("C3 16 A2 16 F2 16 G2 16 C3 16 A2 16 F2 16 G2 16"), Wave::Triangle,
             50);
  return s.render();
}

Bytes SampleTunes::scale(size_t samples) {
  ToneSynth s(240);
  s.addVoice(ToneSynth::parse(
                 "C4 4 D4 4 E4 4 F4 4 G4 4 A4 4 B4 4 C5 4 B4 4 A4 4 G4 4 F4 4 E4 4 D4 4 C4 4 - 4 "
                 "C4 4 D4 4 E4 4 F4 4 G4 4 A4 4 B4 4 C5 4 B4 4 A4 4 G4 4 F4 4 E4 4 D4 4 C4 4 - 4 "
                 "C4 4 E4 4 G4 4 C5 4 G4 4 E4 4 C4 8"),
             Wave::Square, 70);
  Bytes b = s.render();
  // Cuts a longer tune, perhaps in the middle of a note, and fills a shorter one with 128, the
  // value of silence.
  b.resize(samples, 128);
  return b;
}

}  // namespace samplecard
