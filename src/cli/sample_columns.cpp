// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sample_columns.h"

#include <cctype>

namespace vemko::cli {
namespace {

// Maps the laboratory's own columns to numbers and back, and stores their values by number. The
// order here fixes the numbers, so it must match the cases of SetEcho.
constexpr std::string_view kNames[] = {"accession", "isolate", "patient"};

// Only a is lowered; b must be in small letters already, as kNames is.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

int EchoColumnOf(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (size_t k = 0; k < std::size(kNames); ++k)
    if (SameLetters(name, kNames[k])) return static_cast<int>(k + 1);
  return 0;
}

// k must be 1 to 3; a 0 from EchoColumnOf would index before the array.
std::string_view EchoColumnName(int k) { return kNames[k - 1]; }

void SetEcho(SampleEcho* echo, int k, std::string value) {
  switch (k) {
    case 1: echo->accession = std::move(value); break;
    case 2: echo->isolate = std::move(value); break;
    case 3: echo->patient = std::move(value); break;
    default: break;
  }
}

}  // namespace vemko::cli
