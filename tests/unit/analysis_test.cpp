// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis_block.h"
#include "engine/gain_product.h"

namespace vemko {
namespace {

// A code is 100 plus a percentage, so 190 stands for .9; a sample uses the two ends for its
// answers, and 150 for a variable result, which does not count as an answer. The casts are needed
// because 150 and 200 do not fit a signed char.
constexpr char kPlus = static_cast<char>(200);
constexpr char kMinus = static_cast<char>(100);
constexpr char kVariable = static_cast<char>(150);

// A 61-byte profile, blank but for the given (test, code) pairs.
std::string Profile(std::initializer_list<std::pair<int, int>> codes) {
  std::string p(kEngineTests, ' ');
  for (auto [test, code] : codes) p[ProfileIndex(test)] = static_cast<char>(code);
  return p;
}

// Keeps the profiles alive beside the entries that view them.
struct Matrix {
  std::vector<std::string> profiles;
  std::vector<int> records;
  std::vector<BacteriumEntry> entries;
  void Add(int record, std::string profile) {
    records.push_back(record);
    profiles.push_back(std::move(profile));
    Refresh();
  }
  void Refresh() {
    records.resize(profiles.size(), 0);
    entries.clear();
    for (size_t i = 0; i < profiles.size(); ++i) entries.push_back({records[i], "name", profiles[i]});
  }
  Analysis Fast(const std::string& sample, size_t top_k = 10, int tests = kEngineTests) const {
    return Analyse(entries, sample, tests, top_k);
  }
  // The sample analysed in a block, among others.
  Analysis InBlock(const std::string& sample, size_t top_k = 10, int tests = kEngineTests) const {
    const std::string other(kEngineTests, kPlus);
    std::vector<std::string_view> block(kBlockSamples, other);
    block[kBlockSamples / 2] = sample;
    return AnalyseBlock(entries, block, tests, top_k)[kBlockSamples / 2];
  }
};

// Three bacteria over six tests. The sample: 1 +, 2 -, 3 +, 4 variable,
// 6 +; test 5 open and known to some; test 2's code 100 and test 3's
// 200 are held at 0.01 and 0.99, B has no value for 3 and 5, C a damaged
// byte on 5.
struct HandMatrix : Matrix {
  HandMatrix() {
    Add(11, Profile({{1, 190}, {2, 100}, {3, 200}, {4, 150}, {5, 180}, {6, 199}}));  // A
    Add(12, Profile({{1, 120}, {2, 150}, {4, 110}, {6, 101}}));                      // B
    Add(13, Profile({{1, 150}, {2, 170}, {3, 140}, {4, 190}, {5, 250}}));            // C
  }
  // Test 4 is done but variable: it adds nothing to the likelihoods, yet is no longer offered as a
  // next test.
  const std::string sample = Profile({{1, 200}, {2, 100}, {3, 200}, {4, 150}, {6, 200}});
};

TEST(Analysis, ThreeBacteriaWorkedByHand) {
  HandMatrix m;
  Analysis a = m.Fast(m.sample);
  EXPECT_EQ(a.used_tests, 4);
  ASSERT_EQ(a.ranked.size(), 3u);
  // L: A .9 * .99 * .99 * .99, B .2 * .5 * .5 * .01 (3 unknown), C .5 * .3 * .4 * .5 (6 unknown).
  struct Want { size_t index; double W, modal, d, z; int n; double L; };
  const Want want[] = {
      {0, 0.9662524421337264, 1.0, 0.05074445782546108, -0.37278251020747377, 4, 0.8732691},
      {2, 0.03319431921272813, 0.28571428571428575, 0.6055300708194984, 1.9245008972987536, 3, 0.03},
      {1, 0.0005532386535454687, 0.002525252525252525, 0.7895357285561349, 5.59810296734702, 3, 0.0005},
  };
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Score& s = a.ranked[k];
    EXPECT_EQ(s.index, want[k].index);
    EXPECT_EQ(s.record, static_cast<int>(want[k].index) + 11);
    EXPECT_NEAR(s.W, want[k].W, 1e-10);
    EXPECT_NEAR(s.modal, want[k].modal, 1e-10);
    EXPECT_NEAR(s.d, want[k].d, 1e-12);
    EXPECT_NEAR(s.z, want[k].z, 1e-10);
    EXPECT_EQ(s.n, want[k].n);
    EXPECT_NEAR(s.log_likelihood, std::log(want[k].L), 1e-10);
  }
  // The background class, over the bacteria that know each test (p
  // unclamped): q1 = (.9 + .2 + .5 + .5) / 4, q2 = (0 + .5 + .7 + .5) / 4,
  // q3 = (1 + .4 + .5) / 3 (B unknown), q6 = (.99 + .01 + .5) / 3 (C
  // unknown); L_B = q1 (1 - q2) q3 q6 = .0955937..., near a tenth of the sum.
  const double sum = 0.8732691 + 0.03 + 0.0005, background = 0.09559375;
  EXPECT_NEAR(a.background, background / (sum + background), 1e-7);
  EXPECT_NEAR(a.background, 0.09565469638980476, 1e-10);
  EXPECT_NEAR(a.ranked[0].Wb, 0.8738258581455174, 1e-10);
  EXPECT_NEAR(a.ranked[1].Wb, 0.030019126686568344, 1e-10);
  // W .966 alone is Good; Wb .874 makes it Acceptable.
  EXPECT_EQ(a.verdict_by_w, Verdict::kGood);
  EXPECT_EQ(a.verdict, Verdict::kAcceptable);
  EXPECT_TRUE(LoweredByBackground(a));
  EXPECT_FALSE(a.atypical);
  {
    SCOPED_TRACE("test 5 + as well: A .8, B and C unknown there, q5 = (.8 + .5) / 2");
    std::string with_5 = m.sample;
    with_5[ProfileIndex(5)] = kPlus;
    Analysis c = m.Fast(with_5);
    EXPECT_NEAR(c.ranked[0].W, 0.9786374258179359, 1e-10);
    EXPECT_NEAR(c.ranked[0].Wb, 0.900276010198399, 1e-10);
    EXPECT_NEAR(c.background, 0.08007195877885331, 1e-10);
    EXPECT_EQ(c.verdict, Verdict::kGood);
    EXPECT_FALSE(LoweredByBackground(c));
  }
  // Test 4 was done (variable): only test 5 is open and known to some
  // bacterium.
  ASSERT_EQ(a.next_tests.size(), 1u);
  EXPECT_EQ(a.next_tests[0].test, 5);
  EXPECT_NEAR(a.next_tests[0].gain, 0.010407862701029988, 1e-10);
  // With test 4 not done, it is the better one to do.
  std::string without_4 = m.sample;
  without_4[ProfileIndex(4)] = ' ';
  Analysis b = m.Fast(without_4);
  ASSERT_EQ(b.next_tests.size(), 2u);
  EXPECT_EQ(b.next_tests[0].test, 4);
  EXPECT_NEAR(b.next_tests[0].gain, 0.01742817235133625, 1e-10);
  EXPECT_EQ(b.next_tests[1].test, 5);
  // Flipping 1 leaves A first; 2 and 3 bring C first, 6 brings B.
  EXPECT_EQ(a.rests_on, (std::vector<int>{2, 3, 6}));
}

TEST(Analysis, ClampsAndUnknownCodes) {
  // Each pair gives the same likelihood for a + answer: codes at and past
  // the ends are held at 0.01 and 0.99; blanks and damaged bytes count 0.5.
  const std::pair<int, int> same[] = {{100, 101}, {200, 199}, {' ', 150}, {0, 150}, {31, 150},
                                      {99, 150},  {201, 150}, {255, 150}};
  for (auto [code, equal] : same) {
    SCOPED_TRACE(code);
    Matrix m;
    m.Add(1, Profile({{7, code}}));
    m.Add(2, Profile({{7, equal}}));
    m.Add(3, Profile({{7, 180}}));
    Analysis a = m.Fast(Profile({{7, 200}}));
    ASSERT_EQ(a.ranked.size(), 3u);
    double w[3];
    // The ranking is sorted by score, so the shares are put back in input order; the default top_k
    // of 10 covers all three, which fills every slot of w.
    for (const Score& s : a.ranked) w[s.index] = s.W;
    EXPECT_DOUBLE_EQ(w[0], w[1]);
  }
}

TEST(Analysis, EqualScoresKeepInputOrder) {
  // The same three factors in other tests: equal likelihoods exactly, so
  // the earlier bacterium ranks first whatever order the terms are summed in.
  Matrix m;
  m.Add(1, Profile({{1, 130}, {2, 160}, {3, 170}}));
  m.Add(2, Profile({{1, 170}, {2, 130}, {3, 160}}));
  m.Add(3, Profile({{1, 160}, {2, 170}, {3, 130}}));
  m.Add(4, Profile({{1, 120}, {2, 120}, {3, 120}}));
  Analysis a = m.Fast(Profile({{1, 200}, {2, 200}, {3, 200}}));
  ASSERT_EQ(a.ranked.size(), 4u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(a.ranked[k].index, k);
  // Compared exactly, not within a tolerance: a difference in the last bit from summing in another
  // order would already break the tie.
  EXPECT_EQ(a.ranked[0].W, a.ranked[1].W);
  EXPECT_EQ(a.ranked[1].W, a.ranked[2].W);
  // Flipping 1 leaves the first (.7 * .6 * .7) first; 2 brings the second
  // first, 3 the third.
  EXPECT_EQ(a.rests_on, (std::vector<int>{2, 3}));
}

TEST(Analysis, VerdictBands) {
  // Each lower edge belongs to its own band, and a value .0000001 below it falls into the next
  // one, so W must not be rounded before it is judged.
  const std::pair<double, Verdict> bands[] = {
      {1.0, Verdict::kExcellent},     {0.999, Verdict::kExcellent},
      {0.9989999, Verdict::kVeryGood}, {0.99, Verdict::kVeryGood},
      {0.9899999, Verdict::kGood},     {0.90, Verdict::kGood},
      {0.8999999, Verdict::kAcceptable}, {0.80, Verdict::kAcceptable},
      {0.7999999, Verdict::kNotIdentified}, {0.0, Verdict::kNotIdentified},
  };
  for (auto [w, verdict] : bands) EXPECT_EQ(VerdictFor(w), verdict) << w;
  EXPECT_EQ(VerdictText(Verdict::kExcellent), "Excellent identification");
  EXPECT_EQ(VerdictText(Verdict::kVeryGood), "Very good identification");
  EXPECT_EQ(VerdictText(Verdict::kGood), "Good identification");
  EXPECT_EQ(VerdictText(Verdict::kAcceptable), "Acceptable identification");
  EXPECT_EQ(VerdictText(Verdict::kNotIdentified), "Not identified: more tests needed");
  EXPECT_EQ(VerdictText(Verdict::kNoTests), "No test result to work with");
}

TEST(Analysis, AtypicalStrain) {
  struct Case {
    const char* what;
    int contrary, agreeing;  // + answers on tests of 40% (or 20%) and of 60%
    int contrary_code;
    bool twin;               // a second, equal bacterium: W .5, not accepted
    bool atypical;
  };
  const Case cases[] = {
      // z = .48 / (sqrt(k * .0576) / k): 2.83 at k = 2, 3.46 at k = 3.
      {"z above 3", 3, 0, 120, false, true},
      {"z below 3", 2, 0, 120, false, false},
      // modal (2/3)^k with z = 0: below .01 at k = 12, above at 11.
      {"modal below .01", 12, 18, 140, false, true},
      {"modal above .01", 11, 18, 140, false, false},
      {"not accepted", 3, 0, 120, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string profile(kEngineTests, ' '), sample(kEngineTests, ' ');
    for (int t = 1; t <= c.contrary + c.agreeing; ++t) {
      profile[ProfileIndex(t)] = static_cast<char>(t <= c.contrary ? c.contrary_code : 160);
      sample[ProfileIndex(t)] = kPlus;
    }
    Matrix m;
    m.Add(1, profile);
    if (c.twin) m.Add(2, profile);
    // Twenty bacteria negative on every test keep the average bacterium
    // far from the sample, so that the verdict is accepted.
    for (int i = 0; i < 20; ++i) m.Add(10 + i, std::string(kEngineTests, kMinus));
    Analysis a = m.Fast(sample);
    EXPECT_EQ(IsAccepted(a.verdict), !c.twin) << VerdictText(a.verdict);
    EXPECT_EQ(a.atypical, c.atypical) << "modal " << a.ranked[0].modal << " z " << a.ranked[0].z;
  }
}

// The bounds themselves: z of exactly 3 and modal of exactly .01 are typical.
TEST(Analysis, AtypicalBounds) {
  const double nan = std::nan("");
  struct Case {
    double modal, z;
    bool atypical;
  } cases[] = {
      {0.5, 3.0, false},  {0.5, std::nextafter(3.0, 4.0), true}, {0.5, -5.0, false},
      {0.01, 0.0, false}, {std::nextafter(0.01, 0.0), 0.0, true}, {0.5, nan, false},
      {0.001, nan, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAtypical(c.modal, c.z), c.atypical) << c.modal << " " << c.z;
}

// Open tests that tell exactly as much are suggested in catalogue order,
// by both ways of computing the gains.
TEST(Analysis, EqualGainsGoInCatalogueOrder) {
  struct Case {
    const char* what;
    int best;                     // a test that tells more than the tied ones; 0: none
    std::vector<int> next_tests;  // what is suggested
  };
  const Case cases[] = {
      {"ties after the best", 30, {30, 3, 4}},
      {"ties at the top", 0, {3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Test 1 answered, known alike to both; tests 3 to 20 the same column.
    std::string a = Profile({{1, 150}}), b = Profile({{1, 150}});
    for (int t = 3; t <= 20; ++t) {
      a[ProfileIndex(t)] = static_cast<char>(190);
      b[ProfileIndex(t)] = static_cast<char>(110);
    }
    if (c.best) {
      a[ProfileIndex(c.best)] = static_cast<char>(199);
      b[ProfileIndex(c.best)] = static_cast<char>(101);
    }
    Matrix m;
    m.Add(1, a);
    m.Add(2, b);
    const std::string sample = Profile({{1, 200}});
    for (const Analysis& result :
         {m.Fast(sample), m.InBlock(sample), AnalysePlain(m.entries, sample, kEngineTests, 10)}) {
      std::vector<int> tests;
      for (const NextTest& t : result.next_tests) tests.push_back(t.test);
      EXPECT_EQ(tests, c.next_tests);
      ASSERT_EQ(result.next_tests.size(), 3u);
      if (!c.best) {
        EXPECT_EQ(result.next_tests[0].gain, result.next_tests[2].gain);
      }
    }
  }
}

void ExpectFinite(const Analysis& a) {
  for (const Score& s : a.ranked) {
    EXPECT_TRUE(std::isfinite(s.W) && std::isfinite(s.Wb) && std::isfinite(s.modal) &&
                std::isfinite(s.log_likelihood));
    EXPECT_LE(s.Wb, s.W);
    EXPECT_EQ(std::isnan(s.d), s.n == 0);
    EXPECT_EQ(std::isnan(s.z), s.n == 0);
  }
  for (const NextTest& t : a.next_tests) EXPECT_TRUE(std::isfinite(t.gain) && t.gain >= kLeastGain);
  EXPECT_TRUE(std::isfinite(a.background) && a.background >= 0 && a.background <= 1);
}

TEST(Analysis, BadInputs) {
  const std::string used = Profile({{1, 200}, {2, 100}, {3, 200}});
  {
    SCOPED_TRACE("no bacteria");
    Analysis a = Analyse({}, used, kEngineTests, 10);
    EXPECT_EQ(a.verdict, Verdict::kNoTests);
    EXPECT_TRUE(a.ranked.empty() && a.next_tests.empty() && a.rests_on.empty());
  }
  HandMatrix hand;
  // Variable, blank and damaged sample bytes are no answers; nor are tests
  // past test_count or past 61.
  const std::string unused[] = {"", Profile({{1, 150}, {2, 201}, {3, 99}, {4, 0}, {5, 255}}),
                                std::string(100, ' ') + kPlus};
  for (const std::string& sample : unused) {
    Analysis a = hand.Fast(sample);
    EXPECT_EQ(a.verdict, Verdict::kNoTests);
    EXPECT_EQ(a.used_tests, 0);
    EXPECT_TRUE(a.ranked.empty() && a.next_tests.empty() && a.rests_on.empty());
  }
  EXPECT_EQ(hand.Fast(used, 10, 0).verdict, Verdict::kNoTests);
  EXPECT_EQ(hand.Fast(used, 10, -5).verdict, Verdict::kNoTests);
  EXPECT_EQ(hand.Fast(used, 10, 2).used_tests, 2);
  EXPECT_EQ(hand.Fast(used, 10, 65).used_tests, 3);

  {
    SCOPED_TRACE("empty, short and damaged profiles");
    Matrix m;
    m.Add(1, "");
    m.Add(2, std::string(3, static_cast<char>(255)));
    m.Add(3, std::string(200, kMinus));
    m.Add(4, std::string(kEngineTests, '\0'));
    Analysis a = m.Fast(used);
    ExpectFinite(a);
    ASSERT_EQ(a.ranked.size(), 4u);
    EXPECT_EQ(a.ranked[0].index, 0u);  // .5^3 beats .01 * .99 * .01
    EXPECT_EQ(a.ranked[0].n, 0);
    EXPECT_EQ(a.ranked[0].modal, 1.0);
    EXPECT_EQ(a.ranked[3].index, 2u);
    EXPECT_EQ(a.ranked[3].n, 3);
  }
  {
    SCOPED_TRACE("one bacterium");
    Matrix m;
    m.Add(1, Profile({{1, 180}, {2, 120}, {3, 110}, {4, 170}}));
    Analysis a = m.Fast(used);
    ExpectFinite(a);
    ASSERT_EQ(a.ranked.size(), 1u);
    EXPECT_EQ(a.ranked[0].W, 1.0);
    // Alone it is its own average only in part: L .8 * .8 * .1 against
    // L_B .65 * .65 * .3.
    EXPECT_EQ(a.verdict_by_w, Verdict::kExcellent);
    EXPECT_NEAR(a.ranked[0].Wb, 0.064 / (0.064 + 0.12675), 1e-12);
    EXPECT_EQ(a.verdict, Verdict::kNotIdentified);
    EXPECT_TRUE(a.rests_on.empty());
    EXPECT_TRUE(a.next_tests.empty());  // nothing to tell apart
  }
  {
    SCOPED_TRACE("no bacterium knows the used tests; equal scores");
    Matrix m;
    for (int i = 0; i < 5; ++i) m.Add(i + 1, Profile({{10, 110 + 20 * i}}));
    Analysis a = m.Fast(used, 3);
    ExpectFinite(a);
    ASSERT_EQ(a.ranked.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(a.ranked[k].index, k);
      EXPECT_DOUBLE_EQ(a.ranked[k].W, 0.2);
      EXPECT_NEAR(a.ranked[k].Wb, 1.0 / 6, 1e-12);  // q .5 for a test nobody knows
      EXPECT_EQ(a.ranked[k].n, 0);
    }
    EXPECT_EQ(a.verdict, Verdict::kNotIdentified);
    EXPECT_TRUE(a.rests_on.empty());
    ASSERT_EQ(a.next_tests.size(), 1u);
    EXPECT_EQ(a.next_tests[0].test, 10);
    EXPECT_GT(a.next_tests[0].gain, 0.1);
  }
  {
    SCOPED_TRACE("61 contrary answers, many bacteria");
    Matrix m;
    for (int i = 0; i < 2000; ++i) m.Add(i + 1, std::string(kEngineTests, static_cast<char>(101 + i % 3)));
    Analysis a = m.Fast(std::string(kEngineTests, kPlus), 5);
    ExpectFinite(a);
    EXPECT_EQ(a.used_tests, kEngineTests);
    EXPECT_EQ(a.ranked[0].index, 2u);
    EXPECT_GT(a.ranked[0].W, 0.0);
    EXPECT_TRUE(a.atypical == false && a.verdict == Verdict::kNotIdentified);
  }
  {
    SCOPED_TRACE("top_k beyond and below the input");
    EXPECT_EQ(hand.Fast(hand.sample, 100).ranked.size(), 3u);
    Analysis a = hand.Fast(hand.sample, 0);
    EXPECT_TRUE(a.ranked.empty());
    EXPECT_EQ(a.verdict, Verdict::kAcceptable);
  }
}

// Random bytes as damaged files hold them: blanks, percentages, the edges
// of the code range and anything else; lengths around 61.
char RandomCode(std::mt19937& rng) {
  static const int kEdges[] = {0, 31, 32, 99, 100, 101, 150, 199, 200, 201, 255};
  switch (rng() % 8) {
    case 0: case 1: return ' ';
    // The modulus must match the length of kEdges.
    case 2: return static_cast<char>(kEdges[rng() % 11]);
    case 3: return static_cast<char>(rng() % 256);
    default: return static_cast<char>(100 + rng() % 101);
  }
}

std::string RandomProfile(std::mt19937& rng) {
  // One profile in five gets a length from 0 to 79, so both shorter and longer than 61 occur.
  size_t length = rng() % 5 == 0 ? rng() % 80 : kEngineTests;
  std::string p(length, ' ');
  for (char& c : p) c = RandomCode(rng);
  return p;
}

std::string RandomSample(std::mt19937& rng) {
  // The order matters: the first two are the answers that count, the other four do not, with blank
  // listed twice to make it more frequent.
  static const char kAnswers[] = {kPlus, kMinus, kVariable, ' ', ' ', static_cast<char>(201)};
  std::string s(rng() % 8 == 0 ? rng() % 70 : kEngineTests, ' ');
  const unsigned share = rng() % 4;  // of answered tests, more or fewer
  // share from 0 to 3 makes a quarter, half, three quarters or all of the bytes real answers.
  for (char& c : s) c = rng() % 4 <= share ? kAnswers[rng() % 2] : kAnswers[2 + rng() % 4];
  return s;
}

bool Close(double a, double b) {
  // NaN compares false with everything, so two matching NaN values, as d and z have when n is 0,
  // need their own rule.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // The relative part suits values of ordinary size; the small absolute part covers those near
  // zero, such as a gain left over from a subtraction.
  return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)) + 1e-12;
}

void ExpectSame(const Analysis& fast, const Analysis& plain) {
  EXPECT_EQ(fast.used_tests, plain.used_tests);
  EXPECT_EQ(fast.verdict, plain.verdict);
  EXPECT_EQ(fast.verdict_by_w, plain.verdict_by_w);
  EXPECT_EQ(fast.atypical, plain.atypical);
  EXPECT_TRUE(Close(fast.background, plain.background)) << fast.background << " " << plain.background;
  ASSERT_EQ(fast.ranked.size(), plain.ranked.size());
  for (size_t k = 0; k < fast.ranked.size(); ++k) {
    const Score &f = fast.ranked[k], &p = plain.ranked[k];
    EXPECT_EQ(f.index, p.index) << k;
    EXPECT_EQ(f.record, p.record);
    EXPECT_EQ(f.n, p.n);
    EXPECT_TRUE(Close(f.W, p.W) && Close(f.Wb, p.Wb) && Close(f.modal, p.modal) && Close(f.d, p.d) && Close(f.z, p.z) &&
                Close(f.log_likelihood, p.log_likelihood))
        << k;
  }
  ASSERT_EQ(fast.next_tests.size(), plain.next_tests.size());
  for (size_t k = 0; k < fast.next_tests.size(); ++k) {
    EXPECT_EQ(fast.next_tests[k].test, plain.next_tests[k].test) << k;
    EXPECT_TRUE(Close(fast.next_tests[k].gain, plain.next_tests[k].gain))
        << fast.next_tests[k].gain << " " << plain.next_tests[k].gain;
  }
  EXPECT_EQ(fast.rests_on, plain.rests_on);
}

TEST(Analysis, FastEqualsPlainOnRandomMatrices) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    Matrix m;
    const int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      // Now and then a copy of an earlier profile, for equal scores.
      bool copy = i > 0 && rng() % 6 == 0;
      // The i > 0 in copy keeps the modulus from being zero. The conditional yields a temporary
      // string, so the source is copied before the vector can grow.
      m.profiles.push_back(copy ? m.profiles[rng() % m.profiles.size()] : RandomProfile(rng));
    }
    m.Refresh();
    const std::string sample = RandomSample(rng);
    const int tests = rng() % 6 == 0 ? static_cast<int>(rng() % 70) : kEngineTests;
    // From 0 to n + 2, so an empty list and a request beyond the input both occur.
    const size_t top_k = rng() % (n + 3);
    Analysis fast = Analyse(m.entries, sample, tests, top_k);
    ExpectFinite(fast);
    ExpectSame(fast, AnalysePlain(m.entries, sample, tests, top_k));
  }
}

TEST(Analysis, FastEqualsPlainOnSpeciesGroups) {
  // Many bacteria in a few species near the sample's: the flips reach into
  // a crowd of close likelihoods.
  std::mt19937 rng(99);
  Matrix m;
  std::vector<std::string> species;
  for (int s = 0; s < 6; ++s) species.push_back(RandomProfile(rng));
  for (int i = 0; i < 600; ++i) {
    std::string p = species[static_cast<size_t>(i) % species.size()];
    for (char& c : p) {
      if (rng() % 10 == 0) c = RandomCode(rng);
    }
    m.profiles.push_back(p);
  }
  m.Refresh();
  std::string sample(kEngineTests, ' ');
  for (int t = 1; t <= 20; ++t) {
    unsigned char c = static_cast<unsigned char>(species[0][ProfileIndex(t * 3)]);
    sample[ProfileIndex(t * 3)] = c >= 150 && c <= 200 ? kPlus : kMinus;
  }
  const Analysis plain = AnalysePlain(m.entries, sample, kEngineTests, 30);
  ExpectSame(m.Fast(sample, 30), plain);
  // In a block, the best 30 and those near the best kept as the pass goes.
  ExpectSame(m.InBlock(sample, 30), plain);
}

// The figures of a block against the one-sample analysis: within 1e-12.
void ExpectWithin(const Analysis& block, const Analysis& one) {
  auto near = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : std::abs(a - b) <= 1e-12; };
  EXPECT_TRUE(near(block.background, one.background));
  ASSERT_EQ(block.ranked.size(), one.ranked.size());
  for (size_t k = 0; k < block.ranked.size(); ++k) {
    EXPECT_EQ(block.ranked[k].index, one.ranked[k].index);
    EXPECT_TRUE(near(block.ranked[k].W, one.ranked[k].W) && near(block.ranked[k].Wb, one.ranked[k].Wb)) << k;
  }
  ASSERT_EQ(block.next_tests.size(), one.next_tests.size());
  for (size_t k = 0; k < block.next_tests.size(); ++k) {
    EXPECT_EQ(block.next_tests[k].test, one.next_tests[k].test);
    EXPECT_TRUE(near(block.next_tests[k].gain, one.next_tests[k].gain)) << k;
  }
}

