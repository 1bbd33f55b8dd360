// The sample card's sounds: tunes synthesized as raw 8-bit samples at 11025 Hz.
#pragma once
#include "Bytes.h"

namespace samplecard {

class SampleTunes {
 public:
  static Bytes odeToJoy();   // melody and bass, about 17 seconds
  static Bytes twinkle();    // melody over a pulse bass, about 25 seconds
  static Bytes arpeggios();  // broken chords in a loop, about 8 seconds
  // A rising and falling scale cut to exactly `samples` bytes.
  static Bytes scale(size_t samples);
};

}  // namespace samplecard
