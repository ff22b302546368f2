// SPDX-License-Identifier: GPL-3.0-or-later
// The similarity measure. A character above the blank has the value
// code - 100; a blank, a lower code or a position past the end of the
// profile has none. Since both values are offset by 100, |a - b| is the
// difference of the codes, so the fast form works on the bytes directly:
// sum = 100 * pairs - (sum of |a - b| over the pairs).
#include <algorithm>
#include <cstring>

#include "engine/similarity.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 chosen at run time, where the compiler can build it for any x86-64.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VEMKO_WIDE_LANES 1
#include <immintrin.h>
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

// ceil(2^32 / p) for p = 1..64.
struct Reciprocals {
  uint64_t of[65] = {};
  constexpr Reciprocals() {
    for (uint64_t p = 1; p <= 64; ++p) of[p] = ((uint64_t{1} << 32) + p - 1) / p;
  }
};
constexpr Reciprocals kReciprocal;

// Finish for at most 64 pairs, each term 100 - |a - b| >= -122, without a
// division: floor(s / p) = floor((s + 256 p) / p) - 256, and the shifted
// dividend is below 2^15, where the rounded-up reciprocal is exact.
Match FinishFast(int sum, int pairs) {
  if (pairs == 0) return {0, 0};  // no pairs, no terms
  uint64_t n = static_cast<uint64_t>(sum + 256 * pairs);
  int similarity = static_cast<int>((n * kReciprocal.of[pairs]) >> 32) - 256;
  return {similarity == 100 ? 99 : similarity, pairs};
}

// Eight bytes at a time in a 64-bit word: per byte |a - b| where the mask
// byte is FFh, summed across the word.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;
constexpr uint64_t kOnes = 0x0101010101010101ULL;

// FFh in each byte of x that is above 32, else 00h.
uint64_t AboveBlank(uint64_t x) {
  // A byte is above 32 when it is 80h or more, or when its low seven bits
  // plus 5Fh carry into the high bit (33 + 5Fh = 80h).
  uint64_t high = (x | ((x & kLow7) + 0x5F5F5F5F5F5F5F5FULL)) & kHigh;
  return (high >> 7) * 0xFF;
}

// Per byte max(a - b, 0) without borrows between bytes.
uint64_t SubSaturated(uint64_t a, uint64_t b) {
  // Work on two halves of nine-bit fields: even and odd bytes apart.
  constexpr uint64_t kEven = 0x00FF00FF00FF00FFULL;
  uint64_t out = 0;
  for (int shift = 0; shift < 16; shift += 8) {
    uint64_t x = (a >> shift) & kEven, y = (b >> shift) & kEven;
    uint64_t d = (x | 0x0100010001000100ULL) - y;  // bit 8 set: no borrow
    uint64_t keep = ((d >> 8) & 0x0001000100010001ULL) * 0xFF;
    out |= ((d & keep) & kEven) << shift;
  }
  return out;
}

// The sum of the eight bytes of x.
int ByteSum(uint64_t x) {
  x = (x & 0x00FF00FF00FF00FFULL) + ((x >> 8) & 0x00FF00FF00FF00FFULL);
  return static_cast<int>((x * 0x0001000100010001ULL) >> 48);
}

// The mask of the last window of `width` bytes, the one that ends with the
// sample, without the lanes that the whole windows before it hold.
void TailMask(const uint8_t* mask, size_t length, size_t width, uint8_t* tail) {
  if (length < width) return;
  size_t whole = length / width * width;
  for (size_t i = 0; i < width; ++i) {
    size_t j = length - width + i;
    tail[i] = j >= whole ? mask[j] : 0;
  }
}

}  // namespace

Match MatchPlain(std::string_view sample, std::string_view profile) {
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
  return {Finish(sum, pairs), pairs};
}

int SimilarityPlain(std::string_view sample, std::string_view profile) {
  return MatchPlain(sample, profile).similarity;
}

SimilarityKey::SimilarityKey(std::string_view sample) : sample_(sample) {
  length_ = std::min(sample.size(), kWidth);
  for (size_t j = 0; j < length_; ++j) {
    uint8_t a = static_cast<uint8_t>(sample[j]);
    if (HasValue(a)) {
      codes_[j] = a;
      mask_[j] = 0xFF;
    }
  }
  TailMask(mask_, length_, sizeof tail16_, tail16_);
  TailMask(mask_, length_, sizeof tail32_, tail32_);
  for (size_t j = 0; j < length_; ++j) value_bits_ |= uint64_t{mask_[j] != 0} << j;
#if defined(VEMKO_WIDE_LANES)
  wide_lanes_ = __builtin_cpu_supports("avx2");
  widest_lanes_ = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
}

// The profile's bytes in kWidth bytes, zero (no value) past its end.
const uint8_t* SimilarityKey::Row(std::string_view profile, uint8_t* row) {
  if (profile.size() >= kWidth) return reinterpret_cast<const uint8_t*>(profile.data());
  if (!profile.empty()) std::memcpy(row, profile.data(), profile.size());
  std::memset(row + profile.size(), 0, kWidth - profile.size());
  return row;
}

