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

namespace {

// A profile's first kEngineTests bytes, blanks where it is short.
const unsigned char* RowOf(std::string_view profile, unsigned char (&pad)[kEngineTests]) {
  if (profile.size() >= kEngineTests) return reinterpret_cast<const unsigned char*>(profile.data());
  std::memset(pad, ' ', kEngineTests);
  if (!profile.empty()) std::memcpy(pad, profile.data(), profile.size());
  return pad;
}

}  // namespace

AnswerTables AnswerTablesOf(std::span<const BacteriumEntry> bacteria) {
  static_assert(kEngineTests <= 64, "a bit for each test");
  AnswerTables out;
  out.twins = TwinsOf(bacteria);
  out.shared.assign(bacteria.size(), 0);
  for (size_t i = 0; i < bacteria.size(); ++i) {
    if (out.twins[i] != i) out.shared[i] = out.shared[out.twins[i]] = 1;
  }
  out.blank.resize(bacteria.size());
  const engine::CodeTables& tables = engine::Tables();
  unsigned char pad[kEngineTests];
  for (size_t i = 0; i < bacteria.size(); ++i) {
    const unsigned char* row = RowOf(bacteria[i].profile, pad);
    uint64_t mask = 0;
    for (int t = 1; t <= kEngineTests; ++t) {
      const unsigned char code = row[ProfileIndex(t)];
      if (tables.known[code]) {
        out.percent[static_cast<size_t>(t - 1)] += code - 100;
        ++out.known[static_cast<size_t>(t - 1)];
      } else {
        mask |= uint64_t{1} << (t - 1);
      }
    }
    out.blank[i] = mask;
  }
  return out;
}

SampleLikelihoods LikelihoodsOf(std::span<const BacteriumEntry> bacteria, std::string_view sample,
                                int test_count, const AnswerTables* tables) {
  SampleLikelihoods out;
  LikelihoodsInto(bacteria, sample, test_count, tables, out);
  return out;
}

void LikelihoodsInto(std::span<const BacteriumEntry> bacteria, std::string_view sample, int test_count,
                     const AnswerTables* given, SampleLikelihoods& out, const engine::LogFixed* logs) {
  const engine::SampleTests tests = engine::ReadSample(sample, test_count);
  out.used_tests = static_cast<int>(tests.used.size());
  out.L.clear();
  // The analysis may have written the logs in place.
  const bool in_place = logs && logs == out.logs.data() && out.logs.size() == bacteria.size();
  if (!in_place) out.logs.clear();
  out.used_mask = 0;
  out.blank_change.fill(0);
  out.background = 0;
  out.by_w.clear();
  out.tables = nullptr;
  out.own_tables.reset();
  const size_t n = bacteria.size();
  if (tests.used.empty() || n == 0) {
    out.logs.clear();
    return;
  }
  if (given && given->twins.size() == n) {
    out.tables = given;
  } else {
    out.own_tables = std::make_shared<const AnswerTables>(AnswerTablesOf(bacteria));
    out.tables = out.own_tables.get();
  }
  const AnswerTables& db = *out.tables;

  // The background's q from the database's sums; the rows' blanks among
  // the used tests are the database's masks within used_mask.
  const size_t used = tests.used.size();
  uint64_t used_mask = 0;
  std::vector<double> q(used);
  for (size_t u = 0; u < used; ++u) {
    const size_t t = static_cast<size_t>(tests.used[u] - 1);
    used_mask |= uint64_t{1} << t;
    q[u] = engine::BackgroundQ(static_cast<double>(db.percent[t]) / 100, static_cast<double>(db.known[t]));
    const double p = tests.answers[u] == Answer::kPositive ? q[u] : 1 - q[u];
    out.blank_change[t] = std::log(p) - std::log(0.5);
  }
  out.used_mask = used_mask;
  out.background = std::exp(engine::BackgroundLog(q, tests));

  out.L.resize(n);
  out.logs.resize(n);
  if (logs) {
    if (!in_place) std::memcpy(out.logs.data(), logs, n * sizeof(engine::LogFixed));
  } else {
    // One pass over the profiles: the log-likelihoods in the analysis's
    // fixed point (exact in any order, so the same as its own).
    const engine::CodeTables& tables = engine::Tables();
    std::vector<size_t> at(used);
    std::vector<const engine::LogFixed*> terms(used);
    for (size_t u = 0; u < used; ++u) {
      at[u] = ProfileIndex(tests.used[u]);
      terms[u] = tests.answers[u] == Answer::kPositive ? tables.plus : tables.minus;
    }
    // Four rows a time, each test's place and terms read once for them.
    unsigned char pad[4][kEngineTests];
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      const unsigned char* r0 = RowOf(bacteria[i].profile, pad[0]);
      const unsigned char* r1 = RowOf(bacteria[i + 1].profile, pad[1]);
      const unsigned char* r2 = RowOf(bacteria[i + 2].profile, pad[2]);
      const unsigned char* r3 = RowOf(bacteria[i + 3].profile, pad[3]);
      engine::LogFixed l0 = 0, l1 = 0, l2 = 0, l3 = 0;
      for (size_t u = 0; u < used; ++u) {
        const size_t p = at[u];
        const engine::LogFixed* term = terms[u];
        l0 += term[r0[p]];
        l1 += term[r1[p]];
        l2 += term[r2[p]];
        l3 += term[r3[p]];
      }
      out.logs[i] = l0;
      out.logs[i + 1] = l1;
      out.logs[i + 2] = l2;
      out.logs[i + 3] = l3;
    }
    for (; i < n; ++i) {
      const unsigned char* row = RowOf(bacteria[i].profile, pad[0]);
      engine::LogFixed log = 0;
      for (size_t u = 0; u < used; ++u) log += terms[u][row[at[u]]];
      out.logs[i] = log;
    }
  }
  // The first two by W as the pass goes.
  const engine::LogFixed* all_logs = out.logs.data();
  size_t first = 0, second = n;
  for (size_t i = 0; i < n; ++i) {
    const engine::LogFixed log = all_logs[i];
    out.L[i] = std::exp(engine::FromFixed(log));
    if (i == 0) continue;
    if (engine::RanksBefore(log, i, all_logs[first], first)) {
      second = first;
      first = i;
    } else if (second == n || engine::RanksBefore(log, i, all_logs[second], second)) {
      second = i;
    }
  }
  out.by_w.push_back(first);
  if (n > 1) out.by_w.push_back(second);
}

