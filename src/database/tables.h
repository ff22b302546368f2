// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory database: the bacteria and their profiles, and the test
// catalogue, as loaded from "index", "bak.bak" and "ident".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bacteria.h"
#include "system/slot_list.h"

namespace vemko {

// A profile: one character per test, the last test first. A blank is no
// value; any other code minus 100 is the percentage of positive strains.
using TestProfile = std::string;

inline constexpr int kProfileLength = kEngineTests;
inline constexpr int kListWidth = 37;  // a list-form name, leading blank included

// The number under which the profile of a name is kept: its record's, or,
// for a name whose number line is damaged, its place in "index".
inline int ProfileNumber(int record, size_t place) { return record != 0 ? record : static_cast<int>(place); }

// A bacterium as "index" lists it: its record number (0 for a damaged
// number line) and its name line, unchanged.
struct IndexedName {
  int record = 0;
  std::string line;
};

struct BacteriumTable {
  // The bacteria of "index" in its order, as the names were last loaded;
  // unlike the shared list, nothing else is ever kept here.
  std::vector<IndexedName> index;
  // The shared list: bacterium names, menu items or candidate lines.
  SlotList names;
  // The record number of the bacterium behind each names slot (0: none),
  // kept beside the text so that cut or repeated names find their record.
  std::vector<int> name_records;
  // The candidate slots that rest on fewer than half of the sample's tests
  // (1), after a ranking; marked in the candidate window, never in a file.
  std::vector<uint8_t> few_tests;
  bool FewTests(size_t k) const { return k < few_tests.size() && few_tests[k] != 0; }
  // Profiles by bacterium number.
  SlotList profiles;
  int bacteriumCount = 0;

  int RecordOf(size_t k) const { return k < name_records.size() ? name_records[k] : 0; }
  int ProfileNumberOf(size_t k) const { return ProfileNumber(RecordOf(k), k); }
  void SetRecord(size_t k, int record) {
    if (k >= name_records.size()) name_records.resize(k + 1, 0);
    name_records[k] = record;
  }
};

struct TestCatalogue {
  // Entry t: the test's name in characters 1-19, its StateCell in the 20th.
  SlotList entries;
  int test_count = 0;
};

}  // namespace vemko
