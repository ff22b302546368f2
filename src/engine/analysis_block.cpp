// SPDX-License-Identifier: GPL-3.0-or-later
// One pass over the bacteria for a group of samples. A run of bacteria at
// a time: its codes test by test, each sample's log-likelihoods from them
// and its weights, then the tallies of the gains of every sample and every
// test in one product of the weights with the run's q and entropy by test.
// The best, the best top_k and those near the best (for the flips) are
// kept as the pass goes.
#include "engine/analysis_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/gain_product.h"
#include "engine/measures.h"
#include "engine/weight_lanes.h"

namespace vemko {
namespace {

using engine::LogFixed;
using engine::kEntropyColumn;
using engine::kGainColumns;

constexpr size_t kRun = 128;        // bacteria per product
constexpr size_t kMostRows = 64;    // samples per pass over the bacteria

struct Ranked {
  LogFixed log;
  size_t index;
};

bool Before(const Ranked& a, const Ranked& b) { return engine::RanksBefore(a.log, a.index, b.log, b.index); }

// A sample through the pass.
struct Sample {
  size_t at_input = 0;
  LogFixed* logs_out = nullptr;         // every bacterium's log-likelihood, when asked
  engine::SampleTests tests;
  std::vector<size_t> at;               // used tests' profile indexes
  std::vector<const LogFixed*> terms;   // and their log terms by code
  double sum = 0;                       // of the weights
  Ranked best{0, 0};
  bool any = false;
  std::vector<Ranked> top;              // a superset of the best top_k
  LogFixed top_floor = 0;
  bool top_bounded = false;
  // The flips: per used test, the change of the term by code, and the
  // first bacterium with that answer flipped so far.
  std::vector<const LogFixed*> flips;
  std::vector<Ranked> first;
};

// A run's codes, test by test (profile index), blanks past a profile's end.
struct RunCodes {
  unsigned char at[kEngineTests][kRun] = {};
};

// The code tables as the products read them: doubles.
struct Terms {
  double plus[256], minus[256], q[256], entropy[256];
};
const Terms& TermsByCode() {
  static const Terms terms = [] {
    const engine::CodeTables& t = engine::Tables();
    Terms out;
    for (int c = 0; c < 256; ++c) {
      out.plus[c] = static_cast<double>(t.plus[c]);
      out.minus[c] = static_cast<double>(t.minus[c]);
      out.q[c] = t.q[c];
      out.entropy[c] = t.entropy[c];
    }
    return out;
  }();
  return terms;
}

// The used tests' positions and log terms (flipped: the change of the term).
void UsedTerms(const engine::SampleTests& tests, bool flipped, std::vector<size_t>* at,
           std::vector<const LogFixed*>* terms) {
  const engine::CodeTables& t = engine::Tables();
  for (size_t u = 0; u < tests.used.size(); ++u) {
    at->push_back(ProfileIndex(tests.used[u]));
    const bool positive = tests.answers[u] == Answer::kPositive;
    terms->push_back(flipped ? (positive ? t.to_minus : t.to_plus) : (positive ? t.plus : t.minus));
  }
}

// Per test (profile index), the known bacteria's percentages and number.
struct Known {
  double percent[kEngineTests] = {}, count[kEngineTests] = {};
  void Add(const RunCodes& codes, size_t m) {
    const uint64_t* packed = engine::Tables().known_percent;
    for (size_t t = 0; t < static_cast<size_t>(kEngineTests); ++t) {
      uint64_t sum = 0;
      for (size_t k = 0; k < m; ++k) sum += packed[codes.at[t][k]];
      percent[t] += static_cast<double>(sum & 0xFFFFFFFFu);
      count[t] += static_cast<double>(sum >> 32);
    }
  }
};

class Pass {
 public:
  Pass(std::span<const BacteriumEntry> bacteria, size_t top_k)
      : bacteria_(bacteria), top_(std::min(top_k, bacteria.size())), reach_(2 * engine::WidestFlip()) {}

