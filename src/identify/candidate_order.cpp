/*
 * Turns an array of similarities into candidates that carry their finished lines, then sorts them
 * in two stable passes, first by line text and then by number.
 */
#include "identify/candidate_order.h"

#include <algorithm>

#include "app/outside_commands.h"
#include "system/number_format.h"

namespace vemko {

std::string CandidateLine(int similarity, const std::string& list_name) {
  return FormatNumberBare(similarity) + "%" + list_name.substr(0, 34);
}

int LineSimilarity(const std::string& line) { return static_cast<int>(NumericValue(line)); }

std::vector<Candidate> SelectCandidates(const int* similarity, const SlotList& list_names, int count,
                                        float threshold) {
  std::vector<Candidate> out;
  // Index 0 of the array is not read, and a count below 1 gives an empty list.
  for (int i = 1; i <= count; ++i)
    if (similarity[i] >= threshold)
      out.push_back({i, similarity[i], CandidateLine(similarity[i], list_names.get(static_cast<size_t>(i)))});
  return out;
}

bool OrderBySimilarity(std::vector<Candidate>& candidates) {
  auto higher = [](const Candidate& x, const Candidate& y) { return x.similarity > y.similarity; };
  // Equal neighbours count as sorted because the comparison is strict.
  if (std::is_sorted(candidates.begin(), candidates.end(), higher)) return false;
  std::stable_sort(candidates.begin(), candidates.end(), higher);
  return true;
}

void OrderCandidates(std::vector<Candidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return SortLess(b.line, a.line); });
  // As text "9%" comes before "85%"; this pass puts 85 first, and being stable it leaves ties in
  // text order.
  OrderBySimilarity(candidates);
}

}  // namespace vemko
