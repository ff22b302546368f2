// SPDX-License-Identifier: GPL-3.0-or-later
// The answer in the analysis window's words: what it is, by how much and
// why a band was lowered, the tests that would tell its first two apart,
// and what an answer can and cannot say about the database.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "database/answer.h"
#include "engine/bacteria.h"

namespace vemko {

struct AnswerWording {
  std::vector<std::string> sentences;  // the answer, then the rest; none empty
  bool accepted = false;               // an identification to report
};

// `w` is each bacterium's W (into `bacteria`), `test_name` a test's name
// by its number.
AnswerWording WordAnswer(const LabAnswer& a, std::span<const BacteriumEntry> bacteria, const std::vector<double>& w,
                         bool atypical, const std::function<std::string(int)>& test_name);

// The words of text in lines of at most `width`, broken at blanks (a word
// longer than a line is cut).
std::vector<std::string> WrapWords(const std::string& text, size_t width);

}  // namespace vemko
