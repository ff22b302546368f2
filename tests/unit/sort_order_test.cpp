// SPDX-License-Identifier: GPL-3.0-or-later
// The sort command and the name list sort against the way they were first
// done (whole lines as strings, a map from each text to its slots), kept
// here as the reference, on random and Turkish names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/outside_commands.h"
#include "system/write_steps.h"
#include "fake_platform.h"
#include "upkeep/encyclopedia.h"

namespace vemko {
namespace {

using test::Harness;
using test::ReadFile;
using test::WriteFile;

namespace reference {

// Bytes without a lower-case partner map to themselves. The table folds case only: order follows
// the byte value, so the letters from 0x80 up sort after Z and not beside their Latin look-alikes.
constexpr std::array<uint8_t, 256> MakeFoldTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 32);
  t[0x87] = 0x80;
  t[0xA7] = 0xA6;
  t[0x8D] = 0x98;
  t[0x94] = 0x99;
  t[0x9F] = 0x9E;
  t[0x81] = 0x9A;
  return t;
}
constexpr std::array<uint8_t, 256> kFold = MakeFoldTable();

// Texts that differ only in case are equal here, neither less than the other, and a stable sort
// then keeps their input order. Where one text is the start of the other, the shorter comes first.
bool Less(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Without the cast, bytes above 127 would give a wrong index where char is signed.
    uint8_t x = kFold[static_cast<uint8_t>(a[i])];
    uint8_t y = kFold[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::vector<std::string> SplitLines(const std::string& data) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(pos, end - pos);
    // Just one CR goes with the line end: "a\r\r\n" gives "a\r", and the CR left over takes part
    // in the sort.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // With no LF left, this moves past the end and stops the loop. Data that ends in LF therefore
    // gives no empty last line.
    pos = end + 1;
  }
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines, bool reverse) {
  if (reverse) {
    // Swapping the arguments, rather than turning the sorted list round, keeps equal lines in
    // their input order in a reverse sort too.
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) { return Less(b, a); });
  } else {
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) { return Less(a, b); });
  }
  return lines;
}

std::string SortFile(const std::string& data, bool reverse) {
  std::string out;
  // Each line is written with CR LF, whatever ended it in the input, even a last line that had no
  // end.
  for (const auto& line : Sorted(SplitLines(data), reverse)) out += line + "\r\n";
  return out;
}

// The slots the sorted lines came from, each text's slots handed out in
// their order.
std::vector<int> Origins(const std::vector<std::string>& names, const std::vector<std::string>& sorted) {
  // Keyed by the exact text, so "ab" and "AB" have queues of their own although they sort as
  // equal. With b, a, b in slots 1 to 3, the sorted a, b, b come from slots 2, 1, 3.
  std::map<std::string, std::deque<int>> slots_of;
  for (size_t k = 1; k < names.size(); ++k) slots_of[names[k]].push_back(static_cast<int>(k));
  // Index 0 is unused, as in the names, and 0 also marks a line whose text has no slot left.
  std::vector<int> origin(names.size(), 0);
  for (size_t j = 1; j <= sorted.size(); ++j) {
    auto& slots = slots_of[sorted[j - 1]];
    if (!slots.empty()) {
      origin[j] = slots.front();
      slots.pop_front();
    }
  }
  return origin;
}

}  // namespace reference

// Names of ASCII and code page 857 letters, with repeats and repeats that
// differ only in letter case, so that the order of equal lines shows.
class NameMaker {
 public:
  explicit NameMaker(unsigned seed) : rng_(seed) {}
  std::string Next() {
    // About one name in four repeats an earlier one. The recased copy is not added to the stock,
    // so repeats are drawn from the names first made.
    if (!made_.empty() && rng_() % 4 == 0) {
      std::string again = made_[rng_() % made_.size()];
      for (char& c : again) c = Recase(c);
      return again;
    }
    // 0xFF and 0x01 show whether bytes are compared as unsigned. There is no CR or LF here, so a
    // name never breaks a line.
    static const std::string kLetters =
        "aAbBcCeEiIkKmMsSuUzZ  .-%09"
        "\x80\x87\xA6\xA7\x98\x8D\x99\x94\x9E\x9F\x9A\x81"  // the Turkish letters
        "\x82\x90\xFF\x01";
    std::string name;
    size_t length = rng_() % 40;
    for (size_t i = 0; i < length; ++i) name += kLetters[rng_() % kLetters.size()];
    made_.push_back(name);
    return name;
  }

