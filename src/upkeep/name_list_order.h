// SPDX-License-Identifier: GPL-3.0-or-later
// The alphabetical list's order of a long list: the same order as
// NameOrder (each byte as `fold` gives it, a name before the longer ones it
// begins, equal names in table order), sorted byte by byte from the front,
// so that the many names that begin alike are not compared from their
// first byte again and again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/candidate_order.h"

namespace vemko {

std::vector<uint32_t> ListNameOrder(std::span<const std::string> names, const SortFold& fold);

}  // namespace vemko