SetScores ScoreSet(const SampleLikelihoods& s, std::span<const size_t> members, bool once) {
  const SetQuery one[] = {{members, once}};
  return ScoreSets(s, one).front();
}

namespace {

struct SetSums {
  double in_L = 0, in_L_prime = 0, out_L = 0;
};

// The pass of ScoreSets over `C` sets, its sums held in registers.
template <size_t C>
double SumSets(const SampleLikelihoods& s, const bool* once, uint64_t* const* bits, size_t words, SetSums* sums) {
  auto has = [](const uint64_t* b, size_t i) { return (b[i >> 6] >> (i & 63)) & 1; };
  auto put = [](uint64_t* b, size_t i) { b[i >> 6] |= uint64_t{1} << (i & 63); };
  const size_t n = s.L.size();
  const std::span<const uint32_t> twin_of = s.tables ? s.twin_of() : std::span<const uint32_t>();
  const uint8_t* shared = s.tables ? s.tables->shared.data() : nullptr;
  double in_L[C + 1] = {}, in_L_prime[C + 1] = {}, out_L[C + 1] = {};
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double l = s.L[i];
    sum += l;
#pragma GCC unroll 4
    for (size_t j = 0; j < C; ++j) {
      const bool inside = has(bits[j], i);
      // A profile no other row has is counted as it comes.
      if (once[j] && shared[i]) {
        uint64_t* seen = bits[j] + words * (inside ? 1 : 2);
        if (has(seen, twin_of[i])) continue;
        put(seen, twin_of[i]);
      }
      // Adding a zero leaves a sum of positive terms as it was.
      in_L[j] += inside ? l : 0.0;
      out_L[j] += inside ? 0.0 : l;
      if (inside) in_L_prime[j] += s.LPrime(i);
    }
  }
  for (size_t j = 0; j < C; ++j) sums[j] = {in_L[j], in_L_prime[j], out_L[j]};
  return sum;
}

}  // namespace

std::vector<SetScores> ScoreSets(const SampleLikelihoods& s, std::span<const SetQuery> sets, double* all) {
  std::vector<SetScores> out(sets.size());
  const size_t n = s.L.size();
  if (all) *all = 0;
  if (n == 0 || sets.size() > kMostSets) return out;
  // The sets that take part, each with its members' bits and, with
  // `once`, the profiles seen on each side of it: a row counts only when
  // no row before it of the same profile is on its side of the set.
  const size_t words = (n + 63) / 64;
  size_t live[kMostSets];
  size_t count = 0;
  for (size_t k = 0; k < sets.size(); ++k)
    if (!sets[k].members.empty()) live[count++] = k;
  std::vector<uint64_t> bits(words * 3 * count, 0);
  bool once[kMostSets] = {};
  uint64_t* set_bits[kMostSets] = {};
  for (size_t j = 0; j < count; ++j) {
    once[j] = sets[live[j]].once;
    set_bits[j] = bits.data() + words * 3 * j;
    for (size_t m : sets[live[j]].members) set_bits[j][m >> 6] |= uint64_t{1} << (m & 63);
  }
  SetSums sums[kMostSets];
  double sum = 0;
  switch (count) {
    case 0: sum = SumSets<0>(s, once, set_bits, words, sums); break;
    case 1: sum = SumSets<1>(s, once, set_bits, words, sums); break;
    case 2: sum = SumSets<2>(s, once, set_bits, words, sums); break;
    case 3: sum = SumSets<3>(s, once, set_bits, words, sums); break;
    default: sum = SumSets<4>(s, once, set_bits, words, sums); break;
  }
  static_assert(kMostSets == 4, "a case for every count");
  if (all) *all = sum;
  for (size_t j = 0; j < count; ++j) {
    SetScores& o = out[live[j]];
    o.in_L = sums[j].in_L;
    o.in_L_prime = sums[j].in_L_prime;
    o.out_L = sums[j].out_L;
    const double whole = o.in_L + o.out_L;
    o.W = o.in_L / whole;
    o.Wb = o.in_L / (whole + s.background);
    o.Wv_prime = o.in_L_prime / (o.out_L + o.in_L_prime + s.background);
    o.Wv = std::min(o.Wb, o.Wv_prime);
  }
  return out;
}

}  // namespace vemko
