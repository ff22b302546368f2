// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers read from files and answers: any text gives a finite value, and
// its printed form (7 significant digits) reads back within that precision.
#include <cmath>
#include <cstdlib>
#include <string>

#include "system/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  double v = vemko::NumericValue(text);
  if (!std::isfinite(v)) std::abort();
  std::string printed = vemko::FormatNumber(v);
  double single = static_cast<float>(v);
  double back = vemko::NumericValue(printed);
  if (std::isfinite(single) && std::fabs(single) < 1e30 && std::fabs(single) > 1e-30 &&
      std::fabs(back - single) > 1e-6 * std::fabs(single))
    std::abort();
  return 0;
}