#if defined(__SSE2__)
namespace {

// kWindow + 16 - e, loaded, keeps the lanes from e on.
alignas(16) constexpr uint8_t kWindow[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Sums over sixteen positions at a time: the differences of the codes where
// both have a value, and the count of such positions.
struct Lanes {
  __m128i diff_sum = _mm_setzero_si128();
  __m128i pairs = _mm_setzero_si128();  // per byte, the pairs counted there (at most 4)

  void Add(__m128i a, __m128i b, __m128i m) {
    // b > 32 exactly when b - 32 (saturated) is not zero.
    __m128i no_value = _mm_cmpeq_epi8(_mm_subs_epu8(b, _mm_set1_epi8(32)), _mm_setzero_si128());
    m = _mm_andnot_si128(no_value, m);
    // b where both have a value, a elsewhere: |a - b| is then 0 off the pairs.
    __m128i paired = _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), m));
    diff_sum = _mm_add_epi64(diff_sum, _mm_sad_epu8(a, paired));
    pairs = _mm_sub_epi8(pairs, m);  // FFh is minus one
  }
  Match Result() const {
    // The pairs in the high half of each 64-bit sum, the differences low.
    __m128i both = _mm_add_epi64(diff_sum, _mm_slli_epi64(_mm_sad_epu8(pairs, _mm_setzero_si128()), 32));
    both = _mm_add_epi64(both, _mm_unpackhi_epi64(both, both));
    int diffs = _mm_cvtsi128_si32(both);
    int n = _mm_cvtsi128_si32(_mm_srli_si128(both, 4));
    return FinishFast(100 * n - diffs, n);
  }
};

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace
#endif

#if defined(VEMKO_WIDE_LANES)
namespace {

#define VEMKO_AVX2 __attribute__((target("avx2")))

VEMKO_AVX2 inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// As Lanes::Add, thirty-two positions at a time.
VEMKO_AVX2 inline void AddWide(__m256i a, __m256i b, __m256i m, __m256i* diff_sum, __m256i* pairs) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i no_value = _mm256_cmpeq_epi8(_mm256_subs_epu8(b, _mm256_set1_epi8(32)), zero);
  m = _mm256_andnot_si256(no_value, m);
  __m256i paired = _mm256_xor_si256(a, _mm256_and_si256(_mm256_xor_si256(a, b), m));
  *diff_sum = _mm256_add_epi64(*diff_sum, _mm256_sad_epu8(a, paired));
  *pairs = _mm256_sub_epi8(*pairs, m);
}

// For a profile at least as long as the sample (of 32 to 64 characters):
// the whole windows, then the last one that ends with the sample, through
// its own mask.
VEMKO_AVX2 Match WideLanes(const uint8_t* codes, const uint8_t* mask, const uint8_t* tail, size_t length,
                         const uint8_t* p) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i diff_sum = zero, pairs = zero;
  AddWide(Load32(codes), Load32(p), Load32(mask), &diff_sum, &pairs);
  if (length == 64) {
    AddWide(Load32(codes + 32), Load32(p + 32), Load32(mask + 32), &diff_sum, &pairs);
  } else if (length > 32) {
    size_t at = length - 32;
    AddWide(Load32(codes + at), Load32(p + at), Load32(tail), &diff_sum, &pairs);
  }
  __m256i both = _mm256_add_epi64(diff_sum, _mm256_slli_epi64(_mm256_sad_epu8(pairs, zero), 32));
  __m128i half = _mm_add_epi64(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
  half = _mm_add_epi64(half, _mm_unpackhi_epi64(half, half));
  int diffs = _mm_cvtsi128_si32(half);
  int n = _mm_cvtsi128_si32(_mm_srli_si128(half, 4));
  return FinishFast(100 * n - diffs, n);
}

#define VEMKO_AVX512 __attribute__((target("avx512f,avx512bw")))

// As WideLanes, the sample's sixty-four positions in one window: the
// profile's bytes past its end load as zero (no value).
VEMKO_AVX512 Match WidestLanes(const uint8_t* codes, uint64_t value_bits, const uint8_t* p, size_t size) {
  const __mmask64 present = size >= 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
  const __m512i a = _mm512_loadu_si512(codes);
  const __m512i b = _mm512_maskz_loadu_epi8(present, p);
  const __mmask64 both = value_bits & _mm512_cmpgt_epu8_mask(b, _mm512_set1_epi8(32));
  const __m512i paired = _mm512_mask_blend_epi8(both, a, b);
  const int diffs = static_cast<int>(_mm512_reduce_add_epi64(_mm512_sad_epu8(a, paired)));
  const int n = __builtin_popcountll(both);
  return FinishFast(100 * n - diffs, n);
}

}  // namespace
#endif

