// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/answer.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <cstdlib>
#include <optional>

#include "engine/measures.h"
#include "system/number_format.h"

namespace vemko {
namespace {

// The floors of the answer kinds.
constexpr double kSpeciesFloor = 0.90, kGroupFloor = 0.80, kGenusFloor = 0.99, kEitherFloor = 0.99;
// Below this a species gives way to a wider set of a higher band.
constexpr double kFirmSpecies = 0.99;

// A smaller enumerator is the higher band here, so the comparison runs the opposite way to what
// the name suggests. Equal bands are not higher, so a wider set in the same band does not displace
// a species.
bool Higher(Verdict a, Verdict b) { return static_cast<int>(a) < static_cast<int>(b); }

// The members best by W first.
// Rows (ascending) in order of L, largest first, equal L in row order:
// a stable radix sort of the bits of L (positive doubles order as their
// bits).
void ByLRadix(const SampleLikelihoods& s, std::vector<size_t>& rows) {
  // Shifts 0, 11, 22, 33, 44 and 55 cover the 64 bits in at most six passes, the last one seeing
  // the 9 bits left.
  constexpr int kDigit = 11;
  constexpr size_t kBuckets = size_t{1} << kDigit;
  std::vector<std::pair<uint64_t, size_t>> keyed(rows.size()), other(rows.size());
  // The bits are inverted so that an ascending sort puts the largest L first while each stable
  // pass still leaves equal L in the order given.
  for (size_t k = 0; k < rows.size(); ++k) keyed[k] = {~std::bit_cast<uint64_t>(s.L[rows[k]]), rows[k]};
  std::vector<size_t> count(kBuckets);
  for (int shift = 0; shift < 64; shift += kDigit) {
    std::fill(count.begin(), count.end(), 0);
    for (const auto& e : keyed) ++count[(e.first >> shift) & (kBuckets - 1)];
    // When every key shares this digit the pass would move nothing, so it is skipped. Looking at
    // the first key is enough, but it needs at least one row, which the size test in InOrderOfW
    // ensures.
    if (count[(keyed.front().first >> shift) & (kBuckets - 1)] == keyed.size()) continue;
    size_t at = 0;
    // Turns counts into the start position of each bucket: 3, 0, 2 becomes 0, 3, 3.
    for (size_t& c : count) at += std::exchange(c, at);
    for (const auto& e : keyed) other[count[(e.first >> shift) & (kBuckets - 1)]++] = e;
    keyed.swap(other);
  }
  for (size_t k = 0; k < rows.size(); ++k) rows[k] = keyed[k].second;
}

}  // namespace

std::vector<size_t> InOrderOfW(const SampleLikelihoods& s, std::vector<size_t> rows) {
  if (rows.size() > 512 && std::is_sorted(rows.begin(), rows.end())) {
    ByLRadix(s, rows);
  } else {
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) { return s.L[a] > s.L[b]; });
  }
  // The best by W heads its set, whatever the rounding of L.
  auto at = std::find(rows.begin(), rows.end(), s.by_w.front());
  // Rotating, unlike swapping, leaves the others in their order: with 8 the best, 5, 3, 8 becomes
  // 8, 5, 3. A set without the best row stays as sorted.
  if (at != rows.end()) std::rotate(rows.begin(), at, at + 1);
  return rows;
}

namespace {

// Codes 100 to 200 hold 0 to 100 percent, so 173 gives 73; any other code means no known
// percentage. The code is read as unsigned because one above 127 could turn negative in a plain
// char.
std::optional<int> Percent(std::string_view profile, int test) {
  const unsigned char code = TestCode(profile, test);
  if (code < 100 || code > 200) return std::nullopt;
  return code - 100;
}

std::vector<int> Separating(std::string_view a, std::string_view b, std::string_view sample, int test_count) {
  const engine::SampleTests tests = engine::ReadSample(sample, test_count);
  std::vector<std::pair<int, int>> found;  // difference, test
  for (int t : tests.open) {
    const auto pa = Percent(a, t), pb = Percent(b, t);
    if (pa && pb && *pa != *pb) found.push_back({std::abs(*pa - *pb), t});
  }
  // Stable, so tests with equal differences stay in the order of the open tests. At most the first
  // three are returned.
  std::stable_sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first > y.first; });
  std::vector<int> out;
  for (size_t k = 0; k < found.size() && k < 3; ++k) out.push_back(found[k].second);
  return out;
}

}  // namespace

std::string_view AnswerLevelWord(AnswerLevel level) {
  switch (level) {
    case AnswerLevel::kSpecies: return "species";
    case AnswerLevel::kSpeciesGroup: return "species group";
    case AnswerLevel::kGenus: return "genus";
    case AnswerLevel::kEither: return "either";
    case AnswerLevel::kNone: break;
  }
  return "none";
}

std::string LoweredByBackgroundText(double background) {
  return "Lowered: the database's average bacterium takes " +
         FormatFixed(background * 100, background < 0.001 ? 3 : 2) + " % of the sum.";
}

