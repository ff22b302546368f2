// SPDX-License-Identifier: GPL-3.0-or-later
// exp without branches, so that the loop becomes vector code: x = k ln 2 +
// r with |r| <= ln 2 / 2, e^r by its Taylor series to r^12 (error below
// 2^-60 there), 2^k put straight into the exponent bits. k comes from
// adding 1.5 * 2^52, which leaves it in the low bits of the sum.
#include "engine/weight_lanes.h"

#include <cstdint>
#include <cstring>

namespace vemko::engine {

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
void WeightsOf(const double* logs, double* out, size_t n) {
  constexpr double kScale = 1.0 / 1099511627776.0;  // 2^-40
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2High = 0.693147180369123816490, kLn2Low = 1.90821492927058770002e-10;
  constexpr double kShift = 0x1.8p52;
  for (size_t i = 0; i < n; ++i) {
    const double x = logs[i] * kScale;
    const double shifted = x * kLog2e + kShift;
    const double k = shifted - kShift;
    const double r = (x - k * kLn2High) - k * kLn2Low;
    double p = 1.0 / 479001600;
    p = p * r + 1.0 / 39916800;
    p = p * r + 1.0 / 3628800;
    p = p * r + 1.0 / 362880;
    p = p * r + 1.0 / 40320;
    p = p * r + 1.0 / 5040;
    p = p * r + 1.0 / 720;
    p = p * r + 1.0 / 120;
    p = p * r + 1.0 / 24;
    p = p * r + 1.0 / 6;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const uint64_t exponent = (bits + 1023) << 52;
    double two_k;
    std::memcpy(&two_k, &exponent, sizeof two_k);
    out[i] = p * two_k;
  }
}

}  // namespace vemko::engine