Match SimilarityKey::Compare(std::string_view profile) const { return Lanes64Match(profile); }

Match SimilarityKey::Lanes64Match(std::string_view profile) const {
#if defined(VEMKO_WIDE_LANES)
  if (widest_lanes_ && sample_.size() <= kWidth)
    return WidestLanes(codes_, value_bits_, reinterpret_cast<const uint8_t*>(profile.data()), profile.size());
#endif
  return Lanes32Match(profile);
}

Match SimilarityKey::Lanes32Match(std::string_view profile) const {
#if defined(VEMKO_WIDE_LANES)
  if (wide_lanes_ && length_ >= 32 && profile.size() >= length_ && sample_.size() <= kWidth)
    return WideLanes(codes_, mask_, tail32_, length_, reinterpret_cast<const uint8_t*>(profile.data()));
#endif
  return Lanes16Match(profile);
}

Match SimilarityKey::Lanes16Match(std::string_view profile) const {
  if (sample_.size() > kWidth) return MatchPlain(sample_, profile);
#if defined(__SSE2__)
  Lanes lanes;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(profile.data());
  size_t size = profile.size();
  if (size >= length_ && length_ >= 16) {
    // Only the sample's positions count: whole windows, then the last one
    // that ends with the sample.
    size_t k = 0;
    for (; k + 16 <= length_; k += 16) lanes.Add(Load(codes_ + k), Load(p + k), Load(mask_ + k));
    if (k < length_) {
      size_t at = length_ - 16;
      lanes.Add(Load(codes_ + at), Load(p + at), Load(tail16_));
    }
    return lanes.Result();
  }
  alignas(16) uint8_t row[kWidth];
  if (size < 16) {
    p = Row(profile, row);
    size = kWidth;
  }
  size_t k = 0;
  for (; k + 16 <= size && k < kWidth; k += 16)
    lanes.Add(Load(codes_ + k), Load(p + k), Load(mask_ + k));
  if (k < kWidth && k < size) {
    // The last part of the profile: the sixteen bytes that end with it,
    // without the lanes that the loop above has counted.
    size_t at = size - 16;
    __m128i keep = Load(kWindow + 16 - (k - at));
    lanes.Add(Load(codes_ + at), Load(p + at), _mm_and_si128(Load(mask_ + at), keep));
  }
  return lanes.Result();
#else
  return WordParallelMatch(profile);
#endif
}

Match SimilarityKey::WordParallelMatch(std::string_view profile) const {
  if (sample_.size() > kWidth) return MatchPlain(sample_, profile);
  alignas(16) uint8_t row[kWidth];
  const uint8_t* p = Row(profile, row);
  int diffs = 0, pairs = 0;
  for (size_t k = 0; k < kWidth; k += 8) {
    uint64_t a, b, m;
    std::memcpy(&a, codes_ + k, 8);
    std::memcpy(&b, p + k, 8);
    std::memcpy(&m, mask_ + k, 8);
    m &= AboveBlank(b);
    uint64_t diff = (SubSaturated(a, b) | SubSaturated(b, a)) & m;
    diffs += ByteSum(diff);
    pairs += __builtin_popcountll(m & kOnes);
  }
  return FinishFast(100 * pairs - diffs, pairs);
}

int Similarity(std::string_view sample, std::string_view profile) {
  return SimilarityKey(sample)(profile);
}

namespace {

// The profiles' bytes lie apart on the heap: asks for them a few ahead.
template <typename Profile, typename Put>
void EveryProfile(std::string_view sample, std::span<const Profile> profiles, Put put) {
  const SimilarityKey key(sample);
  constexpr size_t kAhead = 16;
  const size_t held = profiles.size();
  size_t i = 0;
  for (; i + kAhead < held; ++i) {
    __builtin_prefetch(profiles[i + kAhead].data());
    put(i, key.Compare(std::string_view(profiles[i])));
  }
  for (; i < held; ++i) put(i, key.Compare(std::string_view(profiles[i])));
}

}  // namespace

void SimilarityPass(std::string_view sample, std::span<const std::string> profiles, int* out) {
  EveryProfile(sample, profiles, [out](size_t i, Match m) { out[i] = m.similarity; });
}

void SimilarityPass(std::string_view sample, std::span<const std::string> profiles, int* out,
                    uint16_t* tests) {
  EveryProfile(sample, profiles, [out, tests](size_t i, Match m) {
    out[i] = m.similarity;
    tests[i] = static_cast<uint16_t>(std::min(m.tests, 0xFFFF));
  });
}

void SimilarityPass(std::string_view sample, std::span<const std::string_view> profiles, int* out,
                    uint16_t* tests) {
  EveryProfile(sample, profiles, [out, tests](size_t i, Match m) {
    out[i] = m.similarity;
    tests[i] = static_cast<uint16_t>(std::min(m.tests, 0xFFFF));
  });
}

}  // namespace vemko
