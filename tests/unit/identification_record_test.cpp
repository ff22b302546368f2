// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/identification_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vemko {
namespace {

constexpr int kPlus = 200, kMinus = 100, kVariable = 150;

std::string Profile(std::initializer_list<std::pair<int, int>> codes) {
  std::string p(kEngineTests, ' ');
  for (auto [test, code] : codes) p[ProfileIndex(test)] = static_cast<char>(code);
  return p;
}

// Columns of the longest line, for the texts of these tests: a CJK
// ideograph (E4-E9 lead bytes) takes two, a combining accent (CC, CD)
// none, any other character one.
size_t WidestLine(const std::string& text) {
  size_t widest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t columns = 0;
    for (unsigned char c : line) {
      if ((c & 0xC0) == 0x80 || c == 0xCC || c == 0xCD) continue;
      columns += c >= 0xE4 && c <= 0xE9 ? 2 : 1;
    }
    widest = std::max(widest, columns);
  }
  return widest;
}

std::string Times(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Four bacteria over six named tests of a 61-test catalogue.
struct Fixture {
  std::vector<std::string> names = {"Escherichia coli", "Citrobacter freundii", "Shigella sonnei",
                                    "Salmonella enterica subsp. enterica serovar Typhimurium (long)"};
  std::vector<std::string> profiles = {
      Profile({{1, 198}, {2, 101}, {3, 190}, {4, 105}, {5, 195}, {6, 160}}),
      Profile({{1, 105}, {2, 180}, {3, 170}, {4, 180}, {5, 150}, {6, 190}}),
      Profile({{1, 150}, {2, 100}, {3, 102}, {4, 100}, {5, 110}}),
      Profile({{1, 101}, {2, 190}, {3, 100}, {4, 190}, {5, 190}, {6, 195}}),
  };
  std::vector<BacteriumEntry> entries;
  std::vector<std::string> tests = {"Indole",          "Citrate (Simmons)", "Lactose, acid",
                                    "H\xC2\xB2S (TSI)", "Motility",         "Ornithine decarb."};
  Fixture() {
    for (size_t i = 0; i < names.size(); ++i) entries.push_back({static_cast<int>(i + 1), names[i], profiles[i]});
  }
  std::string TestName(int t) const { return t <= 6 ? tests[t - 1] : "Test " + std::to_string(t); }
};

RecordHeader FixedHeader() {
  RecordHeader h;
  h.lab = {"Mikrobiyoloji Laboratuvar\xC4\xB1", "Hacettepe, Ankara"};
  h.when = "2027-01-02T10:30:00+03:00";
  h.operator_name = "ayse";
  h.sample = "127";
  h.version = "1.0";
  h.database_dir = "/srv/lab/vemko-data";
  h.database_hash = "sha256:0123456789abcdef";
  return h;
}

constexpr char kGolden[] = R"(Mikrobiyoloji Laboratuvarı
Hacettepe, Ankara

Identification record

Date:       2027-01-02T10:30:00+03:00
Operator:   ayse
Sample:     127
Program:    Vemko 1.0
Database:   /srv/lab/vemko-data
            sha256:0123456789abcdef

Results entered: 5 (+ positive, - negative, v variable)
  Indole              +    Citrate (Simmons)   -    Lactose, acid       +
  H²S (TSI)           -    Ornithine decarb.   v

Verdict:    Good identification (4 tests used)

Best by Willcox score                                    W %
   1. Escherichia coli                                 98.67
   2. Shigella sonnei                                   1.17
   3. Citrobacter freundii                              0.17
   4. Salmonella enterica subsp. enterica serovar Ty    0.00
      The best: Wb 92.81 %, modal 1, d 0.057, z -0.44, n 4

Similarity list (threshold 70 %), 2 candidates      similarity   tests compared
   1. Escherichia coli                                    97 %                5
   2. Shigella sonnei                                     74 %                5

Next tests                                            gain (bits)
      Motility                                              0.040

Rests on: Indole; Lactose, acid

Read by: ____   Date: ____

Checked by: ____
)";

TEST(IdentificationRecord, TextForAFixedProfileClockAndUser) {
  Fixture f;
  const std::string sample = Profile({{1, kPlus}, {2, kMinus}, {3, kPlus}, {4, kMinus}, {6, kVariable}});
  Analysis a = Analyse(f.entries, sample, kEngineTests, 5);
  const std::vector<RecordCandidate> candidates = {{0, 97, 5}, {2, 74, 5}};
  RecordSources s;
  s.header = FixedHeader();
  s.sample = sample;
  s.test_count = kEngineTests;
  s.analysis = &a;
  s.candidates = candidates;
  s.threshold = 70;
  s.test_name = [&f](int t) { return f.TestName(t); };
  s.bacterium_name = [&f](size_t b) { return f.names[b]; };
  const std::string text = IdentificationRecordText(s);
  EXPECT_EQ(text, kGolden);
  EXPECT_LE(WidestLine(text), kRecordWidth);
}

