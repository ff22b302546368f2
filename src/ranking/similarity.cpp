// The similarity measure. A character above the blank has the value
// code - 100; a blank, a lower code or a position past the end of the
// profile has none. Since both values are offset by 100, |a - b| is the
// difference of the codes, so the fast form works on the bytes directly:
// sum = 100 * pairs - (sum of |a - b| over the pairs).
#include <cstring>

#include "ranking/rank.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vemko {
namespace {

inline bool HasValue(uint8_t code) { return code > 32; }

int FloorDiv(int a, int b) {
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int Finish(int sum, int pairs) {
  if (pairs == 0) pairs = 1;
  int similarity = FloorDiv(sum, pairs);
  return similarity == 100 ? 99 : similarity;
}

}  // namespace

int SimilarityPlain(std::string_view sample, std::string_view profile) {
  int sum = 0, pairs = 0;
  for (size_t j = sample.size(); j-- > 0;) {
    uint8_t a = static_cast<uint8_t>(sample[j]);
    uint8_t b = j < profile.size() ? static_cast<uint8_t>(profile[j]) : ' ';
    if (HasValue(a) && HasValue(b)) {
      ++pairs;
      int diff = (a - 100) - (b - 100);
      sum += 100 - (diff < 0 ? -diff : diff);
    }
  }
  return Finish(sum, pairs);
}

SimilarityKey::SimilarityKey(std::string_view sample) : sample_(sample) {
  for (size_t j = 0; j < sample.size() && j < kWidth; ++j) {
    uint8_t a = static_cast<uint8_t>(sample[j]);
    if (HasValue(a)) {
      codes_[j] = a;
      mask_[j] = 0xFF;
    }
  }
}

int SimilarityKey::operator()(std::string_view profile) const {
  if (sample_.size() > kWidth) return SimilarityPlain(sample_, profile);
  alignas(16) uint8_t row[kWidth];
  const uint8_t* p;
  if (profile.size() >= kWidth) {
    p = reinterpret_cast<const uint8_t*>(profile.data());
  } else {
    std::memset(row, 0, sizeof row);
    if (profile.size() == 61) {
      std::memcpy(row, profile.data(), 61);
    } else {
      std::memcpy(row, profile.data(), profile.size());
    }
    p = row;
  }
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(32);
  const __m128i zero = _mm_setzero_si128();
  __m128i diff_sum = zero;
  int pairs = 0;
  for (size_t k = 0; k < kWidth; k += 16) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(codes_ + k));
    __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(mask_ + k));
    // b > 32 exactly when b - 32 (saturated) is not zero.
    __m128i no_value = _mm_cmpeq_epi8(_mm_subs_epu8(b, blank), zero);
    m = _mm_andnot_si128(no_value, m);
    __m128i diff = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    diff_sum = _mm_add_epi64(diff_sum, _mm_sad_epu8(_mm_and_si128(diff, m), zero));
    pairs += __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(m)));
  }
  int diffs = _mm_cvtsi128_si32(diff_sum) + _mm_cvtsi128_si32(_mm_srli_si128(diff_sum, 8));
#else
  int diffs = 0, pairs = 0;
  for (size_t k = 0; k < kWidth; ++k) {
    uint8_t a = codes_[k], b = p[k];
    bool both = mask_[k] && b > 32;
    diffs += both ? (a > b ? a - b : b - a) : 0;
    pairs += both;
  }
#endif
  return Finish(100 * pairs - diffs, pairs);
}

int Similarity(std::string_view sample, std::string_view profile) {
  return SimilarityKey(sample)(profile);
}

}  // namespace vemko
