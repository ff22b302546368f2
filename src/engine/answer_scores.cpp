// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/answer_scores.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "engine/measures.h"

namespace vemko {

namespace {

// Eight bytes at a time through a multiply: the profiles are short.
uint64_t ProfileHash(std::string_view p) {
  uint64_t h = p.size() * 0x9e3779b97f4a7c15ull;
  size_t i = 0;
  for (; i + 8 <= p.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, p.data() + i, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  uint64_t w = 0;
  std::memcpy(&w, p.data() + i, p.size() - i);
  h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

}  // namespace

std::vector<uint32_t> TwinsOf(std::span<const BacteriumEntry> bacteria) {
  // Profiles compared over the engine's tests, in an open table of the
  // first bacterium of each.
  const size_t n = bacteria.size();
  size_t capacity = 16;
  while (capacity < n * 2) capacity *= 2;
  constexpr uint32_t kEmpty = UINT32_MAX;
  std::vector<uint32_t> slots(capacity, kEmpty);
  std::vector<std::string_view> rows(n);
  std::vector<uint32_t> twins(n);
  for (size_t i = 0; i < n; ++i) {
    std::string_view p = bacteria[i].profile.substr(0, kEngineTests);
    while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
    rows[i] = p;
    size_t at = ProfileHash(p) & (capacity - 1);
    while (slots[at] != kEmpty && rows[slots[at]] != p) at = (at + 1) & (capacity - 1);
    if (slots[at] == kEmpty) slots[at] = static_cast<uint32_t>(i);
    twins[i] = slots[at];
  }
  return twins;
}

SampleLikelihoods LikelihoodsOf(std::span<const BacteriumEntry> bacteria, std::string_view sample,
                                int test_count, std::span<const uint32_t> twins) {
  SampleLikelihoods out;
  const engine::SampleTests tests = engine::ReadSample(sample, test_count);
  out.used_tests = static_cast<int>(tests.used.size());
  const size_t n = bacteria.size();
  if (tests.used.empty() || n == 0) return out;

  // One pass over the profiles: the log-likelihoods in the analysis's
  // fixed point (exact in any order, so the same as its own), the used
  // tests each row has no value for (a bit each: at most 61), and the
  // known percentages for the background's q.
  const engine::CodeTables& tables = engine::Tables();
  const size_t used = tests.used.size();
  std::vector<size_t> at(used);
  std::vector<const engine::LogFixed*> terms(used);
  for (size_t u = 0; u < used; ++u) {
    at[u] = ProfileIndex(tests.used[u]);
    terms[u] = tests.answers[u] == Answer::kPositive ? tables.plus : tables.minus;
  }
  std::vector<engine::LogFixed> logs(n, 0);
  std::vector<uint64_t> blank(n, 0);
  std::vector<uint64_t> percent(used, 0), known(used, 0);
  unsigned char pad[kEngineTests];
  for (size_t i = 0; i < n; ++i) {
    std::string_view profile = bacteria[i].profile;
    const unsigned char* row = reinterpret_cast<const unsigned char*>(profile.data());
    if (profile.size() < kEngineTests) {
      std::memset(pad, ' ', kEngineTests);
      if (!profile.empty()) std::memcpy(pad, profile.data(), profile.size());
      row = pad;
    }
    engine::LogFixed log = 0;
    uint64_t mask = 0;
    for (size_t u = 0; u < used; ++u) {
      const unsigned char code = row[at[u]];
      log += terms[u][code];
      if (tables.known[code]) {
        percent[u] += code - 100;
        ++known[u];
      } else {
        mask |= uint64_t{1} << u;
      }
    }
    logs[i] = log;
    blank[i] = mask;
  }
  static_assert(kEngineTests <= 64, "a bit for each used test");

  std::vector<double> q(used), blank_change(used);
  for (size_t u = 0; u < used; ++u) {
    q[u] = engine::BackgroundQ(static_cast<double>(percent[u]) / 100, static_cast<double>(known[u]));
    const double p = tests.answers[u] == Answer::kPositive ? q[u] : 1 - q[u];
    blank_change[u] = std::log(p) - std::log(0.5);
  }
  out.background = std::exp(engine::BackgroundLog(q, tests));

  out.L.resize(n);
  out.L_prime.resize(n);
  out.blanks.resize(n);
  size_t first = 0;
  for (size_t i = 0; i < n; ++i) {
    const double log_l = engine::FromFixed(logs[i]);
    double change = 0;
    for (uint64_t mask = blank[i]; mask; mask &= mask - 1) change += blank_change[static_cast<size_t>(std::countr_zero(mask))];
    out.L[i] = std::exp(log_l);
    out.L_prime[i] = blank[i] ? std::exp(log_l + change) : out.L[i];
    out.blanks[i] = std::popcount(blank[i]);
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

  if (twins.size() == n) {
    out.twin_of.assign(twins.begin(), twins.end());
  } else {
    out.twin_of = TwinsOf(bacteria);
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
