// The candidates of a ranking and the order in which the screen lists
// them, without the screen: the ranking and the command-line tools both
// use these, so that they give the same list.
#pragma once

#include <string>
#include <vector>

#include "system/slot_list.h"

namespace vemko {

struct Candidate {
  int slot;          // of the bacterium in the names list, from 1
  int similarity;
  std::string line;  // its candidate line
};

// The similarity in digits, "%", and the first 34 characters of the
// list-form name.
std::string CandidateLine(int similarity, const std::string& list_name);

// The similarity at the start of a candidate line.
int LineSimilarity(const std::string& line);

// The bacteria of slots 1..count whose similarity (similarity[1..count])
// reaches the threshold, in table order.
std::vector<Candidate> SelectCandidates(const int* similarity, const SlotList& list_names, int count,
                                        float threshold);

// Where one-digit (or negative) similarities were let in, the text order
// is not the order of the numbers: orders by the number, keeping the text
// order among equal ones. False when the order was right already.
bool OrderBySimilarity(std::vector<Candidate>& candidates);

// The whole order of the list: the lines in the order of "sort/R" (whole
// lines descending as text, small letters as capitals, equal lines in
// table order), then by the number where that differs.
void OrderCandidates(std::vector<Candidate>& candidates);

}  // namespace vemko