  // Every sample of the group through all the bacteria; known filled on the way when asked.
  void Run(std::vector<Sample>& group, Known* known) {
    const size_t rows = (group.size() + engine::kGainRows - 1) / engine::kGainRows * engine::kGainRows;
    // The answers as rows of ones: + at a test's profile index, - past kEntropyColumn.
    answers_.assign(rows * kGainColumns, 0.0);
    for (size_t r = 0; r < group.size(); ++r) {
      for (size_t u = 0; u < group[r].at.size(); ++u) {
        const bool positive = group[r].tests.answers[u] == Answer::kPositive;
        answers_[r * kGainColumns + group[r].at[u] + (positive ? 0 : kEntropyColumn)] = 1.0;
      }
    }
    weights_.assign(rows * kRun, 0.0);
    gains_.assign(rows * kGainColumns, 0.0);
    logs_.resize(rows * kRun);
    terms_.assign(kGainColumns * kRun, 0.0);
    table_.assign(kRun * kGainColumns, 0.0);
    const Terms& terms = TermsByCode();
    for (size_t start = 0; start < bacteria_.size(); start += kRun) {
      const size_t m = std::min(kRun, bacteria_.size() - start);
      // The run's q and entropy by bacterium (the gains' product), its
      // codes by test, then its log terms by test (the likelihoods').
      for (size_t k = 0; k < m; ++k) {
        const std::string_view profile = bacteria_[start + k].profile;
        const size_t have = std::min(profile.size(), static_cast<size_t>(kEngineTests));
        double* row = table_.data() + k * kGainColumns;
        for (size_t p = 0; p < static_cast<size_t>(kEngineTests); ++p) {
          const unsigned char c = p < have ? static_cast<unsigned char>(profile[p]) : ' ';
          codes_.at[p][k] = c;
          row[p] = terms.q[c];
          row[kEntropyColumn + p] = terms.entropy[c];
        }
      }
      if (known) known->Add(codes_, m);
      for (size_t p = 0; p < static_cast<size_t>(kEngineTests); ++p) {
        double* plus = terms_.data() + p * kRun;
        double* minus = terms_.data() + (kEntropyColumn + p) * kRun;
        const unsigned char* code = codes_.at[p];
        for (size_t k = 0; k < m; ++k) {
          plus[k] = terms.plus[code[k]];
          minus[k] = terms.minus[code[k]];
        }
      }
      // Log terms are integers below 2^43 and their sums below 2^49: the
      // product in doubles is exact, the same sums as the fixed point's.
      std::fill(logs_.begin(), logs_.end(), 0.0);
      engine::GainProduct(answers_.data(), rows, kGainColumns, terms_.data(), logs_.data());
      for (size_t r = 0; r < group.size(); ++r) Weigh(group[r], start, m, logs_.data() + r * kRun, weights_.data() + r * m);
      // Rows past the group stay zero for every run's width.
      if (m < kRun) std::fill(weights_.begin() + static_cast<std::ptrdiff_t>(group.size() * m), weights_.end(), 0.0);
      engine::GainProduct(weights_.data(), rows, m, table_.data(), gains_.data());
    }
  }

  const double* Gains(size_t r) const { return gains_.data() + r * kGainColumns; }

 private:
  static_assert(kRun == kGainColumns, "a run is one tile row of the likelihoods' product");

  void Weigh(Sample& s, size_t start, size_t m, const double* logs, double* w) {
    if (s.logs_out)
      for (size_t k = 0; k < m; ++k) s.logs_out[start + k] = static_cast<LogFixed>(logs[k]);
    for (size_t k = 0; k < m; ++k) {
      const Ranked here{static_cast<LogFixed>(logs[k]), start + k};
      if (!s.any || here.log > s.best.log) {
        s.best = here;
        s.any = true;
      }
      Keep(s, here);
      // A flip moves a likelihood by at most the widest flip: a bacterium
      // further than two of them below the best so far is never first.
      if (here.log >= s.best.log - reach_) {
        for (size_t u = 0; u < s.at.size(); ++u) {
          const LogFixed v = here.log + s.flips[u][codes_.at[s.at[u]][k]];
          if (v > s.first[u].log) s.first[u] = {v, here.index};
        }
      }
    }
    engine::WeightsOf(logs, w, m);
    for (size_t k = 0; k < m; ++k) s.sum += w[k];
  }

