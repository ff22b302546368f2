// SPDX-License-Identifier: GPL-3.0-or-later
// The weights of a run of bacteria from their log-likelihoods, on the
// widest vectors the processor has.
#pragma once

#include <cstddef>

namespace vemko::engine {

// out[i] = exp(logs[i] / 2^40) for i < n (logs in fixed point, held as doubles), within 2 units in the last place
// of std::exp, for logs between -700 and 0 (times 2^40).
void WeightsOf(const double* logs, double* out, size_t n);

}  // namespace vemko::engine