TEST(Analysis, BlockEqualsPlainOnRandomMatrices) {
  // Blocks of up to 150 samples (groups of 64 and a part one, rows past a
  // group's end), up to 600 bacteria (runs of 256 and a part one), short
  // catalogues and top_k from none to all.
  std::mt19937 rng(20270103);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    Matrix m;
    const int n = round % 4 == 0 ? 1 + static_cast<int>(rng() % 600) : 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      bool copy = i > 0 && rng() % 6 == 0;
      m.profiles.push_back(copy ? m.profiles[rng() % m.profiles.size()] : RandomProfile(rng));
    }
    m.Refresh();
    std::vector<std::string> samples(1 + rng() % 150);
    for (std::string& s : samples) s = RandomSample(rng);
    const std::vector<std::string_view> views(samples.begin(), samples.end());
    const int tests = rng() % 6 == 0 ? static_cast<int>(rng() % 70) : kEngineTests;
    const size_t top_k = round % 8 == 7 ? SIZE_MAX : rng() % (n + 3);
    const std::vector<Analysis> block = AnalyseBlock(m.entries, views, tests, top_k);
    ASSERT_EQ(block.size(), samples.size());
    for (size_t i = 0; i < samples.size(); i += 1 + (n > 100 ? 7 : 0)) {
      SCOPED_TRACE(i);
      ExpectFinite(block[i]);
      ExpectSame(block[i], AnalysePlain(m.entries, samples[i], tests, top_k));
      ExpectWithin(block[i], Analyse(m.entries, samples[i], tests, top_k));
    }
  }
}

