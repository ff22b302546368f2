// SPDX-License-Identifier: GPL-3.0-or-later
// One kernel written once over a vector type: a tile of rows by columns
// in registers (eight by sixteen on the widest), the depth innermost. GCC's vector extensions
// become zmm, ymm or xmm registers as the function's target allows.
#include "engine/gain_product.h"

#include <cstring>
#include <initializer_list>

namespace vemko::engine {
namespace {

// Adds a matrix product into out on the widest vectors the processor can run. GainProduct has
// Chosen pick a function on its first call and keeps that pointer, while GainProductOn asks Of for
// one given width each time. Wide, Middle and Narrow only instantiate Kernel, each under its own
// target. The result is added to what out already holds, so a caller that wants the bare product
// clears out first.
typedef double Lanes8 __attribute__((vector_size(64)));
typedef double Lanes4 __attribute__((vector_size(32)));
typedef double Lanes2 __attribute__((vector_size(16)));

// Forced inline so that the body is compiled for the target of the function calling it.
template <typename V, size_t Rows, size_t Columns>
[[gnu::always_inline]] inline void Kernel(const double* weights, size_t rows, size_t depth, const double* table,
                                          double* out) {
  constexpr size_t kLanes = sizeof(V) / sizeof(double);
  static_assert(kLanes > 1);
  constexpr size_t kWide = Columns / kLanes;  // vectors across a tile
  // Whole tiles cover every row and column, so there is no remainder loop; a row count off the
  // multiple would run past weights and out.
  static_assert(kGainRows % Rows == 0 && kGainColumns % Columns == 0);
  for (size_t r = 0; r < rows; r += Rows) {
    const double* w = weights + r * depth;
    for (size_t c = 0; c < kGainColumns; c += Columns) {
      V acc[Rows][kWide] = {};
      const double* b = table + c;
      for (size_t k = 0; k < depth; ++k, b += kGainColumns) {
        V bv[kWide];
        // The copies to and from vectors let table and out lie at any double's address, without
        // vector alignment.
        std::memcpy(bv, b, sizeof bv);
        for (size_t i = 0; i < Rows; ++i) {
          // Adding a scalar to a zero vector spreads one weight over all lanes.
          const V a = V{} + w[i * depth + k];
          for (size_t v = 0; v < kWide; ++v) acc[i][v] += a * bv[v];
        }
      }
      // out is touched only once the whole depth is summed in acc.
      for (size_t i = 0; i < Rows; ++i) {
        double* o = out + (r + i) * kGainColumns + c;
        for (size_t v = 0; v < kWide; ++v) {
          V sum;
          std::memcpy(&sum, o + v * kLanes, sizeof sum);
          sum += acc[i][v];
          std::memcpy(o + v * kLanes, &sum, sizeof sum);
        }
      }
    }
  }
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void Wide(const double* w, size_t rows, size_t depth,
                                                                     const double* t, double* out) {
  Kernel<Lanes8, 8, 16>(w, rows, depth, t, out);
}

__attribute__((target("avx2,fma"))) void Middle(const double* w, size_t rows, size_t depth, const double* t,
                                                double* out) {
  Kernel<Lanes4, 4, 8>(w, rows, depth, t, out);
}

void Narrow(const double* w, size_t rows, size_t depth, const double* t, double* out) {
  Kernel<Lanes2, 4, 4>(w, rows, depth, t, out);
}

using Product = void (*)(const double*, size_t, size_t, const double*, double*);

// The kernel of a width, or null where the processor lacks it.
Product Of(size_t lanes) {
  __builtin_cpu_init();
  switch (lanes) {
    case 8:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                     __builtin_cpu_supports("avx512vl")
                 ? Wide
                 : nullptr;
    case 4: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? Middle : nullptr;
    case 2: return Narrow;
  }
  return nullptr;
}

Product Chosen() {
  // Widest first; two lanes are always granted, so the loop finds one.
  for (size_t lanes : {8, 4, 2})
    if (Product p = Of(lanes)) return p;
  return Narrow;
}

}  // namespace

// A width other than 8, 4 or 2 also gives false and leaves out as it was.
bool GainProductOn(size_t lanes, const double* weights, size_t rows, size_t depth, const double* table, double* out) {
  const Product product = Of(lanes);
  if (product) product(weights, rows, depth, table, out);
  return product != nullptr;
}

void GainProduct(const double* weights, size_t rows, size_t depth, const double* table, double* out) {
  static const Product product = Chosen();
  product(weights, rows, depth, table, out);
}

}  // namespace vemko::engine
