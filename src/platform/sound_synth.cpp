// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_synth.h"

#include <cmath>

namespace vemko {

size_t SampleCount(double seconds, int rate) {
  // Guards against NaN, negative and absurd lengths (one hour at most).
  if (!(seconds > 0)) return 0;
  if (seconds > 3600) seconds = 3600;
  return static_cast<size_t>(std::llround(seconds * rate));
}

ToneSynth::ToneSynth(const ToneEvent& tone, int rate)
    : sound_(SampleCount(tone.sound_seconds, rate)),
      silent_(SampleCount(tone.silent_seconds, rate)) {
  // A frequency the samples cannot carry sounds as silence.
  if (tone.frequency > 0 && tone.frequency < rate / 2.0) {
    cycles_per_sample_ = tone.frequency / rate;
  }
}

size_t ToneSynth::Fill(int16_t* out, size_t max) {
  size_t n = 0;
  for (; n < max && done_ < total(); ++n, ++done_) {
    int16_t v = 0;
    if (done_ < sound_ && cycles_per_sample_ > 0) {
      double phase = done_ * cycles_per_sample_;
      v = (phase - std::floor(phase) < 0.5) ? kSoundAmplitude : -kSoundAmplitude;
    }
    out[n] = v;
  }
  return n;
}

}  // namespace vemko
