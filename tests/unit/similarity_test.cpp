// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <vector>

#include "engine/similarity.h"
#include "identify/rank.h"

// Counts the heap allocations of this process, to show that the pass makes
// none of its own.
namespace {
// A constant initializer sets the counter before any constructor of a static object runs, so
// allocations made before main count up from zero as well. It is atomic because the operators
// below may be called from more than one thread.
std::atomic<long> g_allocations{0};
}  // namespace

// Array new and the standard containers reach this operator by default, so their allocations count
// too. A request for 0 bytes becomes 1, because malloc(0) may return null and this operator may
// not.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Replaced along with the throwing form, so that its calls are counted and its memory also comes
// from malloc, as the deletes below require. A failure is given back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace vemko {
namespace {

// Appending byte by byte lets a code of 0 stand inside the string, where a C string literal would
// end. Codes above 127 keep their bit pattern in char.
std::string Codes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// Three positions, the rest of a 61-character profile blank.
std::string At3(int a, int b, int c) {
  std::string s(kProfileLength, ' ');
  s[10] = static_cast<char>(a);
  s[30] = static_cast<char>(b);
  s[60] = static_cast<char>(c);
  return s;
}

struct Case {
  const char* what;
  std::string sample, profile;
  int similarity;
};

TEST(Similarity, WorkedExamplesAndEdges) {
  // The similarity is 100 less the mean difference over the places where both sides have a value,
  // rounded down and capped at 99. The worked example has differences 10 and 0, so 100 - 10/2 =
  // 95. Codes 255 and 200 against 33 and 199 differ by 222 and 1: 100 - 111.5 = -11.5, which
  // floors to -12, where truncation would give -11.
  const std::string blank61(kProfileLength, ' ');
  const std::string plus61(kProfileLength, static_cast<char>(200));
  const Case cases[] = {
      {"worked example", At3(200, 100, 150), At3(190, 100, ' '), 95},
      {"exact agreement is capped", At3(200, 100, 150), At3(200, 100, 150), 99},
      {"exact agreement everywhere", plus61, plus61, 99},
      {"blank sample", blank61, plus61, 0},
      {"blank profile", plus61, blank61, 0},
      {"empty profile", plus61, "", 0},
      {"short profile: the rest has no value", plus61, Codes({200, 100}), 50},
      {"codes below the blank have no value", Codes({200, 31, 0, 200}), Codes({100, 200, 200, 200}),
       50},
      {"code 33 has a value", Codes({33, 200}), Codes({133, 200}), 50},
      {"floor, not truncation, below zero", Codes({255, 200}), Codes({33, 199}), -12},
      {"floor above zero", Codes({200, 200}), Codes({200, 197}), 98},
      {"floor of a third", Codes({200, 200, 200}), Codes({100, 200, 200}), 66},
      {"wide sample beyond the fast width", std::string(70, static_cast<char>(150)),
       std::string(70, static_cast<char>(140)), 90},
  };
  // The hand-worked numbers pin down the plain loop as well, since the random test below uses it
  // as the reference for the fast forms.
  for (const auto& c : cases) {
    EXPECT_EQ(SimilarityPlain(c.sample, c.profile), c.similarity) << c.what;
    EXPECT_EQ(Similarity(c.sample, c.profile), c.similarity) << c.what;
    EXPECT_EQ(SimilarityKey(c.sample).WordParallel(c.profile), c.similarity) << c.what;
    EXPECT_EQ(SimilarityKey(c.sample).Lanes16(c.profile), c.similarity) << c.what;
    EXPECT_EQ(SimilarityKey(c.sample).Lanes32Match(c.profile).similarity, c.similarity) << c.what;
    EXPECT_EQ(SimilarityKey(c.sample).Lanes64Match(c.profile).similarity, c.similarity) << c.what;
  }
}

// A byte as databases and damaged files hold them: blanks, percentages,
// the response codes, and the edges (0, 31, 32, 33, 99, 201, 255).
char RandomCode(std::mt19937& rng) {
  // 32 is the highest code without a value and 33 the lowest with one, so an off-by-one in the
  // blank test shows here.
  static const int kEdges[] = {0, 31, 32, 33, 99, 100, 150, 200, 201, 255};
  // Of ten draws, on average three are blank, four are codes from 100 to 200, two come from the
  // edge list and one is any byte.
  int kind = std::uniform_int_distribution<int>(0, 9)(rng);
  if (kind < 3) return ' ';
  if (kind < 7) return static_cast<char>(std::uniform_int_distribution<int>(100, 200)(rng));
  if (kind < 9) return static_cast<char>(kEdges[std::uniform_int_distribution<int>(0, 9)(rng)]);
  return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
}

std::string RandomProfile(std::mt19937& rng, size_t length) {
  std::string s(length, ' ');
  for (char& c : s) c = RandomCode(rng);
  return s;
}

// The places below the end of both where both have a code above the blank.
int BothKnown(const std::string& sample, const std::string& profile) {
  // Counted without calling the engine, so the plain form's count is checked too. The cast to
  // uint8_t matters where char is signed: code 200 would read as -56 and pass for a blank.
  int n = 0;
  for (size_t j = 0; j < std::min(sample.size(), profile.size()); ++j)
    if (static_cast<uint8_t>(sample[j]) > 32 && static_cast<uint8_t>(profile[j]) > 32) ++n;
  return n;
}

TEST(Similarity, FastFormsAgreeWithThePlainLoopOnRandomProfiles) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 rng(20261222);
  for (int round = 0; round < 60000; ++round) {
    // Mostly whole profiles; also short, empty and overlong ones.
    size_t sample_length = round % 10 == 0 ? rng() % 66 : kProfileLength;
    // Lengths run from 0 to 79 here and from 0 to 65 for the sample, so either side may be the
    // longer one. Both are random in every twentieth round.
    size_t profile_length = round % 4 == 0 ? rng() % 80 : kProfileLength;
    std::string sample = RandomProfile(rng, sample_length);
    std::string profile = RandomProfile(rng, profile_length);
    int plain = SimilarityPlain(sample, profile);
    // One key serves all the calls of the round, so a form that disturbed the stored sample would
    // spoil the ones after it.
    SimilarityKey key(sample);
    ASSERT_EQ(key(profile), plain) << "round " << round;
    ASSERT_EQ(key.WordParallel(profile), plain) << "round " << round;
    ASSERT_EQ(key.Lanes16(profile), plain) << "round " << round;
    const int tests = BothKnown(sample, profile);
    ASSERT_EQ(MatchPlain(sample, profile).tests, tests) << "round " << round;
    ASSERT_EQ(key.Compare(profile).tests, tests) << "round " << round;
    ASSERT_EQ(key.WordParallelMatch(profile).tests, tests) << "round " << round;
    ASSERT_EQ(key.Lanes16Match(profile).tests, tests) << "round " << round;
    for (const Match m : {key.Lanes32Match(profile), key.Lanes64Match(profile)}) {
      ASSERT_EQ(m.similarity, plain) << "round " << round;
      ASSERT_EQ(m.tests, tests) << "round " << round;
    }
  }
}