// Whatever the lengths, no line is wider than the paper and nothing of the
// folder or the tests the answer rests on is lost.
TEST(IdentificationRecord, LongTextsStayWithinEightyColumns) {
  Fixture f;
  std::string sample(kEngineTests, ' ');
  for (int t = 1; t <= 40; ++t) sample[ProfileIndex(t)] = static_cast<char>(t % 2 ? kPlus : kMinus);
  std::vector<std::string> names(4, std::string(120, 'N'));
  Analysis a = Analyse(f.entries, sample, kEngineTests, 5);
  a.rests_on.clear();
  for (int t = 1; t <= 40; ++t) a.rests_on.push_back(t);
  RecordSources s;
  s.header = FixedHeader();
  s.header.database_dir = "/" + std::string(150, 'd') + "/end";
  s.header.operator_name = std::string(100, 'o');
  s.sample = sample;
  s.test_count = kEngineTests;
  s.analysis = &a;
  s.threshold = 80;
  s.test_name = [](int t) { return "A rather long test name " + std::to_string(t); };
  s.bacterium_name = [&names](size_t b) { return names[b]; };
  const std::string text = IdentificationRecordText(s);
  EXPECT_LE(WidestLine(text), kRecordWidth);
  std::string joined;
  for (char c : text)
    if (c != '\n' && c != ' ') joined += c;
  EXPECT_NE(joined.find("/" + std::string(150, 'd') + "/end"), std::string::npos);
  EXPECT_NE(joined.find("Aratherlongtestname40"), std::string::npos) << text;  // the last one rested on
  EXPECT_NE(text.find("Results entered: 40"), std::string::npos);
}

// The "Rests on" lines break at a blank, within 80 columns: between two
// names, and inside a name too long for a line of its own. Joined again
// with one blank at each break, the lines give the list itself.
TEST(IdentificationRecord, RestsOnBreaksAtWordsWithinEightyColumns) {
  Fixture f;
  std::string sample(kEngineTests, ' ');
  for (int t = 1; t <= 12; ++t) sample[ProfileIndex(t)] = static_cast<char>(kPlus);
  Analysis a = Analyse(f.entries, sample, kEngineTests, 5);
  a.rests_on = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  auto name = [](int t) -> std::string {
    if (t == 5) return "A test name far too long for one line of the record, its words going on and on past the end";
    if (t == 9) return std::string(90, 'W');  // no blank to break at
    return "Lactose, acid " + std::to_string(t);
  };
  RecordSources s;
  s.header = FixedHeader();
  s.sample = sample;
  s.test_count = kEngineTests;
  s.analysis = &a;
  s.threshold = 80;
  s.test_name = name;
  s.bacterium_name = [](size_t) { return std::string("Bacterium"); };
  const std::string text = IdentificationRecordText(s);
  std::string want = "Rests on:";
  for (int t : a.rests_on) want += " " + name(t) + (t < 12 ? ";" : "");
  const size_t from = text.find("Rests on: ");
  ASSERT_NE(from, std::string::npos);
  std::istringstream lines(text.substr(from, text.find("\n\n", from) - from));
  std::string joined, line;
  size_t widest = 0;
  while (std::getline(lines, line)) {
    widest = std::max(widest, line.size());
    size_t start = line.find_first_not_of(' ');
    joined += (joined.empty() ? "" : " ") + line.substr(start);
  }
  EXPECT_LE(widest, kRecordWidth);
  // The 90 W's have no blank: they alone are broken where the line ends.
  const std::string ws(90, 'W');
  const size_t at = want.find(ws);
  want.replace(at, ws.size(), ws.substr(0, kRecordWidth - 10) + " " + ws.substr(kRecordWidth - 10));
  EXPECT_EQ(joined, want) << text;
}

