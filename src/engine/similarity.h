// SPDX-License-Identifier: GPL-3.0-or-later
// The similarity of a sample to the profiles of the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vemko {

// The similarity of a sample to one profile (0..99 for well-formed
// profiles): the mean of 100 - |a - b| over the positions where both have
// a value, rounded down, 100 capped to 99; 0 without any such position.
int Similarity(std::string_view sample, std::string_view profile);

// The same, one character at a time; the reference for the fast form.
int SimilarityPlain(std::string_view sample, std::string_view profile);

// A similarity and the tests it rests on: the places where both the sample
// and the profile have a value.
struct Match {
  int similarity;
  int tests;
};
Match MatchPlain(std::string_view sample, std::string_view profile);

// A sample prepared once for comparing it with many profiles: a blank mask
// and the byte differences summed in SIMD lanes (AVX-512BW or AVX2 where the
// processor has it, else SSE2), or eight bytes to a 64-bit word elsewhere.
class SimilarityKey {
 public:
  explicit SimilarityKey(std::string_view sample);
  Match Compare(std::string_view profile) const;
  int operator()(std::string_view profile) const { return Compare(profile).similarity; }
  // The word-parallel form (what Compare is without SSE2).
  Match WordParallelMatch(std::string_view profile) const;
  int WordParallel(std::string_view profile) const { return WordParallelMatch(profile).similarity; }
  // The sixteen-lane form (the word-parallel one without SSE2).
  Match Lanes16Match(std::string_view profile) const;
  int Lanes16(std::string_view profile) const { return Lanes16Match(profile).similarity; }
  // The thirty-two-lane form (AVX2; the sixteen-lane one without it) and
  // the sixty-four-lane one (AVX-512BW, one window with masked loads; the
  // thirty-two-lane one without it). Compare takes the widest at hand.
  Match Lanes32Match(std::string_view profile) const;
  Match Lanes64Match(std::string_view profile) const;

 private:
  static constexpr size_t kWidth = 64;
  static const uint8_t* Row(std::string_view profile, uint8_t* row);
  alignas(32) uint8_t codes_[kWidth] = {};  // the sample's codes, 0 with no value
  alignas(32) uint8_t mask_[kWidth] = {};   // FFh where the sample has a value
  // The mask of the last, overlapping window of 16 and of 32 bytes that
  // ends with the sample, without the lanes the whole windows before hold.
  alignas(32) uint8_t tail16_[16] = {};
  alignas(32) uint8_t tail32_[32] = {};
  size_t length_ = 0;                       // of the sample, at most kWidth
  bool wide_lanes_ = false;                 // AVX2 at hand
  bool widest_lanes_ = false;               // AVX-512BW at hand
  uint64_t value_bits_ = 0;                 // bit j: the sample has a value at j
  std::string_view sample_;                 // kept for samples wider than kWidth
};

// The similarities of the sample to every profile, into out[0..n-1].
// Allocates nothing.
void SimilarityPass(std::string_view sample, std::span<const std::string> profiles, int* out);
// The same, and the tests each similarity rests on into tests[0..n-1]
// (capped at 65535).
void SimilarityPass(std::string_view sample, std::span<const std::string> profiles, int* out,
                    uint16_t* tests);
void SimilarityPass(std::string_view sample, std::span<const std::string_view> profiles, int* out,
                    uint16_t* tests);

}  // namespace vemko
