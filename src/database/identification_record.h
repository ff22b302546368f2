// SPDX-License-Identifier: GPL-3.0-or-later
// The identification record: one identification as plain text for the
// lab's file or its archive (the sample, when and by whom, the results,
// the answer of the Willcox analysis and of the similarity, and lines to
// sign). Pure: what the callers gathered in, UTF-8 text out, no line wider
// than kRecordWidth display columns (a CJK character takes two, a
// combining accent none).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/answer.h"
#include "engine/analysis.h"

namespace vemko {

inline constexpr size_t kRecordWidth = 80;
inline constexpr size_t kRecordBest = 5;        // bacteria by Willcox score
inline constexpr size_t kRecordCandidates = 5;  // of the similarity list
inline constexpr size_t kLabLines = 3;

// Who, when and what: all UTF-8.
struct RecordHeader {
  std::vector<std::string> lab;  // the lab's name and address, at most kLabLines
  std::string when;              // date and time with zone
  std::string operator_name;     // the login name
  std::string sample;            // the protocol number (or file, or id); empty: not saved
  std::string version;           // the program's
  std::string database_dir;
  std::string database_hash;
  // Why "lab.txt" was not read where it is there (a link of another user,
  // a pipe): the record is not made with the lab's lines left out unsaid.
  std::string lab_refused;
};

// A candidate of the similarity list, in the list's order.
struct RecordCandidate {
  size_t bacterium;  // into the bacteria the analysis was given
  int similarity;
  int tests;  // compared: both sample and profile have a value
};

// What the record is made from. The sample lies as the engine reads it
// (test t at index 61 - t); names come through the two look-ups, UTF-8.
struct RecordSources {
  RecordHeader header;
  std::string_view sample;
  int test_count = 0;
  const Analysis* analysis = nullptr;
  const LabAnswer* answer = nullptr;  // the answer to act on
  std::span<const RecordCandidate> candidates;  // the first ones at least (kRecordCandidates are shown)
  size_t candidate_count = 0;                    // in all; at least candidates.size()
  double threshold = 0;
  std::function<std::string(int test)> test_name;
  std::function<std::string(size_t bacterium)> bacterium_name;
};

// The record's text, LF line ends, ending with a line end.
std::string IdentificationRecordText(const RecordSources& sources);

// The lab's lines from the bytes of "lab.txt": its first kLabLines lines,
// CR LF or LF, without a byte order mark, trailing blanks or control
// characters, each cut to kRecordWidth columns; bytes that are not
// UTF-8 become U+FFFD. Blank lines at the end are left out.
std::vector<std::string> LabLines(std::string_view bytes);

// What stands between two records in one stream or file: a form feed on a
// line of its own, so that a printer starts each on a new page.
inline constexpr std::string_view kRecordSeparator = "\f\n";

}  // namespace vemko
