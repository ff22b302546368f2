// SPDX-License-Identifier: GPL-3.0-or-later
#include "identify/candidate_line.h"

#include "app/outside_commands.h"
#include "engine/candidate_order.h"
#include "system/number_format.h"

namespace vemko {

std::string CandidateLine(int similarity, const std::string& list_name) {
  // A name shorter than kCandidateNameWidth is taken whole, so an empty one leaves just the number
  // and "%".
  return FormatNumberBare(similarity) + "%" + list_name.substr(0, kCandidateNameWidth);
}

}  // namespace vemko
