#include "engine/answer_scores.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/measures.h"

namespace vemko {

SampleLikelihoods LikelihoodsOf(std::span<const BacteriumEntry> bacteria, std::string_view sample,
                                int test_count) {
  SampleLikelihoods out;
  const engine::SampleTests tests = engine::ReadSample(sample, test_count);
  out.used_tests = static_cast<int>(tests.used.size());
  const size_t n = bacteria.size();
  if (tests.used.empty() || n == 0) return out;

  // The background's q of each used test, as the analysis works it out.
  const size_t used = tests.used.size();
  std::vector<double> percent(used, 0), known(used, 0);
  for (const BacteriumEntry& b : bacteria) {
    for (size_t u = 0; u < used; ++u) {
      const unsigned char code = TestCode(b.profile, tests.used[u]);
      if (engine::Tables().known[code]) {
        percent[u] += code - 100;
        known[u] += 1;
      }
    }
  }
  std::vector<double> q(used), blank_change(used);
  for (size_t u = 0; u < used; ++u) {
    q[u] = engine::BackgroundQ(percent[u] / 100, known[u]);
    const double p = tests.answers[u] == Answer::kPositive ? q[u] : 1 - q[u];
    blank_change[u] = std::log(p) - std::log(0.5);
  }
  out.background = std::exp(engine::BackgroundLog(q, tests));

  // The log-likelihoods in the analysis's fixed point (exact in any
  // order, so the same as its own), the blanks beside them.
  const engine::CodeTables& terms = engine::Tables();
  std::vector<engine::LogFixed> logs(n, 0);
  out.L.resize(n);
  out.L_prime.resize(n);
  out.blanks.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double change = 0;
    int blanks = 0;
    for (size_t u = 0; u < used; ++u) {
      const unsigned char code = TestCode(bacteria[i].profile, tests.used[u]);
      logs[i] += tests.answers[u] == Answer::kPositive ? terms.plus[code] : terms.minus[code];
      if (!terms.known[code]) {
        change += blank_change[u];
        ++blanks;
      }
    }
    out.L[i] = std::exp(engine::FromFixed(logs[i]));
    out.L_prime[i] = std::exp(engine::FromFixed(logs[i]) + change);
    out.blanks[i] = blanks;
  }

  size_t first = 0;
  for (size_t i = 1; i < n; ++i) {
    if (engine::RanksBefore(logs[i], i, logs[first], first)) first = i;
  }
  out.by_w.push_back(first);
  if (n > 1) {
    size_t second = first == 0 ? 1 : 0;
    for (size_t i = 0; i < n; ++i) {
      if (i != first && engine::RanksBefore(logs[i], i, logs[second], second)) second = i;
    }
    out.by_w.push_back(second);
  }

  // Profiles compared over the engine's tests.
  std::map<std::string_view, uint32_t> first_of;
  out.twin_of.resize(n);
  for (size_t i = 0; i < n; ++i) {
    std::string_view p = bacteria[i].profile.substr(0, kEngineTests);
    while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
    out.twin_of[i] = first_of.try_emplace(p, static_cast<uint32_t>(i)).first->second;
  }
  return out;
}

SetScores ScoreSet(const SampleLikelihoods& s, std::span<const size_t> members, bool once) {
  SetScores out;
  const size_t n = s.L.size();
  if (n == 0 || members.empty()) return out;
  std::vector<char> in(n, 0);
  for (size_t m : members) in[m] = 1;
  // With `once`, a row counts only when no row before it of the same
  // profile is on its side of the set.
  std::vector<char> seen_in(once ? n : 0, 0), seen_out(once ? n : 0, 0);
  for (size_t i = 0; i < n; ++i) {
    if (once) {
      std::vector<char>& seen = in[i] ? seen_in : seen_out;
      if (seen[s.twin_of[i]]) continue;
      seen[s.twin_of[i]] = 1;
    }
    if (in[i]) {
      out.in_L += s.L[i];
      out.in_L_prime += s.L_prime[i];
    } else {
      out.out_L += s.L[i];
    }
  }
  const double all = out.in_L + out.out_L;
  out.W = out.in_L / all;
  out.Wb = out.in_L / (all + s.background);
  out.Wv_prime = out.in_L_prime / (out.out_L + out.in_L_prime + s.background);
  out.Wv = std::min(out.Wb, out.Wv_prime);
  return out;
}

}  // namespace vemko
