// SPDX-License-Identifier: GPL-3.0-or-later
// Tunes in the music-macro notation of the PC speaker, turned into tone
// events. The settings persist from one tune to the next.
#pragma once

#include <string_view>
#include <vector>

#include "console/devices.h"

namespace vemko {

struct TuneSettings {
  int tempo = 120;   // quarter notes per minute, 32-255
  int length = 4;    // 1/n of a whole note, 1-64
  int octave = 4;    // 0-6
  double articulation = 7.0 / 8.0;  // share of a note that sounds
  bool operator==(const TuneSettings&) const = default;
};

// Frequency in Hz of note 0-11 (C to B) of an octave 0-6.
int NoteFrequency(int octave, int note);

// Parses the tune, updating the settings, and returns its tone events.
// Unknown characters and values out of range are skipped.
std::vector<ToneEvent> ParseTune(std::string_view tune, TuneSettings& settings);

// A tone of the given clock ticks (18.2 per second).
ToneEvent ToneForTicks(double frequency, double ticks);

}  // namespace vemko
