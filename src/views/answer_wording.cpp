// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/answer_wording.h"

#include <cmath>

#include "engine/analysis.h"
#include "engine/taxon_names.h"
#include "system/number_format.h"

namespace vemko {
namespace {

std::string Share(double fraction, int decimals) { return FormatFixed(fraction * 100, decimals) + " %"; }

// A score is cut, not rounded: below 1 it never shows as 100.
std::string ScoreText(double fraction) { return FormatFixed(std::floor(fraction * 1e4 + 1e-6) / 100, 2) + " %"; }

// What a species group leaves open, by the qualifier of its rows.
std::string LeftOpen(std::string_view name) {
  // The size of the species name serves as an offset, so the marks are looked for only in what
  // follows it and a species name that contains one of them cannot match.
  const std::string rest(name.substr(SpeciesName(name).size()));
  if (rest.find("biogr") != std::string::npos) return "Biogroup";
  if (rest.find("ssp.") != std::string::npos || rest.find("subsp.") != std::string::npos) return "Subspecies";
  if (rest.find("biovar") != std::string::npos) return "Biovar";
  // Also the answer when nothing follows the species name.
  return "Strain";
}

std::string Percent(std::string_view profile, int test) {
  // Codes are the percentage plus 100, so 185 gives "85 %"; held unsigned, because codes above 127
  // would turn negative in a signed char.
  const unsigned char code = TestCode(profile, test);
  return std::to_string(code - 100) + " %";
}

}  // namespace

std::vector<std::string> WrapWords(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    std::string word = text.substr(i, j - i);
    i = j;
    // Only blanks were left at the end of the text.
    if (word.empty()) break;
    // The 1 is the joining blank: at width 10, "ab cd" still takes "efgh" (5 + 1 + 4), but not
    // "efghi".
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    // A word this long has already pushed out any line begun before it, so its pieces stay in
    // order. At width 5, "abcdefghijkl" gives "abcde" and "fghij", and "kl" begins the next line.
    // The width must be at least 1 for each pass to shorten the word.
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The members and best of `a` index both `bacteria` and `w`, so all three must come from the same
// analysis.
AnswerWording WordAnswer(const LabAnswer& a, std::span<const BacteriumEntry> bacteria, const std::vector<double>& w,
                         bool atypical, const std::function<std::string(int)>& test_name) {
  AnswerWording out;
  // Without a best bacterium there is nothing to name: no sentences, and accepted stays false.
  if (a.best == SIZE_MAX) return out;
  out.accepted = IsIdentification(a);
  auto name = [&](size_t m) { return std::string(TrimBlanks(bacteria[m].name)); };
  auto w_of = [&](size_t m) { return m < w.size() ? w[m] : 0.0; };
  const std::string band(BandText(a.band));
  // The leading "; " joins this to a score; where it stands alone in brackets, substr(2) drops it.
  const std::string used = "; " + std::to_string(a.used_tests) + (a.used_tests == 1 ? " test used" : " tests used");
  const std::string strain = atypical ? ", atypical strain" : "";
  std::string first, second;
  // The figures here are each member's own W, while the first sentence gives the score of the
  // whole group.
  auto most_likely = [&](const std::string& open) {
    second = open + " not determined; most likely " + name(a.members[0]) + " (" + Share(w_of(a.members[0]), 1) + ")";
    if (a.members.size() > 1) second += ", then " + name(a.members[1]) + " (" + Share(w_of(a.members[1]), 1) + ")";
    second += ".";
  };
  const std::string count = std::to_string(a.members.size()) + " bacteria, " + ScoreText(a.score);
  switch (a.level) {
    case AnswerLevel::kSpecies:
      first = band + " identification of " + a.names[0] + " (" + ScoreText(a.score) + used + ")" + strain + ".";
      break;
    case AnswerLevel::kSpeciesGroup:
      first = band + " identification to the species " + a.names[0] + " (" + count + used + ")" + strain + ".";
      most_likely(LeftOpen(name(a.members[0])));
      break;
    case AnswerLevel::kGenus:
      first = band + " identification to the genus " + a.names[0] + " (" + count + used + ")" + strain + ".";
      most_likely("Species");
      break;
    // Both members are read without a size check, so this level needs at least two.
    case AnswerLevel::kEither:
      first = "Either " + name(a.members[0]) + " (" + Share(w_of(a.members[0]), 1) + ") or " + name(a.members[1]) +
              " (" + Share(w_of(a.members[1]), 1) + "): together " + ScoreText(a.score) + ", " + band +
              " (" + used.substr(2) + "); not an identification to report.";
      break;
    case AnswerLevel::kNone:
      first = "Not identified: more tests needed; closest " + name(a.members[0]) + " (" + Share(w_of(a.members[0]), 1) + ")";
      if (a.members.size() > 1) first += " and " + name(a.members[1]) + " (" + Share(w_of(a.members[1]), 1) + ")";
      first += " (" + used.substr(2) + ").";
      break;
  }
  out.sentences.push_back(first);
  if (!second.empty()) out.sentences.push_back(second);

  // A band lowered: from which, by what, in true proportion.
  const Verdict by_w = BandWithoutLowering(a);
  // A smaller Verdict value is a higher band, so this holds when W alone would have earned more
  // than the band given. With kNone no band was named that could have been lowered.
  if (a.level != AnswerLevel::kNone && IsAccepted(by_w) && static_cast<int>(by_w) < static_cast<int>(a.band)) {
    std::string why;
    // The smaller of the two scores is named as the cause; on a tie it is the background share.
    if (a.scores.Wv_prime < a.scores.Wb) {
      why = (a.level == AnswerLevel::kSpecies ? std::string("its table") : name(a.best) + "'s table") +
            " has no value for " + std::to_string(a.blanks) + " of the " + std::to_string(a.used_tests) +
            " tests done";
    } else {
      // Its share in the sums the score comes from (the genus's count rows
      // of one profile once).
      const double share = a.scores.W > 0 ? 1 - a.scores.Wb / a.scores.W : a.background_share;
      // With W 0.8 and Wb 0.6 the share is 0.25, shown as 25.00 %. The third decimal keeps a tiny
      // share visible: 0.00004 reads 0.004 %, not 0.00 %.
      why = "an average bacterium of this database takes " + Share(share, share < 0.001 ? 3 : 2) +
            " of the likelihood";
    }
    out.sentences.push_back("Lowered from " + std::string(BandText(by_w)) + ": " + why + ".");
  }

  // The tests that would part the first two.
  if (a.level != AnswerLevel::kSpecies && a.members.size() >= 2) {
    const std::string one = WithGenusInitial(name(a.members[0])), two = WithGenusInitial(name(a.members[1]));
    if (a.separating.empty()) {
      out.sentences.push_back("No test left to do tells " + one + " from " + two + ".");
    } else {
      std::string text = "To tell " + one + " from " + two + ":";
      for (size_t k = 0; k < a.separating.size(); ++k) {
        const int t = a.separating[k];
        // The percentages follow the order of the two names above, as in "(95 % / 5 %)".
        text += (k ? "; " : " ") + test_name(t) + " (" + Percent(bacteria[a.members[0]].profile, t) + " / " +
                Percent(bacteria[a.members[1]].profile, t) + ")";
      }
      out.sentences.push_back(text + ".");
    }
  }
  if (out.accepted) {
    out.sentences.push_back("Answers name the best of the " + std::to_string(bacteria.size()) +
                            " bacteria in this database; a taxon not in it that gives the same results would get "
                            "the same answer.");
  }
  return out;
}

}  // namespace vemko
