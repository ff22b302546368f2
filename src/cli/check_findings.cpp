// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/check_findings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "cli/identify_batch.h"
#include "engine/analysis.h"

namespace vemko::cli {
namespace {

// A test's value: the code where it is one (100 to 200), else 0.
unsigned KnownCode(std::string_view profile, int t, int test_count) {
  // A profile shorter than the place TestIndex gives reads as a blank, which lies below 100 and so
  // comes back as 0, unknown. The cast to unsigned char is needed where char is signed: a stored
  // 200 would otherwise read as -56 and fail the range test.
  size_t at = TestIndex(t, test_count);
  unsigned code = at < profile.size() ? static_cast<unsigned char>(profile[at]) : ' ';
  return code >= 100 && code <= 200 ? code : 0;
}

}  // namespace

size_t CheckFindings::NotIdentifying() const {
  size_t n = 0;
  for (const SelfCheck& s : self) n += s.identifies ? 0 : 1;
  return n;
}

// Equal profiles count once per group, however many bacteria share them. The pairs are taken from
// their counters and not from the lists, because the lists stop growing at kListedPairs.
size_t CheckFindings::Count() const {
  return NotIdentifying() + identical.size() + not_separated_count + few_shared_count + unknown_tests.size() +
         single_tests.size() + without_profile.size() +
         repeated_profiles.size();
}

std::string MedianStrain(std::string_view profile, int test_count) {
  // The sample starts as all blanks, and the loop writes only where KnownCode gives a value, so an
  // unknown test keeps its blank.
  std::string sample(SampleLength(test_count), ' ');
  for (int t = 1; t <= test_count; ++t)
    if (unsigned code = KnownCode(profile, t, test_count))
      sample[TestIndex(t, test_count)] = static_cast<char>(code >= kVariableCode ? kPositiveCode : kNegativeCode);
  return sample;
}

CheckFindings CheckDatabase(const Database& db, int jobs) {
  CheckFindings out;
  out.without_profile = db.without_profile;
  out.repeated_profiles = db.repeated_profiles;
  const size_t n = db.bacteria.size();
  const int tests = db.test_count();
  // The known values, test by test, 0 where unknown.
  std::vector<std::vector<uint8_t>> known(n, std::vector<uint8_t>(static_cast<size_t>(std::max(tests, 0))));
  for (size_t i = 0; i < n; ++i)
    for (int t = 1; t <= tests; ++t)
      known[i][static_cast<size_t>(t - 1)] = static_cast<uint8_t>(KnownCode(db.bacteria[i].profile, t, tests));

  // Sized before the threads start, so that each of them writes its own element and the vector
  // never moves under them. The other data they share, db and known, is only read.
  out.self.resize(n);
  ParallelFor(n, jobs, [&](size_t i, IdentifyScratch& scratch) {
    SelfCheck& s = out.self[i];
    s.bacterium = i;
    for (uint8_t v : known[i]) s.known += v ? 1 : 0;
    const Identification identified = Identify(db, MedianStrain(db.bacteria[i].profile, tests), n, scratch);
    const Analysis& a = identified.analysis;
    // Rank, W and Wb keep their zeros when the bacterium is not among the ranked ones, so rank 0
    // stays distinct from first place, which is 1.
    for (size_t r = 0; r < a.ranked.size(); ++r)
      if (a.ranked[r].index == i) {
        s.rank = static_cast<int>(r) + 1;
        s.W = a.ranked[r].W;
        s.Wb = a.ranked[r].Wb;
      }
    // The answer's rule, as for any sample: the species, at Excellent.
    const LabAnswer& answer = identified.answer;
    s.identifies = answer.level == AnswerLevel::kSpecies && answer.best == i && answer.band == Verdict::kExcellent;
  });

  // Equal profiles, by their bytes at the tests' places.
  std::map<std::vector<uint8_t>, std::vector<size_t>> groups;
  // The lowest index holding the same profile: i rises, so the front of a group is its first
  // member. If bacteria 2 and 5 are equal, both get 2, and comparing two entries tells whether a
  // pair is identical.
  std::vector<size_t> group_of(n);
  for (size_t i = 0; i < n; ++i) {
    std::vector<uint8_t> key(static_cast<size_t>(std::max(tests, 0)));
    for (int t = 1; t <= tests; ++t) {
      size_t at = TestIndex(t, tests);
      const std::string_view p = db.bacteria[i].profile;
      // The raw byte is compared here, not the value from KnownCode, so two profiles that mark an
      // unknown test with different bytes fall into different groups.
      key[static_cast<size_t>(t - 1)] = static_cast<uint8_t>(at < p.size() ? p[at] : ' ');
    }
    auto& g = groups[key];
    g.push_back(i);
    group_of[i] = g.front();
  }
  for (auto& [key, members] : groups)
    if (members.size() > 1) out.identical.push_back(members);
  // The map runs in the order of the profile bytes. Sorting puts the groups in order of their
  // first bacterium; the members within each group already rise.
  std::sort(out.identical.begin(), out.identical.end());

  // Every pair, in blocks of rows shared out to the threads; each list
  // keeps its first kListedPairs, in order, and counts the rest.
  constexpr size_t kBlockRows = 64;
  auto keep = [](std::vector<PairFinding>& list, const std::vector<PairFinding>& row) {
    for (const PairFinding& f : row)
      if (list.size() < kListedPairs) list.push_back(f);
  };
  // Working in blocks limits how many unmerged rows are held at once: 150 bacteria give blocks of
  // 64, 64 and 22 rows. Each row has its own lists, so the threads need no lock.
  for (size_t start = 0; start < n; start += kBlockRows) {
    const size_t rows = std::min(kBlockRows, n - start);
    std::vector<std::vector<PairFinding>> apart(rows), few(rows);
    ParallelFor(rows, jobs, [&](size_t r, IdentifyScratch&) {
      const size_t i = start + r;
      for (size_t j = i + 1; j < n; ++j) {
        if (group_of[i] == group_of[j]) continue;
        PairFinding f{i, j, 0, 0};
        for (size_t t = 0; t < known[i].size(); ++t) {
          if (!known[i][t] || !known[j][t]) continue;
          ++f.shared;
          f.widest = std::max(f.widest, std::abs(int{known[i][t]} - int{known[j][t]}));
        }
        // Known values of 120 and 169 differ by 49 and do not separate a pair; 120 and 170 do. A
        // pair can enter both lists, for example with three shared tests and a widest difference
        // of 20. With no shared test it enters only the second, since widest is then 0 without any
        // comparison behind it.
        if (f.shared > 0 && f.widest < kSeparatingPoints) apart[r].push_back(f);
        if (f.shared < kFairSharedTests) few[r].push_back(f);
      }
    });
    // Merged row by row after the threads are done, so the lists come out in order of a, then b,
    // whatever the number of jobs.
    for (size_t r = 0; r < rows; ++r) {
      out.not_separated_count += apart[r].size();
      out.few_shared_count += few[r].size();
      keep(out.not_separated, apart[r]);
      keep(out.few_shared, few[r]);
    }
  }

  for (int t = 1; t <= tests; ++t) {
    // one holds the last bacterium that knows the test, so it names the sole one only when count
    // is 1.
    size_t count = 0, one = 0;
    for (size_t i = 0; i < n; ++i)
      if (known[i][static_cast<size_t>(t - 1)]) {
        ++count;
        one = i;
      }
    if (count == 0) out.unknown_tests.push_back(t);
    if (count == 1) out.single_tests.emplace_back(t, one);
  }
  return out;
}

}  // namespace vemko::cli
