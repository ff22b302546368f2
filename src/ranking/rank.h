#pragma once

#include <string_view>

#include "shell/app.h"

namespace vemko {

// Ranks every bacterium against app.SampleProfile; the candidates reaching
// the threshold in "sinir" come back in names slots 1..n, best first, and
// count is n + 1.
void RankBacteria(App& app, int& count);

// The similarity of a sample to one profile (0..99).
int Similarity(std::string_view sample, std::string_view profile);

}  // namespace vemko