  void Keep(Sample& s, const Ranked& here) {
    if (top_ > 0 && (!s.top_bounded || here.log > s.top_floor)) {
      s.top.push_back(here);
      if (s.top.size() >= 2 * top_ + 32) {
        std::nth_element(s.top.begin(), s.top.begin() + static_cast<std::ptrdiff_t>(top_ - 1), s.top.end(), Before);
        s.top.resize(top_);
        s.top_floor = s.top.back().log;
        for (const Ranked& r : s.top) s.top_floor = std::min(s.top_floor, r.log);
        s.top_bounded = true;
      }
    }
  }

  std::span<const BacteriumEntry> bacteria_;
  size_t top_;
  LogFixed reach_;
  RunCodes codes_;
  std::vector<double> answers_, terms_, logs_, weights_, gains_, table_;
};

// The results of one sample from its pass.
Analysis Finish(std::span<const BacteriumEntry> bacteria, Sample& s, const double* gains, const Known& known,
                size_t top_k) {
  Analysis out;
  const engine::SampleTests& tests = s.tests;
  out.used_tests = static_cast<int>(tests.used.size());
  std::vector<double> q;
  for (size_t at : s.at) q.push_back(engine::BackgroundQ(known.percent[at] / 100, known.count[at]));
  const double background = std::exp(engine::BackgroundLog(q, tests));
  const double with_background = s.sum + background;
  out.background = background / with_background;
  auto describe = [&](const Ranked& r) {
    const double l = std::exp(engine::FromFixed(r.log));
    return engine::Describe(bacteria[r.index], r.index, r.log, l / s.sum, l / with_background, tests);
  };
  const size_t shown = std::min({top_k, s.top.size(), bacteria.size()});
  std::partial_sort(s.top.begin(), s.top.begin() + static_cast<std::ptrdiff_t>(shown), s.top.end(), Before);
  for (size_t k = 0; k < shown; ++k) out.ranked.push_back(describe(s.top[k]));
  engine::Conclude(describe(s.best), out);

  std::vector<NextTest> gain_list;
  for (int t : tests.open) {
    const size_t at = ProfileIndex(t);
    if (known.count[at] > 0) {
      const double g = engine::BinaryEntropy(gains[at] / s.sum) - gains[kEntropyColumn + at] / s.sum;
      gain_list.push_back({t, engine::CleanGain(g)});
    }
  }
  out.next_tests = engine::BestThree(std::move(gain_list));

  // The flips: whether another than the best comes first.
  const std::vector<Ranked>& first = s.first;
  for (size_t u = 0; u < first.size(); ++u) {
    if (first[u].index != s.best.index) out.rests_on.push_back(tests.used[u]);
  }
  return out;
}

}  // namespace

std::vector<Analysis> AnalyseBlock(std::span<const BacteriumEntry> bacteria, std::span<const std::string_view> samples,
                                   int test_count, size_t top_k, std::span<LogFixed* const> logs) {
  std::vector<Analysis> out(samples.size());
  // A long ranking keeps every bacterium of a sample: one sample a pass.
  // A sample's figures are the same in any group.
  const size_t group_size = top_k > kBlockTop ? 1 : kMostRows;
  std::vector<Sample> all;
  for (size_t i = 0; i < samples.size(); ++i) {
    Sample s;
    s.at_input = i;
    s.logs_out = i < logs.size() ? logs[i] : nullptr;
    s.tests = engine::ReadSample(samples[i], test_count);
    out[i].used_tests = static_cast<int>(s.tests.used.size());
    if (s.tests.used.empty() || bacteria.empty()) continue;
    UsedTerms(s.tests, false, &s.at, &s.terms);
    std::vector<size_t> at;
    UsedTerms(s.tests, true, &at, &s.flips);
    s.first.assign(s.at.size(), {std::numeric_limits<LogFixed>::min(), 0});
    all.push_back(std::move(s));
  }
  Pass pass(bacteria, top_k);
  Known known;
  for (size_t from = 0; from < all.size(); from += group_size) {
    std::vector<Sample> group(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(from)),
                              std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(
                                                                        std::min(all.size(), from + group_size))));
    pass.Run(group, from == 0 ? &known : nullptr);
    for (size_t r = 0; r < group.size(); ++r)
      out[group[r].at_input] = Finish(bacteria, group[r], pass.Gains(r), known, top_k);
  }
  return out;
}

}  // namespace vemko
