// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "app/app.h"
#include "engine/similarity.h"

namespace vemko {

// Ranks every bacterium against app.SampleProfile; the candidates reaching
// the threshold in "sinir" come back in names slots 1..n, best first (each
// with the record number of its bacterium beside it), and count is n + 1.
// *threshold, when given, gets the threshold the ranking used.
void RankBacteria(App& app, int& count, float* threshold = nullptr);

// The similarities of the sample to profiles slots 1..count, into
// out[1..count]. Allocates nothing.
void SimilarityPass(std::string_view sample, const SlotList& profiles, int count, int* out);
// The same with the one-character loop.
void SimilarityPassPlain(std::string_view sample, const SlotList& profiles, int count, int* out);

}  // namespace vemko