TEST(Similarity, TestsComparedAreTheBothKnownPlaces) {
  // Places 0 and 3 are known on both sides. Place 1 is blank in the profile, place 2 in the
  // sample, and place 4 lies past the sample's end, which leaves 2.
  const std::string sample = "\xC8\x64 \x96", profile = "\xC8 \x64\xC8\xC8";
  EXPECT_EQ(SimilarityKey(sample).Compare(profile).tests, 2);
  EXPECT_EQ(SimilarityKey(sample).Compare("").tests, 0);
  EXPECT_EQ(MatchPlain(sample, profile).tests, 2);
}

TEST(Similarity, PassMatchesThePlainPassAndAllocatesNothing) {
  std::mt19937 rng(7);
  SlotList profiles;
  const int count = 3000;
  for (int i = 1; i <= count; ++i)
    profiles[static_cast<size_t>(i)] = RandomProfile(rng, i % 50 == 0 ? rng() % 70 : 61);
  std::string sample = RandomProfile(rng, kProfileLength);
  // The two fills differ, so a slot that both passes skipped fails the comparison. Results are
  // stored by slot number from 1, hence the extra element.
  std::vector<int> fast(count + 1, -1000), plain(count + 1, -2000);

  // Everything the pass needs is allocated before this reading. The counter covers the whole
  // process, so nothing else may run between the two readings.
  long before = g_allocations.load();
  SimilarityPass(sample, profiles, count, fast.data());
  long during = g_allocations.load() - before;
  SimilarityPassPlain(sample, profiles, count, plain.data());

  EXPECT_EQ(during, 0);
  for (int i = 1; i <= count; ++i) ASSERT_EQ(fast[i], plain[i]) << "bacterium " << i;

  // The pass that also counts the tests compared.
  std::vector<int> with_tests(count, -3000);
  std::vector<uint16_t> tests(count, 0xFFFF);
  before = g_allocations.load();
  // This form counts from 0: the span starts at slot 1, so result i - 1 belongs to slot i. It
  // needs slots 1 to count to lie next to each other in memory.
  SimilarityPass(sample, std::span<const std::string>(&profiles.get(1), count), with_tests.data(), tests.data());
  EXPECT_EQ(g_allocations.load() - before, 0);
  for (int i = 1; i <= count; ++i) {
    ASSERT_EQ(with_tests[i - 1], plain[i]) << "bacterium " << i;
    ASSERT_EQ(tests[i - 1], BothKnown(sample, profiles.get(static_cast<size_t>(i)))) << "bacterium " << i;
  }
}

// Slots the table never filled count as empty profiles; a count of 0 or
// less compares nothing.
TEST(Similarity, PassOverSlotsNotHeld) {
  const std::string sample = At3(200, 100, 150);
  const struct {
    int held;  // slots 1..held filled
    int count;
  } cases[] = {{0, 0}, {0, 3}, {5, 5}, {5, 40}, {40, 5}, {3, -2}};
  for (const auto& c : cases) {
    SlotList profiles;
    // The third code changes with the slot, so the results vary: slot 1 differs by 49 over three
    // tests and gives 83, slot 5 differs by 45 and gives 85.
    for (int i = 1; i <= c.held; ++i) profiles[static_cast<size_t>(i)] = At3(200, 100, 100 + i);
    std::vector<int> fast(50, -1000), plain(50, -2000);
    SimilarityPass(sample, profiles, c.count, fast.data());
    SimilarityPassPlain(sample, profiles, c.count, plain.data());
    for (int i = 1; i <= c.count; ++i) {
      ASSERT_EQ(fast[static_cast<size_t>(i)], plain[static_cast<size_t>(i)])
          << c.held << " held, " << c.count << " counted, slot " << i;
      if (i > c.held) {
        EXPECT_EQ(fast[static_cast<size_t>(i)], 0);
      }
    }
    // Past the count the fill must still be there. A count of -2 would start at -1, so the start
    // is raised to 0 and the whole array is checked.
    for (int i = std::max(c.count + 1, 0); i < 50; ++i) ASSERT_EQ(fast[static_cast<size_t>(i)], -1000);
  }
}

}  // namespace
}  // namespace vemko
