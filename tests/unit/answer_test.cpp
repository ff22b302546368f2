// SPDX-License-Identifier: GPL-3.0-or-later
// The answer a lab can sign, worked by hand on small tables: each kind of
// answer with its W, Wb, Wv' and the sums they come from.
#include "database/answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/analysis_block.h"
#include "engine/taxon_names.h"

namespace vemko {
namespace {

// A bacterium of `tests` tests: its name and percentages (-1: no value).
struct Row {
  std::string name;
  std::vector<int> percent;
};

// A 61-byte profile with the percentages of tests 1.. in their places.
std::string ProfileOf(const std::vector<int>& percent) {
  std::string p(kEngineTests, ' ');
  for (size_t t = 0; t < percent.size(); ++t) {
    if (percent[t] >= 0) p[ProfileIndex(static_cast<int>(t) + 1)] = static_cast<char>(100 + percent[t]);
  }
  return p;
}

// "+", "-" and "v" for tests 1.., blank for a test not done.
std::string SampleOf(const std::string& results) {
  std::string p(kEngineTests, ' ');
  for (size_t t = 0; t < results.size(); ++t) {
    const int code = results[t] == '+' ? 200 : results[t] == '-' ? 100 : results[t] == 'v' ? 150 : ' ';
    p[ProfileIndex(static_cast<int>(t) + 1)] = static_cast<char>(code);
  }
  return p;
}

struct Table {
  std::vector<std::string> names, profiles;
  std::vector<std::string_view> name_views;
  std::vector<BacteriumEntry> entries;
  Taxa taxa;
  explicit Table(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      names.push_back(r.name);
      profiles.push_back(ProfileOf(r.percent));
    }
    for (size_t i = 0; i < rows.size(); ++i) entries.push_back({static_cast<int>(i) + 1, names[i], profiles[i]});
    name_views.assign(names.begin(), names.end());
    taxa = TaxaOf(name_views);
  }
  LabAnswer Answer(const std::string& results, SampleLikelihoods* s = nullptr) const {
    const std::string sample = SampleOf(results);
    SampleLikelihoods own = LikelihoodsOf(entries, sample, kEngineTests);
    LabAnswer a = DecideAnswer(own, name_views, taxa, entries, sample, kEngineTests);
    if (s) *s = std::move(own);
    return a;
  }
};

std::vector<int> Same(int percent, int count = 12) { return std::vector<int>(static_cast<size_t>(count), percent); }
// Eleven tests at 99 % and the twelfth at `last`.
std::vector<int> LastAt(int last) {
  std::vector<int> p = Same(99);
  p.back() = last;
  return p;
}

const std::string kAllPlus(12, '+');
// The log terms are rounded to 2^-40 each.
constexpr double kClose = 1e-10;

void ExpectScores(const SetScores& got, double in_L, double in_L_prime, double out_L, double LB) {
  EXPECT_NEAR(got.in_L / in_L, 1, kClose);
  EXPECT_NEAR(got.in_L_prime / in_L_prime, 1, kClose);
  EXPECT_NEAR(got.out_L / out_L, 1, 1e-9);
  EXPECT_NEAR(got.W, in_L / (in_L + out_L), kClose);
  EXPECT_NEAR(got.Wb, in_L / (in_L + out_L + LB), kClose);
  EXPECT_NEAR(got.Wv_prime, in_L_prime / (out_L + in_L_prime + LB), kClose);
  EXPECT_DOUBLE_EQ(got.Wv, std::min(got.Wb, got.Wv_prime));
}

// Twelve tests, all +; A knows them at 99 %, B and C at 1 %. q of each
// test (0.99 + 0.01 + 0.01 + 0.5) / 4 = 0.3775.
TEST(Answer, SpeciesAtExcellent) {
  Table t({{"Alpha major", Same(99)}, {"Beta minor", Same(1)}, {"Gamma minor", Same(1)}});
  SampleLikelihoods s;
  LabAnswer a = t.Answer(kAllPlus, &s);
  const double LA = std::pow(0.99, 12), Lrest = 2 * std::pow(0.01, 12), LB = std::pow(0.3775, 12);
  EXPECT_NEAR(s.background / LB, 1, kClose);
  EXPECT_EQ(a.level, AnswerLevel::kSpecies);
  EXPECT_EQ(a.names, std::vector<std::string>{"Alpha major"});
  EXPECT_EQ(a.members, std::vector<size_t>{0});
  ExpectScores(a.scores, LA, LA, Lrest, LB);
  EXPECT_NEAR(a.score, LA / (LA + Lrest + LB), kClose);  // 0.9999906
  EXPECT_EQ(a.band, Verdict::kExcellent);
  EXPECT_FALSE(a.gave_way);
  EXPECT_TRUE(a.separating.empty());
}

// A's table knows 3 of the 12 tests done: its 9 blanks score 0.5 each by W
// and Wb, but the background's 1 - q = 1 - (0.99 + 0.99 + 0.5) / 3 in Wv'.
TEST(Answer, BlankCellsLowerTheSpecies) {
  std::vector<int> few = Same(-1);
  few[0] = few[1] = few[2] = 99;
  std::vector<int> other = Same(99);
  other[0] = other[1] = other[2] = 1;
  Table t({{"Alpha rara", few}, {"Beta x", other}, {"Gamma y", other}});
  const std::string results = "+++---------";
  SampleLikelihoods s;
  LabAnswer a = t.Answer(results, &s);
  const double q_known = (0.99 + 0.01 + 0.01 + 0.5) / 4, q_blank = (0.99 + 0.99 + 0.5) / 3;
  const double LB = std::pow(q_known, 3) * std::pow(1 - q_blank, 9);
  const double LA = std::pow(0.99, 3) * std::pow(0.5, 9), LA_prime = std::pow(0.99, 3) * std::pow(1 - q_blank, 9);
  const double Lrest = 2 * std::pow(0.01, 3) * std::pow(0.01, 9);
  EXPECT_EQ(a.level, AnswerLevel::kSpecies);
  ExpectScores(a.scores, LA, LA_prime, Lrest, LB);
  EXPECT_EQ(VerdictFor(a.scores.Wb), Verdict::kExcellent);  // 0.999996
  EXPECT_EQ(a.band, Verdict::kGood);                         // Wv' 0.948
  EXPECT_EQ(a.blanks, 9);
  EXPECT_EQ(a.used_tests, 12);
}

// Two biogroups of one species share the likelihood: neither reaches .90
// alone (0.663), together 0.998. q is 0.6225 for tests 1-11, 0.5 for 12.
TEST(Answer, SpeciesGroupWhereTheBiogroupsShare) {
  Table t({{"Yersinia enterocolitica biogr. 1A", Same(99)},
           {"Yersinia enterocolitica biogr. 2", LastAt(50)},
           {"Zeta rara", Same(1)}});
  LabAnswer a = t.Answer(kAllPlus);
  const double L1 = std::pow(0.99, 12), L2 = std::pow(0.99, 11) * 0.5, LZ = std::pow(0.01, 12);
  const double LB = std::pow(0.6225, 11) * 0.5;
  EXPECT_EQ(a.level, AnswerLevel::kSpeciesGroup);
  EXPECT_EQ(a.names, std::vector<std::string>{"Yersinia enterocolitica"});
  EXPECT_EQ(a.members, (std::vector<size_t>{0, 1}));
  ExpectScores(a.species, L1, L1, L2 + LZ, LB);
  ExpectScores(a.scores, L1 + L2, L1 + L2, LZ, LB);
  EXPECT_EQ(a.band, Verdict::kVeryGood);
  EXPECT_FALSE(a.gave_way);
  EXPECT_EQ(a.separating, std::vector<int>{});  // test 12 is done
}

// Good for the species (0.950) gives way to its group at Very good
// (0.998); the species stays the most likely.
TEST(Answer, GoodSpeciesGivesWayToItsGroup) {
  Table t({{"Yersinia enterocolitica biogr. 1A", Same(99)},
           {"Yersinia enterocolitica biogr. 2", LastAt(5)},
           {"Zeta rara", Same(1)}});
  LabAnswer a = t.Answer(kAllPlus);
  const double L1 = std::pow(0.99, 12), L2 = std::pow(0.99, 11) * 0.05, LZ = std::pow(0.01, 12);
  const double LB = std::pow(0.6225, 11) * ((0.99 + 0.05 + 0.01 + 0.5) / 4);
  ExpectScores(a.species, L1, L1, L2 + LZ, LB);
  EXPECT_EQ(VerdictFor(a.species.Wv), Verdict::kGood);
  EXPECT_EQ(a.level, AnswerLevel::kSpeciesGroup);
  EXPECT_TRUE(a.gave_way);
  EXPECT_EQ(a.best, 0u);
  ExpectScores(a.scores, L1 + L2, L1 + L2, LZ, LB);
  EXPECT_EQ(a.band, Verdict::kVeryGood);
}

// Three Kluyvera rows, two of them of one profile: the genus's sums count
// that profile once (L1 + L2 over L1 + L2 + LZ + LB, 0.99309), W and the
// ranking count it twice. q is (3 x 0.99 + 0.01 + 0.5) / 5 = 0.696 for
// tests 1-11, (0.99 + 2 x 0.5 + 0.01 + 0.5) / 5 = 0.5 for 12.
TEST(Answer, GenusCountsRowsOfOneProfileOnce) {
  Table t({{"Kluyvera ascorbata", Same(99)},
           {"Kluyvera cryocrescens", LastAt(50)},
           {"Kluyvera georgiana", LastAt(50)},
           {"Zeta rara", Same(1)}});
  SampleLikelihoods s;
  LabAnswer a = t.Answer(kAllPlus, &s);
  const double L1 = std::pow(0.99, 12), L2 = std::pow(0.99, 11) * 0.5, LZ = std::pow(0.01, 12);
  const double LB = std::pow(0.696, 11) * 0.5;
  EXPECT_NEAR(s.L[0] / (s.L[0] + s.L[1] + s.L[2] + s.L[3]), L1 / (L1 + 2 * L2 + LZ), kClose);  // W 0.497
  EXPECT_EQ(a.level, AnswerLevel::kGenus);
  EXPECT_EQ(a.names, std::vector<std::string>{"Kluyvera"});
  EXPECT_EQ(a.members, (std::vector<size_t>{0, 1, 2}));
  ExpectScores(a.scores, L1 + L2, L1 + L2, LZ, LB);
  EXPECT_EQ(a.band, Verdict::kVeryGood);
}

// The same profiles under two genera: no species, no group, no genus to
// offer; the best two hold 0.998.
TEST(Answer, EitherOfTwo) {
  Table t({{"Escherichia coli", Same(99)}, {"Enterobacter pulveris 601/05T", LastAt(50)}, {"Zeta rara", Same(1)}});
  std::string results = kAllPlus;
  LabAnswer a = t.Answer(results);
  const double L1 = std::pow(0.99, 12), L2 = std::pow(0.99, 11) * 0.5, LZ = std::pow(0.01, 12);
  const double LB = std::pow(0.6225, 11) * 0.5;
  EXPECT_EQ(a.level, AnswerLevel::kEither);
  EXPECT_EQ(a.names, (std::vector<std::string>{"Escherichia coli", "Enterobacter pulveris 601/05T"}));
  ExpectScores(a.scores, L1 + L2, L1 + L2, LZ, LB);
  EXPECT_EQ(a.band, Verdict::kVeryGood);
  EXPECT_FALSE(IsIdentification(a));
}

// Three tests done: the background (0.6225^3) keeps even the pair at
// 0.889; the closest two are named with the tests that part them, most
// different first (12: 99 against 50; 4-11 are alike).
TEST(Answer, NotIdentifiedNamesTheClosestTwo) {
  std::vector<int> second = LastAt(50);
  second[3] = 70;
  Table t({{"Escherichia coli", Same(99)}, {"Enterobacter pulveris", second}, {"Zeta rara", Same(1)}});
  LabAnswer a = t.Answer("+++");
  const double L = std::pow(0.99, 3), LZ = std::pow(0.01, 3), LB = std::pow(0.6225, 3);
  EXPECT_EQ(a.level, AnswerLevel::kNone);
  EXPECT_EQ(a.names, (std::vector<std::string>{"Escherichia coli", "Enterobacter pulveris"}));
  ExpectScores(a.scores, 2 * L, 2 * L, LZ, LB);
  EXPECT_TRUE(std::isnan(a.score));
  EXPECT_EQ(a.band, Verdict::kNotIdentified);
  EXPECT_EQ(a.separating, (std::vector<int>{12, 4}));
}

TEST(Answer, NoResultHasNoNames) {
  Table t({{"Escherichia coli", Same(99)}, {"Zeta rara", Same(1)}});
  LabAnswer a = t.Answer("   vv");
  EXPECT_EQ(a.level, AnswerLevel::kNone);
  EXPECT_TRUE(a.names.empty());
  EXPECT_TRUE(std::isnan(a.score));
  EXPECT_EQ(a.band, Verdict::kNoTests);
  EXPECT_EQ(AnswerBandWord(a), "Not identified");
}

// One genus in the whole database: no genus answer to offer.
TEST(Answer, NoGenusAnswerInADatabaseOfOneGenus) {
  Table t({{"Kluyvera ascorbata", Same(99)}, {"Kluyvera cryocrescens", LastAt(50)}, {"Kluyvera georgiana", Same(1)}});
  LabAnswer a = t.Answer(kAllPlus);
  EXPECT_EQ(a.level, AnswerLevel::kEither);
}

// The sums of a set row by row, as written out: the reference of the
// scores' one pass.
SetScores PlainScores(const SampleLikelihoods& s, const std::vector<size_t>& members, bool once,
                      const std::vector<uint32_t>& twins) {
  const size_t n = s.L.size();
  std::vector<char> in(n, 0), seen_in(n, 0), seen_out(n, 0);
  for (size_t m : members) in[m] = 1;
  SetScores out;
  for (size_t i = 0; i < n; ++i) {
    if (once) {
      std::vector<char>& seen = in[i] ? seen_in : seen_out;
      if (seen[twins[i]]) continue;
      seen[twins[i]] = 1;
    }
    double change = 0;
    for (int t = 1; t <= kEngineTests; ++t)
      if ((s.Blank(i) >> (t - 1)) & 1) change += s.blank_change[static_cast<size_t>(t - 1)];
    const double l_prime = s.Blank(i) ? std::exp(engine::FromFixed(s.logs[i]) + change) : s.L[i];
    if (in[i]) {
      out.in_L += s.L[i];
      out.in_L_prime += l_prime;
    } else {
      out.out_L += s.L[i];
    }
  }
  return out;
}

// Random tables of two genera (one of more than 512 rows), copies of rows
// among them, short and blank cells: the likelihoods from the analysis's
// own pass equal the answer's, every set's scores equal the sums written
// out, and the sets' order is that of a stable sort by L.
TEST(Answer, ShortcutsEqualTheirReference) {
  std::mt19937 rng(61);
  const int codes[] = {' ', 100, 101, 105, 110, 150, 190, 195, 199, 200, '?'};
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> names, profiles;
    const size_t n = 1300 + static_cast<size_t>(round) * 7;
    for (size_t i = 0; i < n; ++i) {
      names.push_back((i % 3 == 0 ? "Beta s" : "Alpha s") + std::to_string(i % 5));
      if (i > 10 && rng() % 4 == 0) {
        profiles.push_back(profiles[rng() % i]);
        continue;
      }
      std::string p(kEngineTests, ' ');
      for (char& c : p) c = static_cast<char>(codes[rng() % std::size(codes)]);
      if (rng() % 20 == 0) p.resize(rng() % kEngineTests);
      profiles.push_back(p);
    }
    std::vector<BacteriumEntry> entries;
    for (size_t i = 0; i < n; ++i) entries.push_back({static_cast<int>(i) + 1, names[i], profiles[i]});
    const std::vector<std::string_view> name_views(names.begin(), names.end());
    const Taxa taxa = TaxaOf(name_views);
    const AnswerTables tables = AnswerTablesOf(entries);
    for (int k = 0; k < 12; ++k) {
      std::string results(kEngineTests, ' ');
      for (int t = 0; t < 14 + k; ++t) results[rng() % kEngineTests] = "+-v"[rng() % 3];
      const std::string sample = SampleOf(results);
      const std::string_view view = sample;
      std::vector<engine::LogFixed> logs(n);
      engine::LogFixed* const into[] = {logs.data()};
      AnalyseBlock(entries, {&view, 1}, kEngineTests, 5, into);
      const SampleLikelihoods own = LikelihoodsOf(entries, sample, kEngineTests);
      SampleLikelihoods handed;
      LikelihoodsInto(entries, sample, kEngineTests, &tables, handed, logs.data());
      ASSERT_FALSE(own.L.empty());
      EXPECT_EQ(handed.logs, own.logs);
      EXPECT_EQ(handed.L, own.L);
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(handed.Blank(i), own.Blank(i)) << i;
      EXPECT_EQ(handed.by_w, own.by_w);
      EXPECT_EQ(handed.background, own.background);

      const size_t b = own.by_w.front();
      const std::vector<size_t> single = {b}, group = taxa.species.Rows(taxa.species_of[b]),
                                genus = taxa.genera.Rows(taxa.genus_of[b]);
      const SetQuery sets[] = {{single, false}, {group, false}, {genus, true}};
      double all = 0;
      const std::vector<SetScores> got = ScoreSets(own, sets, &all);
      double want_all = 0;
      for (double l : own.L) want_all += l;
      EXPECT_EQ(all, want_all);
      for (size_t j = 0; j < 3; ++j) {
        const SetScores want = PlainScores(own, j == 0 ? single : j == 1 ? group : genus, j == 2, tables.twins);
        EXPECT_EQ(got[j].in_L, want.in_L) << j;
        EXPECT_EQ(got[j].in_L_prime, want.in_L_prime) << j;
        EXPECT_EQ(got[j].out_L, want.out_L) << j;
      }

      const std::vector<size_t> alpha = taxa.genera.Rows(taxa.genus_of[1]);
      ASSERT_GT(alpha.size(), 512u);
      std::vector<size_t> want = alpha;
      std::stable_sort(want.begin(), want.end(), [&](size_t x, size_t y) { return own.L[x] > own.L[y]; });
      auto at = std::find(want.begin(), want.end(), b);
      if (at != want.end()) std::rotate(want.begin(), at, at + 1);
      EXPECT_EQ(InOrderOfW(own, alpha), want);
      EXPECT_EQ(DecideAnswer(handed, name_views, taxa, entries, sample, kEngineTests).members,
                DecideAnswer(own, name_views, taxa, entries, sample, kEngineTests).members);
    }
  }
}