TEST(Analysis, GainProductOnEveryVectorWidth) {
  // Each kernel against the sums written out, over a depth that no tile
  // divides; two equal table columns give equal sums (the ties).
  using engine::kGainColumns;
  const size_t rows = 16, depth = 37;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  std::vector<double> weights(rows * depth), table(depth * kGainColumns);
  for (double& w : weights) w = draw(rng);
  for (double& t : table) t = draw(rng);
  for (size_t k = 0; k < depth; ++k) table[k * kGainColumns + 70] = table[k * kGainColumns + 3];
  for (size_t lanes : {8u, 4u, 2u}) {
    SCOPED_TRACE(lanes);
    std::vector<double> out(rows * kGainColumns, 1.0);
    if (!engine::GainProductOn(lanes, weights.data(), rows, depth, table.data(), out.data())) continue;
    for (size_t r = 0; r < rows; ++r) {
      for (size_t c = 0; c < kGainColumns; ++c) {
        double sum = 1.0;
        for (size_t k = 0; k < depth; ++k) sum += weights[r * depth + k] * table[k * kGainColumns + c];
        EXPECT_NEAR(out[r * kGainColumns + c], sum, 1e-13) << r << " " << c;
      }
      EXPECT_EQ(out[r * kGainColumns + 3], out[r * kGainColumns + 70]);
    }
  }
}

}  // namespace
}  // namespace vemko

