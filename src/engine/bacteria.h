// SPDX-License-Identifier: GPL-3.0-or-later
// A bacterium as the identification engine sees it, and how a test's value
// is read from a profile.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vemko {

// One bacterium of the input: its record number, its name and its profile
// (the viewed bytes must outlive the analysis).
struct BacteriumEntry {
  int record;
  std::string_view name;
  std::string_view profile;
};

// Profiles list the tests from the last to the first: test t (1..61) lies
// at index 61 - t. Tests above kEngineTests are never read.
inline constexpr int kEngineTests = 61;

// Where a profile of a catalogue of test_count tests keeps test t (the
// grid, the files and the engine alike): index test_count - t.
constexpr size_t TestIndex(int test, int test_count) { return static_cast<size_t>(test_count - test); }
constexpr size_t ProfileIndex(int test) { return TestIndex(test, kEngineTests); }
// The test whose place is index `at` (the other way of TestIndex).
constexpr int TestAtIndex(size_t at, int test_count) { return test_count - static_cast<int>(at); }

// The byte of test t, or a blank where the profile is too short or t is out of range.
inline unsigned char TestCode(std::string_view profile, int test) {
  if (test < 1 || test > kEngineTests) return ' ';
  size_t i = ProfileIndex(test);
  return i < profile.size() ? static_cast<unsigned char>(profile[i]) : ' ';
}

// A profile as the test grid keeps it for a catalogue of test_count tests
// (test t at index test_count - t), laid out as the engine reads it; the
// same bytes for a catalogue of 61 tests.
std::string EngineProfile(std::string_view profile, int test_count);

// The fraction of positive strains p for a code of 100 to 200, held within
// 0.01 to 0.99; no value for any other code.
inline std::optional<double> PositiveFraction(unsigned char code) {
  if (code < 100 || code > 200) return std::nullopt;
  double p = (code - 100) / 100.0;
  return p < 0.01 ? 0.01 : p > 0.99 ? 0.99 : p;
}

// The grid's codes of a result: positive (+), negative (-), variable (*).
inline constexpr unsigned char kPositiveCode = 200;
inline constexpr unsigned char kNegativeCode = 100;
inline constexpr unsigned char kVariableCode = 150;

// A sample's answer to a test: only + and - take part.
enum class Answer { kNone, kPositive, kNegative };

inline Answer SampleAnswer(unsigned char code) {
  return code == kPositiveCode ? Answer::kPositive : code == kNegativeCode ? Answer::kNegative : Answer::kNone;
}

}  // namespace vemko