TEST(TaxonNames, SpeciesAndGenus) {
  const struct {
    const char* name;
    const char* species;
    const char* genus;
  } cases[] = {
      {"Yersinia enterocolitica biogr. 1A", "Yersinia enterocolitica", "Yersinia"},
      {"Yersinia enterocolitica biogroup 2", "Yersinia enterocolitica", "Yersinia"},
      {"Enterobacter cloacae ssp. dissolvens", "Enterobacter cloacae", "Enterobacter"},
      {"Enterobacter cloacae subsp. cloacae", "Enterobacter cloacae", "Enterobacter"},
      {"Bacillus cereus biovar anthracis", "Bacillus cereus", "Bacillus"},
      {"Citrobacter koseri (C. diversus)", "Citrobacter koseri", "Citrobacter"},
      {"Enterobacter helveticus 513/05T", "Enterobacter helveticus", "Enterobacter"},
      {"Enterobacter radicincitans D5/23T", "Enterobacter radicincitans", "Enterobacter"},
      {"Kluyvera sp. nov. strain 090646T", "Kluyvera sp. nov.", "Kluyvera"},
      {"Salmonella I", "Salmonella I", "Salmonella"},
      {"Salmonella III-Arizona", "Salmonella III-Arizona", "Salmonella"},
      {"Salmonella paratyphi A", "Salmonella paratyphi A", "Salmonella"},
      {"Enteric Group 137", "Enteric Group 137", "Enteric Group 137"},
      {"CDC group EF-4a", "CDC group EF-4a", "CDC group EF-4a"},
      {"Escherichia coli", "Escherichia coli", "Escherichia"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpeciesName(c.name), c.species) << c.name;
    EXPECT_EQ(GenusName(c.name), c.genus) << c.name;
  }
  EXPECT_EQ(WithGenusInitial("Citrobacter freundii"), "C. freundii");
  EXPECT_EQ(WithGenusInitial("Enteric Group 137"), "Enteric Group 137");
}