std::string_view AnswerBandWord(const LabAnswer& a) {
  return IsAccepted(a.band) ? BandText(a.band) : BandText(Verdict::kNotIdentified);
}

LabAnswer DecideAnswer(const SampleLikelihoods& s, std::span<const std::string_view> names, const Taxa& taxa,
                       std::span<const BacteriumEntry> bacteria, std::string_view sample, int test_count) {
  LabAnswer out;
  out.used_tests = s.used_tests;
  // Must come before by_w is read, since there is no best row without likelihoods. The defaults
  // then stand: level none, score NaN, no members.
  if (s.L.empty()) {
    out.band = Verdict::kNoTests;
    return out;
  }
  const size_t b = s.by_w.front();
  out.best = b;
  out.blanks = s.Blanks(b);
  // The sets' scores do not depend on the order of their members: only the
  // set taken is put in order.
  const size_t single[] = {b};
  const std::vector<size_t> group = taxa.species.Rows(taxa.species_of[b]);
  const std::vector<size_t> genus = taxa.genera.Rows(taxa.genus_of[b]);
  const bool group_offered = group.size() >= 2;
  // The genus must add rows to the species group, and a database with a single genus could not
  // tell it from anything else.
  const bool genus_offered = genus.size() > group.size() && taxa.genera.size() >= 2;
  // A set not offered is passed empty instead of being dropped, so that scores 0, 1 and 2 stay
  // species, group and genus.
  const SetQuery sets[] = {{single, false},
                           {group_offered ? std::span<const size_t>(group) : std::span<const size_t>(), false},
                           {genus_offered ? std::span<const size_t>(genus) : std::span<const size_t>(), true}};
  double all = 0;
  const std::vector<SetScores> scores = ScoreSets(s, sets, &all);
  out.background_share = s.background / (all + s.background);
  out.species = scores[0];
  const SetScores& group_scores = scores[1];
  const SetScores& genus_scores = scores[2];
  // Being offered is tested first, so the score of an empty set never decides.
  const bool group_holds = group_offered && group_scores.Wv >= kGroupFloor;
  const bool genus_holds = genus_offered && genus_scores.Wv >= kGenusFloor;

  auto take = [&](AnswerLevel level, std::vector<size_t> members, const SetScores& scores, std::string name) {
    out.level = level;
    out.members = std::move(members);
    out.scores = scores;
    out.score = scores.Wv;
    out.band = VerdictFor(scores.Wv);
    out.names = {std::move(name)};
  };
  // The name is taken from the species' first row in the table, not from the best row, so it does
  // not change with the sample.
  auto take_group = [&] { take(AnswerLevel::kSpeciesGroup, InOrderOfW(s, group), group_scores, SpeciesName(names[taxa.species.first[taxa.species_of[b]]])); };
  auto take_genus = [&] { take(AnswerLevel::kGenus, InOrderOfW(s, genus), genus_scores, GenusName(names[taxa.genera.first[taxa.genus_of[b]]])); };

  const Verdict species_band = VerdictFor(out.species.Wv);
  // From .90 up to .99 a species yields only to a set that holds and reaches a higher band, the
  // group being asked before the genus. From .99 it always stands.
  if (out.species.Wv >= kSpeciesFloor) {
    if (out.species.Wv < kFirmSpecies && group_holds && Higher(VerdictFor(group_scores.Wv), species_band)) {
      take_group();
      out.gave_way = true;
    } else if (out.species.Wv < kFirmSpecies && genus_holds && Higher(VerdictFor(genus_scores.Wv), species_band)) {
      take_genus();
      out.gave_way = true;
    } else {
      take(AnswerLevel::kSpecies, {b}, out.species, std::string(names[b]));
    }
  } else if (group_holds) {
    // Below .90 the band no longer matters: a species at .70 with its group at .85 gives the
    // group, even if the genus scores .995.
    take_group();
  } else if (genus_holds) {
    take_genus();
  } else {
    // Members, scores and names are filled before the level is chosen, so that an answer of none
    // still shows the closest bacteria.
    std::vector<size_t> two(s.by_w.begin(), s.by_w.end());
    const SetScores pair = ScoreSet(s, two, false);
    out.members = two;
    out.scores = pair;
    for (size_t m : two) out.names.emplace_back(names[m]);
    if (two.size() == 2 && pair.Wv >= kEitherFloor) {
      out.level = AnswerLevel::kEither;
      out.score = pair.Wv;
      out.band = VerdictFor(pair.Wv);
    } else {
      out.level = AnswerLevel::kNone;
      out.score = NAN;
      out.band = Verdict::kNotIdentified;
    }
  }
  // Members are already best first, so the first two are the pair hardest to tell apart. The size
  // test guards the second index, as by_w may hold a single row.
  if (out.level != AnswerLevel::kSpecies && out.members.size() >= 2) {
    out.separating = Separating(bacteria[out.members[0]].profile, bacteria[out.members[1]].profile, sample, test_count);
  }
  return out;
}

}  // namespace vemko
