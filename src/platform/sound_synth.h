// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker's sound as samples: a square wave at the tone's frequency for
// the sounding time, then silence for the rest. 16-bit mono.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/devices.h"

namespace vemko {

inline constexpr int kSoundRate = 44100;       // samples per second
inline constexpr int16_t kSoundAmplitude = 6000;  // about a fifth of full scale

// Number of samples that `seconds` lasts at `rate` (0 for nonsense values).
size_t SampleCount(double seconds, int rate = kSoundRate);

// Hands out the samples of one tone a block at a time.
class ToneSynth {
 public:
  explicit ToneSynth(const ToneEvent& tone, int rate = kSoundRate);
  // Writes up to `max` samples to `out`; returns how many (0 at the end).
  size_t Fill(int16_t* out, size_t max);
  size_t total() const { return sound_ + silent_; }

 private:
  double cycles_per_sample_ = 0;  // 0: no audible tone
  size_t sound_ = 0, silent_ = 0, done_ = 0;
};

}  // namespace vemko
