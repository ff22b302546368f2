// SPDX-License-Identifier: GPL-3.0-or-later
// Any tune text parses into finite, non-negative tone events.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "console/tune.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fresh settings for each input, so a finding depends on its own bytes alone.
  vemko::TuneSettings settings;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& e : vemko::ParseTune(text, settings)) {
    // The finite tests are needed: a NaN compares false with both < and >, so the range tests
    // would let it pass.
    if (!std::isfinite(e.frequency) || !std::isfinite(e.sound_seconds) ||
        !std::isfinite(e.silent_seconds) || e.frequency < 0 || e.sound_seconds < 0 ||
        e.silent_seconds < 0 || e.sound_seconds + e.silent_seconds > 60)
      std::abort();
  }
  return 0;
}