// Paper columns, not code points: a CJK lab line or sample id takes two
// columns a character, and a combining accent none, so neither is cut
// early nor runs past the paper.
TEST(IdentificationRecord, WideAndCombiningTextsFitByColumns) {
  const std::string zhong = "\xE4\xB8\xAD";              // U+4E2D
  const std::string accented = "e\xCC\x81";               // e and U+0301
  EXPECT_EQ(LabLines(Times(zhong, 50)), std::vector<std::string>{Times(zhong, 40)});
  EXPECT_EQ(LabLines(Times(accented, 90)), std::vector<std::string>{Times(accented, 80)});

  Fixture f;
  const std::string sample(kEngineTests, ' ');
  Analysis a = Analyse(f.entries, sample, kEngineTests, 5);
  RecordSources s;
  s.header = FixedHeader();
  s.header.lab = {Times(zhong, 40)};
  s.header.sample = Times(zhong, 74);
  s.sample = sample;
  s.test_count = kEngineTests;
  s.analysis = &a;
  s.threshold = 80;
  s.test_name = [&f](int t) { return f.TestName(t); };
  s.bacterium_name = [&f](size_t b) { return f.names[b]; };
  const std::string text = IdentificationRecordText(s);
  EXPECT_LE(WidestLine(text), kRecordWidth) << text;
  // The id on lines of 68 columns under the label, all of it.
  EXPECT_NE(text.find("Sample:     " + Times(zhong, 34) + "\n            " + Times(zhong, 34) + "\n            " +
                      Times(zhong, 6) + "\n"),
            std::string::npos)
      << text;
}

// With nothing entered there is no answer to give: the record says so and
// still names the sample and carries the lines to sign.
TEST(IdentificationRecord, NothingEntered) {
  Fixture f;
  const std::string sample(kEngineTests, ' ');
  Analysis a = Analyse(f.entries, sample, kEngineTests, 5);
  RecordSources s;
  s.header = FixedHeader();
  s.header.lab.clear();
  s.header.sample.clear();
  s.sample = sample;
  s.test_count = kEngineTests;
  s.analysis = &a;
  s.threshold = 80;
  s.test_name = [&f](int t) { return f.TestName(t); };
  s.bacterium_name = [&f](size_t b) { return f.names[b]; };
  EXPECT_EQ(IdentificationRecordText(s), R"(Identification record

Date:       2027-01-02T10:30:00+03:00
Operator:   ayse
Sample:     not saved
Program:    Vemko 1.0
Database:   /srv/lab/vemko-data
            sha256:0123456789abcdef

Results entered: none

Verdict:    No test result to work with

Similarity list (threshold 80 %): no candidate

Read by: ____   Date: ____

Checked by: ____
)");
}

TEST(IdentificationRecord, LabLines) {
  const std::string long_line(100, 'x');
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF and a byte order mark", "\xEF\xBB\xBFLab\r\nStreet 1\r\n", {"Lab", "Street 1"}},
      {"only the first three", "a\nb\nc\nd\n", {"a", "b", "c"}},
      {"a blank line inside stays, blank ones at the end go", "a\n\nc\n\n", {"a", "", "c"}},
      {"blank lines at the end go, blanks and tabs only too", "Lab\r\n \r\n\t\r\n", {"Lab"}},
      {"only blank lines", "\r\n\r\n", {}},
      {"tabs are blanks, other controls go", "a\tb\x07\x1b[1mc  \n", {"a b[1mc"}},
      {"bytes that are not UTF-8", "Lab \xFF\xC3(\n", {"Lab \xEF\xBF\xBD\xEF\xBF\xBD("}},
      {"Turkish letters stay", "\xC4\xB0zmir \xC5\x9Fube", {"\xC4\xB0zmir \xC5\x9F" "ube"}},
      {"cut to 80 characters", long_line, {std::string(80, 'x')}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(LabLines(c.bytes), c.lines) << c.what;
}

// A verdict that the background class lowered says so under it, with the
// background's true share; an atypical strain is named with the verdict.
TEST(IdentificationRecord, LoweredAndAtypicalVerdicts) {
  Fixture f;
  const std::string sample = Profile({{1, kPlus}, {2, kMinus}});
  Analysis a = Analyse(f.entries, sample, kEngineTests, 5);
  RecordSources s;
  s.header = FixedHeader();
  s.sample = sample;
  s.test_count = kEngineTests;
  s.analysis = &a;
  s.threshold = 80;
  s.test_name = [&f](int t) { return f.TestName(t); };
  s.bacterium_name = [&f](size_t b) { return f.names[b]; };
  a.verdict = Verdict::kAcceptable;
  a.verdict_by_w = Verdict::kGood;
  a.atypical = true;
  a.background = 0.0013;
  const std::string text = IdentificationRecordText(s);
  EXPECT_NE(text.find("Verdict:    Acceptable identification, atypical strain (2 tests used)\n            "
                      "Lowered: the database's average bacterium takes 0.13 % of the sum.\n"),
            std::string::npos)
      << text;
  a.verdict_by_w = a.verdict;
  EXPECT_EQ(IdentificationRecordText(s).find("Lowered"), std::string::npos);
}

}  // namespace
}  // namespace vemko
