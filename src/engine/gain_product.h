// SPDX-License-Identifier: GPL-3.0-or-later
// The product behind the gains of a block of samples: out (rows x kGainColumns)
// += weights (rows x depth) times table (depth x kGainColumns), all row-major.
// The widest vectors the processor has are chosen at run time; every output
// column is summed in the same order, so equal columns give equal sums.
#pragma once

#include <cstddef>

namespace vemko::engine {

// Per bacterium: q of each test at its profile index, then the entropy of
// each from kEntropyColumn on.
inline constexpr size_t kGainColumns = 128;
inline constexpr size_t kEntropyColumn = 64;

// Rows are taken eight at a time: rows must be a multiple of kGainRows.
inline constexpr size_t kGainRows = 8;

void GainProduct(const double* weights, size_t rows, size_t depth, const double* table, double* out);

// The same on vectors of `lanes` doubles (8, 4 or 2) where the processor
// has them; false, and nothing done, where it has not.
bool GainProductOn(size_t lanes, const double* weights, size_t rows, size_t depth, const double* table, double* out);

}  // namespace vemko::engine
