// SPDX-License-Identifier: GPL-3.0-or-later
// Tunes in the speaker's music-macro notation: the settings that persist,
// the notes' frequencies and lengths, dots and pauses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/tune.h"

namespace vemko {
namespace {

// A note of length 1/n at tempo t: 7/8 of 240/(n t) seconds sounds.
ToneEvent Note(double frequency, int n, int tempo, double scale = 1) {
  // For n = 4 at tempo 120 this is 240 / 480 = 0.5 seconds, split into 0.4375 sounding and 0.0625
  // silent. A dotted note passes scale 1.5, which stretches both parts alike to 0.75 seconds in
  // total.
  double seconds = 240.0 / (n * tempo) * scale;
  return {frequency, seconds * 7 / 8, seconds / 8};
}

void ExpectEvents(const std::vector<ToneEvent>& got, const std::vector<ToneEvent>& want) {
  // A wrong count ends this helper before the loop can index past the shorter list, but the
  // calling test goes on. Frequencies must match exactly; times get a tolerance because they come
  // from floating-point division.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].frequency, want[i].frequency) << i;
    EXPECT_NEAR(got[i].sound_seconds, want[i].sound_seconds, 1e-9) << i;
    EXPECT_NEAR(got[i].silent_seconds, want[i].silent_seconds, 1e-9) << i;
  }
}

TEST(Tune, OctaveSixAndTheHalvingBelowIt) {
  const int octave6[12] = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
  for (int n = 0; n < 12; ++n) EXPECT_EQ(NoteFrequency(6, n), octave6[n]) << n;
  // Each octave down halves the table above and rounds to a whole number: octave 4, note 11 is
  // 7902 / 4 = 1975.5, given as 1976, and octave 1, note 0 is 4186 / 32 = 130.8, given as 131.
  struct Case {
    int octave, note, hz;
  } cases[] = {{2, 9, 440}, {0, 9, 110}, {1, 9, 220}, {4, 9, 1760}, {4, 11, 1976},
               {1, 0, 131}, {0, 0, 65},  {5, 1, 2218}, {3, 4, 659}};
  for (const auto& c : cases) EXPECT_EQ(NoteFrequency(c.octave, c.note), c.hz) << c.octave;
}

TEST(Tune, StartSettingsAndTheTunesOfTheSystem) {
  struct Case {
    const char* tune;
    std::vector<ToneEvent> events;
    TuneSettings after;
  } cases[] = {
      {"abc", {Note(1760, 4, 120), Note(1976, 4, 120), Note(1047, 4, 120)}, {120, 4, 4}},
      {"t180 l20 ab", {Note(1760, 20, 180), Note(1976, 20, 180)}, {180, 20, 4}},
      {"T180 L20 CDCD",
       {Note(1047, 20, 180), Note(1175, 20, 180), Note(1047, 20, 180), Note(1175, 20, 180)},
       {180, 20, 4}},
      {"o0 l28 t180 a o4", {Note(110, 28, 180)}, {180, 28, 4}},
      {"o1 t120 l28 aba", {Note(220, 28, 120), Note(247, 28, 120), Note(220, 28, 120)}, {120, 28, 1}},
      {"l29ca", {Note(1047, 29, 120), Note(1760, 29, 120)}, {120, 29, 4}},
      {"a8 a", {Note(1760, 8, 120), Note(1760, 4, 120)}, {120, 4, 4}},  // a length for one note
      {"a.", {Note(1760, 4, 120, 1.5)}, {120, 4, 4}},
      {"a#b-", {Note(1865, 4, 120), Note(1865, 4, 120)}, {120, 4, 4}},
      {"p4 a", {{0, 0, 0.5}, Note(1760, 4, 120)}, {120, 4, 4}},
      {"p8.", {{0, 0, 0.375}}, {120, 4, 4}},
      {"o4", {}, {120, 4, 4}},
      {"o1", {}, {120, 4, 1}},
      {"t300 l65 o7 x", {}, {120, 4, 4}},  // out of range: ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tune);
    // Every case starts from default settings, so `after` shows what the tune itself left behind.
    TuneSettings st;
    ExpectEvents(ParseTune(c.tune, st), c.events);
    EXPECT_EQ(st, c.after);
  }
}

TEST(Tune, SettingsPersistFromTuneToTune) {
  TuneSettings st;
  EXPECT_TRUE(ParseTune("t180", st).empty());
  EXPECT_TRUE(ParseTune("o1", st).empty());
  // Tempo 180 and octave 1 come from the two calls before, hence 131 and 220 Hz where the default
  // octave would give 1047 and 1760.
  ExpectEvents(ParseTune("l29ca", st), {Note(131, 29, 180), Note(220, 29, 180)});
  ExpectEvents(ParseTune("o0 l28 t180 a o4", st), {Note(110, 28, 180)});
  // The closing o4 of the tune before had no note to act on there; it shows here, together with
  // that tune's length 28 and tempo 180.
  ExpectEvents(ParseTune("b", st), {Note(1976, 28, 180)});
}

TEST(Tune, TicksAre18Point2PerSecond) {
  // One tick lasts 1 / 18.2, about 0.055 seconds, and has no silent part, unlike a note of a tune.
  EXPECT_EQ(ToneForTicks(800, 1), (ToneEvent{800, 1 / 18.2, 0}));
  EXPECT_NEAR(ToneForTicks(400, 18.2).sound_seconds, 1.0, 1e-12);
}

}  // namespace
}  // namespace vemko