// An unnamed group never pools with a named genus, nor the Salmonella
// rows apart.
TEST(TaxonNames, TaxaOfADatabase) {
  const std::vector<std::string_view> names = {"Salmonella I", "Salmonella II", "Enteric Group 137", "Enteric Group 69",
                                          "Yersinia enterocolitica biogr. 1A", "Yersinia enterocolitica biogr. 2"};
  Taxa t = TaxaOf(names);
  EXPECT_EQ(t.genera.Rows(t.genus_of[0]), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(t.genera.Rows(t.genus_of[2]), std::vector<size_t>{2});
  EXPECT_EQ(t.species.Rows(t.species_of[0]), std::vector<size_t>{0});
  EXPECT_EQ(t.species.Rows(t.species_of[4]), (std::vector<size_t>{4, 5}));
  EXPECT_EQ(t.genera.size(), 4u);
}

// Names from a few words, with doubled and leading blanks, qualifiers,
// brackets, strains, unnamed groups and very long names; profiles from a
// few codes with trailing blanks and short ones. Enough rows for the
// large database's threads: the groups and twins are those a plain map by
// each name's key and each trimmed profile gives.
TEST(TaxonNames, TaxaAndTwinsOfALargeDatabaseAsAPlainMapGivesThem) {
  std::mt19937 rng(3207);
  const char* words[] = {"Yersinia", "yersinia", "enterocolitica", "ssp.", "Biogr.", "(C.", "strain", "513/05T",
                         "CDC", "group", "Enteric", "Group", "EF-4", "1A", "x", "T"};
  const size_t n = 60000;
  std::vector<std::string> names(n), profiles(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t count = rng() % 8 == 0 ? 14 + rng() % 6 : rng() % 5;
    if (rng() % 9 == 0) names[i] += ' ';
    for (size_t w = 0; w < count; ++w) {
      if (w) names[i] += rng() % 9 == 0 ? "  " : " ";
      names[i] += words[rng() % 16];
    }
    const size_t length = rng() % 10 == 0 ? rng() % kEngineTests : kEngineTests;
    for (size_t c = 0; c < length; ++c) profiles[i] += c < 55 ? "\x64\xC8"[rng() % 2 * (rng() % 40 == 0)] : " \x64"[rng() % 2];
  }
  std::vector<std::string_view> views(names.begin(), names.end());
  std::vector<BacteriumEntry> entries;
  for (size_t i = 0; i < n; ++i) entries.push_back({static_cast<int>(i) + 1, names[i], profiles[i]});
  const auto plain = [&](std::string (*key_of)(std::string_view)) {
    std::map<std::string, uint32_t> id;
    std::vector<uint32_t> ids;
    for (std::string_view name : views) ids.push_back(id.emplace(key_of(name), static_cast<uint32_t>(id.size())).first->second);
    return ids;
  };
  const Taxa t = TaxaOf(views);
  EXPECT_EQ(t.species_of, plain(SpeciesName));
  EXPECT_EQ(t.genus_of, plain(GenusName));
  std::map<std::string_view, uint32_t> first;
  std::vector<uint32_t> twins;
  for (size_t i = 0; i < n; ++i) {
    std::string_view p = profiles[i];
    while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
    twins.push_back(first.emplace(p, static_cast<uint32_t>(i)).first->second);
  }
  EXPECT_EQ(TwinsOf(entries), twins);
}

}  // namespace
}  // namespace vemko