 private:
  char Recase(char c) {
    if (rng_() % 2 == 0) return c;
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    // Partners stand side by side, so flipping the lowest bit of the index finds the other one:
    // 0x80 at index 1 gives 0x87 at index 0, and the reverse. Each swap keeps the folded value, so
    // a recased name still sorts as equal.
    static const std::string kPairs = "\x87\x80\xA7\xA6\x8D\x98\x94\x99\x9F\x9E\x81\x9A";
    size_t at = kPairs.find(c);
    return at == std::string::npos ? c : kPairs[at ^ 1];
  }
  std::mt19937 rng_;
  std::vector<std::string> made_;
};

TEST(SortOrderAgainstReference, SortCommandGivesTheSameBytes) {
  Harness h;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    NameMaker names(seed);
    std::mt19937 rng(seed);
    std::string input;
    size_t lines = rng() % 300;
    for (size_t i = 0; i < lines; ++i) {
      input += names.Next();
      // Mostly CR LF; a lone LF, a CR inside a line, no end on the last.
      unsigned end = rng() % 20;
      input += end == 0 ? "\n" : end == 1 ? "\r\r\n" : "\r\n";
    }
    if (!input.empty() && rng() % 3 == 0) input.resize(input.size() - 2);
    WriteFile("sil", input);
    for (bool reverse : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (reverse ? " /R" : ""));
      RunCommand(*h.app, reverse ? "sort/R<sil>sil1" : "sort<sil>sil1");
      ASSERT_EQ(ReadFile("sil1"), reference::SortFile(input, reverse));
    }
  }
}

TEST(SortOrderAgainstReference, NameListKeepsEachRecordWithItsName) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Harness h;
    NameMaker maker(seed);
    App& app = *h.app;
    // Gives 3 to 196 names over these seeds, never none.
    const int count = static_cast<int>(seed * 7 % 200);
    std::vector<std::string> names(1);
    for (int k = 1; k <= count; ++k) {
      // The leading blank and the fixed width give each entry the form of a list line, cut or
      // padded to kListWidth.
      std::string name = " " + maker.Next();
      name.resize(kListWidth, ' ');
      names.push_back(name);
      app.table.names[k] = name;
      // The offset of 1000 keeps record numbers apart from slot numbers, so mixing up the two
      // cannot pass.
      app.table.SetRecord(k, 1000 + k);
    }
    app.table.bacteriumCount = count;
    std::vector<TracedStep> trace;
    TraceWriteSteps(&trace);
    std::vector<int> origin = SortNameList(app, "temp1");
    // The trace points to a local vector, so it must be switched off before that goes out of
    // scope.
    TraceWriteSteps(nullptr);
    // The work files, removed by the caller at once, are not flushed.
    std::vector<std::string> renamed;
    for (const TracedStep& t : trace) {
      EXPECT_NE(t.step, WriteStep::kFsync) << t.file;
      EXPECT_NE(t.step, WriteStep::kSyncDirectory) << t.file;
      if (t.step == WriteStep::kRename) renamed.push_back(t.file);
    }
    EXPECT_EQ(renamed, (std::vector<std::string>{"temp1", "temp"}));

    std::vector<std::string> sorted = reference::Sorted({names.begin() + 1, names.end()}, false);
    std::vector<int> expected = reference::Origins(names, sorted);
    ASSERT_EQ(origin, expected);
    for (int j = 1; j <= count; ++j) {
      EXPECT_EQ(app.table.names.get(j), sorted[j - 1]) << j;
      // A name that moved from slot 3 to slot 1 must bring record 1003 with it. This also holds
      // among identical names, where the text alone could not show a swap.
      EXPECT_EQ(app.table.RecordOf(j), 1000 + expected[j]) << j;
    }
  }
}

}  // namespace
}  // namespace vemko
