// The analysis in three passes over the bacteria, each reading a profile's
// bytes through tables of 256 entries: the log-likelihoods; the weights
// binned by code for every open test (the gains follow from the bins); the
// flipped answers, tried only on the bacteria near enough to the best.
#include "engine/analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/measures.h"

namespace vemko {
namespace {

using engine::LogFixed;
using Codes = std::array<LogFixed, 256>;

// A profile's first kEngineTests bytes, blanks past its end.
class Rows {
 public:
  const unsigned char* operator()(std::string_view profile) {
    if (profile.size() >= kWidth) return reinterpret_cast<const unsigned char*>(profile.data());
    std::memset(pad_, ' ', kWidth);
    std::memcpy(pad_, profile.data(), profile.size());
    return pad_;
  }

 private:
  static constexpr size_t kWidth = kEngineTests;
  unsigned char pad_[kWidth];
};

Codes TermTable(Answer answer) {
  Codes t;
  for (int c = 0; c < 256; ++c) t[c] = engine::LogTerm(static_cast<unsigned char>(c), answer);
  return t;
}

struct UsedTest {
  size_t at;            // profile index
  const LogFixed* term;  // log-likelihood term by code
  const LogFixed* flip;  // change of the term when the answer is flipped
};

}  // namespace

Analysis Analyse(std::span<const BacteriumEntry> bacteria, std::string_view sample, int test_count,
                 size_t top_k) {
  Analysis out;
  const engine::SampleTests tests = engine::ReadSample(sample, test_count);
  out.used_tests = static_cast<int>(tests.used.size());
  if (tests.used.empty() || bacteria.empty()) return out;
  const size_t n = bacteria.size();
  Rows row;

  const Codes plus = TermTable(Answer::kPositive), minus = TermTable(Answer::kNegative);
  Codes to_minus, to_plus;
  for (int c = 0; c < 256; ++c) to_plus[c] = -(to_minus[c] = minus[c] - plus[c]);
  std::vector<UsedTest> used;
  for (size_t u = 0; u < tests.used.size(); ++u) {
    bool positive = tests.answers[u] == Answer::kPositive;
    used.push_back({ProfileIndex(tests.used[u]), positive ? plus.data() : minus.data(),
                    positive ? to_minus.data() : to_plus.data()});
  }

  // Log-likelihoods and the best.
  std::vector<LogFixed> logs(n);
  size_t best = 0;
  for (size_t j = 0; j < n; ++j) {
    const unsigned char* r = row(bacteria[j].profile);
    LogFixed sum = 0;
    for (const UsedTest& u : used) sum += u.term[r[u.at]];
    logs[j] = sum;
    if (sum > logs[best]) best = j;
  }
  const LogFixed top = logs[best];

  // The unnormalised weights, their sum, binned by code for each open test.
  // The bacteria that a flipped answer could bring first lie within two
  // widest flips of the best.
  std::vector<size_t> open_at;
  for (int t : tests.open) open_at.push_back(ProfileIndex(t));
  std::vector<double> bins(open_at.size() * 256, 0.0);
  std::vector<size_t> near;
  const LogFixed reach = top - 2 * engine::WidestFlip();
  double sum = 0;
  for (size_t j = 0; j < n; ++j) {
    double e = std::exp(engine::FromFixed(logs[j] - top));
    sum += e;
    const unsigned char* r = row(bacteria[j].profile);
    double* bin = bins.data();
    for (size_t at : open_at) {
      bin[r[at]] += e;
      bin += 256;
    }
    if (logs[j] >= reach) near.push_back(j);
  }

  // The ranking.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  const size_t shown = std::min(top_k, n);
  auto before = [&](size_t a, size_t b) { return engine::RanksBefore(logs[a], a, logs[b], b); };
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    before);
  for (size_t k = 0; k < shown; ++k) {
    size_t j = order[k];
    double w = std::exp(engine::FromFixed(logs[j] - top)) / sum;
    out.ranked.push_back(engine::Describe(bacteria[j], j, logs[j], w, tests));
  }
  engine::Conclude(engine::Describe(bacteria[best], best, top, 1 / sum, tests), out);

  // Gains: h(P) less the weighted entropies of the answers, which is
  // H(W) - P H(W+) - (1 - P) H(W-) with the weights summing to one.
  std::array<double, 256> q, hq;
  for (int c = 0; c < 256; ++c) {
    q[c] = engine::Probability(static_cast<unsigned char>(c));
    hq[c] = engine::BinaryEntropy(q[c]);
  }
  std::vector<NextTest> gains;
  for (size_t o = 0; o < open_at.size(); ++o) {
    const double* bin = bins.data() + o * 256;
    double positive = 0, entropy = 0, known = 0;
    for (int c = 0; c < 256; ++c) {
      positive += bin[c] * q[c];
      entropy += bin[c] * hq[c];
      if (PositiveFraction(static_cast<unsigned char>(c))) known += bin[c];
    }
    // Every weight is above zero (61 terms reach no lower than e^-281), so
    // a test that some bacterium knows has a known bin above zero.
    if (known > 0) {
      double g = engine::BinaryEntropy(positive / sum) - entropy / sum;
      gains.push_back({tests.open[o], engine::CleanGain(g)});
    }
  }
  out.next_tests = engine::BestThree(std::move(gains));

  // Flipped answers.
  std::vector<LogFixed> first_log(used.size());
  std::vector<size_t> first(used.size(), n);
  for (size_t j : near) {
    const unsigned char* r = row(bacteria[j].profile);
    for (size_t u = 0; u < used.size(); ++u) {
      LogFixed v = logs[j] + used[u].flip[r[used[u].at]];
      if (first[u] == n || v > first_log[u]) {
        first_log[u] = v;
        first[u] = j;
      }
    }
  }
  for (size_t u = 0; u < used.size(); ++u) {
    if (first[u] != best) out.rests_on.push_back(tests.used[u]);
  }
  return out;
}

}  // namespace vemko
