// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/tune.h"

#include <cctype>
#include <cmath>

namespace vemko {
namespace {

// ASCII only: a Turkish locale would keep 'I' as it is.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Octave 6 in Hz, C to B; NoteFrequency halves these values once for each octave below.
constexpr int kOctave6[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                              5920, 6272, 6645, 7040, 7459, 7902};
// Semitone of the letters a..g.
constexpr int kLetterNote[7] = {9, 11, 0, 2, 4, 5, 7};

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  void SkipBlanks() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool AtEnd() {
    SkipBlanks();
    return i_ >= s_.size();
  }
  // Has no end check of its own: callers first make sure of a character through AtEnd or Peek,
  // which also skip the blanks.
  char Next() { return s_[i_++]; }
  char Peek() {
    SkipBlanks();
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  // A decimal number, or -1 when none follows.
  long Number() {
    SkipBlanks();
    if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) return -1;
    long v = 0;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      // Stops growing at six digits, so v cannot overflow, while the remaining digits are still
      // consumed; such a value fails the range test of every command.
      if (v < 100000) v = v * 10 + (s_[i_] - '0');
      ++i_;
    }
    return v;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

int NoteFrequency(int octave, int note) {
  // Note 9 of octave 4: 7040 / 2^2 = 1760 Hz.
  return static_cast<int>(std::lround(kOctave6[note] / std::pow(2.0, 6 - octave)));
}

ToneEvent ToneForTicks(double frequency, double ticks) {
  return ToneEvent{frequency, ticks / 18.2, 0};
}

std::vector<ToneEvent> ParseTune(std::string_view tune, TuneSettings& st) {
  std::vector<ToneEvent> events;
  Reader r(tune);
  auto note_event = [&](int octave, int note, int length, int dots) {
    // Length 4 at tempo 120 lasts 240 / 480 = 0.5 s. Each dot adds half of the previous addition:
    // 0.75 s with one dot, 0.875 s with two.
    double seconds = 240.0 / (length * st.tempo);
    double extra = seconds;
    for (int d = 0; d < dots; ++d) seconds += (extra /= 2);
    double freq = (octave >= 0 && note >= 0) ? NoteFrequency(octave, note) : 0;
    if (freq == 0) {
      events.push_back({0, 0, seconds});
    } else {
      // At 7/8, a 0.5 s note sounds for 0.4375 s and is silent for 0.0625 s, so the articulation
      // never changes the beat.
      events.push_back({freq, seconds * st.articulation, seconds * (1 - st.articulation)});
    }
  };
  while (!r.AtEnd()) {
    char c = AsciiLower(r.Next());
    switch (c) {
      case 't': {
        long n = r.Number();
        // A missing number comes back as -1 and fails the range test, so the old tempo stays.
        if (n >= 32 && n <= 255) st.tempo = static_cast<int>(n);
        break;
      }
      case 'l': {
        long n = r.Number();
        if (n >= 1 && n <= 64) st.length = static_cast<int>(n);
        break;
      }
      case 'o': {
        long n = r.Number();
        if (n >= 0 && n <= 6) st.octave = static_cast<int>(n);
        break;
      }
      case '>':
        if (st.octave < 6) ++st.octave;
        break;
      case '<':
        if (st.octave > 0) --st.octave;
        break;
      case 'm': {
        char k = AsciiLower(r.Peek());
        if (k == 'n' || k == 'l' || k == 's' || k == 'f' || k == 'b') {
          // f and b are consumed without changing a setting; left in the tune they would be played
          // as notes.
          r.Next();
          if (k == 'n') st.articulation = 7.0 / 8.0;
          if (k == 'l') st.articulation = 1.0;
          if (k == 's') st.articulation = 3.0 / 4.0;
        }
        break;
      }
      case 'n': {
        long n = r.Number();
        if (n == 0) {
          note_event(-1, -1, st.length, 0);
        } else if (n >= 1 && n <= 84) {
          // Semitones count from 1 at the C of octave 0: 34 gives 33 / 12 = octave 2, remainder 9,
          // an A.
          note_event(static_cast<int>((n - 1) / 12), static_cast<int>((n - 1) % 12), st.length, 0);
        }
        break;
      }
      case 'p': {
        long n = r.Number();
        int dots = 0;
        while (r.Peek() == '.') r.Next(), ++dots;
        if (n >= 1 && n <= 64) note_event(-1, -1, static_cast<int>(n), dots);
        break;
      }
      case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': {
        int note = kLetterNote[c - 'a'];
        int octave = st.octave;
        char k = r.Peek();
        if (k == '#' || k == '+') {
          r.Next();
          ++note;
        } else if (k == '-') {
          r.Next();
          --note;
        }
        // c- becomes note 11 one octave down, and b+ note 0 one octave up. Only this note moves;
        // st.octave is kept.
        if (note < 0) note += 12, --octave;
        if (note > 11) note -= 12, ++octave;
        // At the ends of the range the note folds back: c- in octave 0 plays the B of octave 0.
        if (octave < 0 || octave > 6) octave = st.octave;
        long n = r.Number();
        int length = (n >= 1 && n <= 64) ? static_cast<int>(n) : st.length;
        int dots = 0;
        while (r.Peek() == '.') r.Next(), ++dots;
        note_event(octave, note, length, dots);
        break;
      }
      default:
        break;
    }
  }
  return events;
}

}  // namespace vemko