namespace vemko {
namespace {

// The background class's q: (sum of p + 0.5) / (k + 1), held within 0.01
// and 0.99, which it reaches only with 49 or more bacteria all at 0 % (or
// 100 %) for a used test. With one used test and every bacterium at the
// same code, its share of Wb's sum is q / (k p + q) (a + answer); a large
// count at 100 % also checks that the percentages add up past 16 bits in
// the fast analysis as in the plain one.
TEST(Analysis, BackgroundClassAtItsClamps) {
  struct Case {
    int bacteria;
    int code;    // every bacterium's, test 1
    int answer;  // the sample's, test 1
    double q;    // the background's likelihood of the answer
    double p;    // each bacterium's
  };
  const Case cases[] = {
      {60, 100, 200, 0.01, 0.01},               // 0.5 / 61 held at 0.01
      {60, 200, 100, 0.01, 0.01},               // 1 - 60.5 / 61 held at 0.01
      {48, 100, 200, 0.5 / 49, 0.01},           // not yet held
      {48, 200, 100, 0.5 / 49, 0.01},
      {49, 100, 200, 0.01, 0.01},               // just reaches it
      {700, 200, 200, 0.99, 0.99},              // 70,000 percent in the sum
      {700, 200, 100, 0.01, 0.01},
      {700, 150, 200, 350.5 / 701, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bacteria << " at code " << c.code << ", answer " << c.answer);
    Matrix m;
    for (int i = 0; i < c.bacteria; ++i) m.Add(i + 1, Profile({{1, c.code}}));
    const std::string sample = Profile({{1, c.answer}});
    const double want = c.q / (c.bacteria * c.p + c.q);
    Analysis fast = m.Fast(sample);
    Analysis plain = AnalysePlain(m.entries, sample, kEngineTests, 10);
    EXPECT_NEAR(fast.background, want, want * 1e-6);
    EXPECT_NEAR(plain.background, want, want * 1e-6);
    ExpectSame(fast, plain);
  }
}

}  // namespace
}  // namespace vemko
