// SPDX-License-Identifier: GPL-3.0-or-later
#include "identify/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/loading.h"
#include "fake_platform.h"
#include "identify/rank.h"

namespace vemko {
namespace {

using test::Harness;
using test::ReadFile;
using test::WriteFile;

const std::string kRule(80, '\xCD');

std::string Blanks(size_t n) { return std::string(n, ' '); }
std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// Profiles with the codes of some tests set (test t sits at position 62 - t).
std::string ProfileWith(std::initializer_list<std::pair<int, int>> tests) {
  std::string p(kProfileLength, ' ');
  for (auto [test, code] : tests) p[static_cast<size_t>(61 - test)] = static_cast<char>(code);
  return p;
}

void WriteIdent() {
  std::string ident;
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  WriteFile("ident", ident);
}

void WriteDatabase(const std::vector<std::pair<std::string, std::string>>& bacteria) {
  std::string index, bak;
  for (size_t k = 0; k < bacteria.size(); ++k) {
    std::string number = " " + std::to_string(k + 1) + " \r\n";
    index += (k ? "\r\n" : "") + number + " " + bacteria[k].first;
    bak += number + bacteria[k].second + "\r\n";
  }
  WriteFile("index", index);
  WriteFile("bak.bak", bak);
}

// The expected pieces of "sil.sil".
std::string Head(const std::string& line) {
  return "\r\r\n\r\r\n\r\r\n" + Blanks(14) + "Report for absolute identification of " + line +
         "\r\r\n";
}
std::string Group(const std::string& name) {
  return "\r\r\n\r\r\nThe advanced tests for selection from " + name + " only\r\n";
}
std::string TestLine(int test, const std::string& parameter) {
  return Blanks(9) + Pad("Test " + std::to_string(test), 19) + "parameter =" + parameter + "\r\n";
}
std::string EndOfTests() {
  return Blanks(29) + " End of selection...\r\n" + kRule + "\r\r\r\n" + Blanks(4) +
         "Total analysis of needed tests for further identification\r\n" + "\r\r\n" +
         "Frequency:  Test   :       identification parameter: {choose a highest one or more}\r\n";
}
std::string AnalysisLine(const std::string& frequency, int test, const std::string& parameter) {
  return " " + frequency + " " + Blanks(6) + Pad("Test " + std::to_string(test), 19) + Blanks(7) +
         parameter + "\r\n";
}
std::string Trailer() {
  return "\r\r\r\n" + kRule + "\r\n" + Blanks(29) + "End of identification report\r\n" + kRule +
         "\r\r\r\r\r\r\n";
}

class ReportTest : public ::testing::Test {
 protected:
  ReportTest() { WriteIdent(); }

  // Loads what the identification flow holds when the browser calls the
  // report: profiles, names, tests, and candidate lines with their records
  // in the names' slots.
  void Candidates(const std::vector<std::pair<std::string, int>>& lines) {
    App& app = *h.app;
    LoadProfiles(app);
    LoadNames(app);
    LoadTests(app);
    for (size_t k = 0; k < lines.size(); ++k) {
      app.table.names[k + 1] = Pad(lines[k].first, kListWidth);
      app.table.SetRecord(k + 1, lines[k].second);
    }
  }

  Harness h;
};

// Four candidates; the chosen one has 90% at test 12 and the others 10%,
// 90% and 50% (the example with P = 40), beside tests that show the order,
// the cut to one decimal and the positions that are not reported.
TEST_F(ReportTest, FileIsExactToTheByte) {
  const std::string alpha = ProfileWith({{3, 200}, {7, 160}, {12, 190}, {20, 150}, {40, 200},
                                         {50, 200}});
  const std::string beta = ProfileWith({{3, 100}, {7, 155}, {12, 110}, {20, 150}, {30, 200},
                                        {50, 100}});
  const std::string gamma = ProfileWith({{3, 100}, {7, 155}, {12, 190}, {20, 125}});
  const std::string delta = ProfileWith({{3, 100}, {12, 150}, {20, 150}});
  WriteDatabase({{"Alpha chosen", alpha}, {"Beta one", beta}, {"Gamma two", gamma},
                 {"Delta three", delta}});
  Candidates({{"95% Beta one", 2}, {"90% Alpha chosen", 1}, {"85% Gamma two", 3},
              {"80% Delta three", 4}});
  h.app->SampleProfile = ProfileWith({{50, 150}});  // test 50 done on the sample

  const std::string analysis = AnalysisLine("3", 3, " 100 ") + AnalysisLine("2", 7, " 3.3 ") +
                               AnalysisLine("2", 12, " 40 ") + AnalysisLine("1", 20, " 8.3 ");
  const std::string expected =
      Head("90% Alpha chosen") +
      Group(" Beta one") + TestLine(3, " 100 ") + TestLine(7, " 5 ") + TestLine(12, " 80 ") +
      Group(" Gamma two") + TestLine(3, " 100 ") + TestLine(7, " 5 ") + TestLine(20, " 25 ") +
      Group(" Delta three") + TestLine(3, " 100 ") + TestLine(12, " 40 ") +
      EndOfTests() + analysis + Trailer();

  // Twice in a row: each report starts from nothing.
  for (int run = 0; run < 2; ++run) {
    WriteIdentificationReport(*h.app, 5, 2);
    EXPECT_EQ(ReadFile("sil.sil"), expected) << "run " << run;
  }
  EXPECT_EQ(ReadFile("temp"), analysis);
  EXPECT_FALSE(test::FileExists("sil"));
  EXPECT_EQ(h.app->errors.shown_count, 0);

  // The screen: the chosen one on rows 5 and 6, the last other on 7 and 8.
  EXPECT_EQ(h.RowBytes(5).substr(9, 12), "Alpha chosen");
  EXPECT_EQ(h.Attr(5, 10) & 0x0F, 10);
  EXPECT_EQ(h.RowBytes(6).substr(4, 61), alpha);
  EXPECT_EQ(h.Attr(6, 5) & 0x0F, 10);
  EXPECT_EQ(h.RowBytes(7), Blanks(4) + delta + Blanks(15));
  EXPECT_EQ(h.RowBytes(8), Blanks(9) + Pad("Delta three", 71));
  EXPECT_EQ(h.Attr(7, 5) & 0x0F, 7);
}

// A whole identification on a five-test database, ranked and reported, with
// every byte of "sil.sil" written out. The chosen candidate (Beta) has no
// value for Urease, so Urease is never reported; its Oxidase equals Delta's
// and its Catalase Alpha's; Indole was done on the sample.
TEST(ReportGolden, RankedAndReportedByteForByte) {
  Harness h;
  WriteFile("ident", "Indole\r\nCitrate\r\nUrease\r\nOxidase\r\nCatalase\r\n");
  WriteFile("index", " 1 \r\n Gamma\r\n 2 \r\n Alpha\r\n 3 \r\n Delta\r\n 4 \r\n Beta");
  // A catalogue of five tests: positions 1..5 hold tests 5..1 (Catalase,
  // Oxidase, Urease, Citrate, Indole), the rest of the 61 is blank.
  const std::string rest(56, ' ');
  const std::string gamma = " \x96\x96\xB9\x9B" + rest;      // -, 150, 150, 185, 155
  const std::string alpha = "\xC3 \x78\xB4\xBE" + rest;   // 195, -, 120, 180, 190
  const std::string delta = "d\xC8\x79\x64\x96" + rest;   // 100, 200, 121, 100, 150
  const std::string beta = "\xC3\xC8 \x6E\xAA" + rest;    // 195, 200, -, 110, 170
  WriteFile("bak.bak", " 1 \r\n" + gamma + "\r\n 2 \r\n" + alpha + "\r\n 3 \r\n" + delta +
                           "\r\n 4 \r\n" + beta + "\r\n");
  WriteFile("sinir", " 50 \r\n");
  App& app = *h.app;
  LoadProfiles(app);
  LoadNames(app);
  LoadTests(app);
  app.SampleProfile = std::string(4, ' ') + "\xC8" + rest;  // Indole positive
  int count = 0;
  RankBacteria(app, count);
  ASSERT_EQ(count, 5);
  ASSERT_EQ(app.table.names.get(2), "70% Beta                             ");
  WriteIdentificationReport(app, count, 2);

  const std::string rule(80, '\xCD');
  const std::string expected =
      "\r\r\n"
      "\r\r\n"
      "\r\r\n"
      "              Report for absolute identification of 70% Beta\r\r\n"
      "\r\r\n"
      "\r\r\n"
      "The advanced tests for selection from  Alpha only\r\n"
      "         Citrate            parameter = 70 \r\n"
      "\r\r\n"
      "\r\r\n"
      "The advanced tests for selection from  Gamma only\r\n"
      "         Citrate            parameter = 75 \r\n"
      "         Oxidase            parameter = 50 \r\n"
      "\r\r\n"
      "\r\r\n"
      "The advanced tests for selection from  Delta only\r\n"
      "         Citrate            parameter = 10 \r\n"
      "         Catalase           parameter = 95 \r\n"
      "                              End of selection...\r\n" +
      rule + "\r\r\r\n"
      "    Total analysis of needed tests for further identification\r\n"
      "\r\r\n"
      "Frequency:  Test   :       identification parameter: {choose a highest one or more}\r\n"
      " 3       Citrate                    51.6 \r\n"
      " 1       Oxidase                    16.6 \r\n"
      " 1       Catalase                   31.6 \r\n"
      "\r\r\r\n" +
      rule + "\r\n"
      "                             End of identification report\r\n" +
      rule + "\r\r\r\r\r\r\n";
  EXPECT_EQ(ReadFile("sil.sil"), expected);
  EXPECT_EQ(ReadFile("temp"),
            " 3       Citrate                    51.6 \r\n"
            " 1       Oxidase                    16.6 \r\n"
            " 1       Catalase                   31.6 \r\n");
  EXPECT_FALSE(test::FileExists("sil"));
  EXPECT_EQ(app.errors.shown_count, 0);
  // Rows 5 and 6: the chosen one; rows 7 and 8: the last other one.
  EXPECT_EQ(h.RowBytes(5).substr(0, 14), "         Beta ");
  EXPECT_EQ(h.RowBytes(6).substr(0, 66), "    " + beta + " ");
  EXPECT_EQ(h.RowBytes(7).substr(0, 66), "    " + delta + " ");
  EXPECT_EQ(h.RowBytes(8).substr(0, 15), "         Delta ");
}

TEST_F(ReportTest, OneCandidateHasNoAnalysisLines) {
  WriteDatabase({{"Alone", ProfileWith({{1, 200}})}});
  Candidates({{"99% Alone", 1}});
  h.app->SampleProfile = std::string(kProfileLength, ' ');
  WriteIdentificationReport(*h.app, 2, 1);
  EXPECT_EQ(ReadFile("sil.sil"), Head("99% Alone") + EndOfTests() + Trailer());
  EXPECT_EQ(ReadFile("temp"), "");
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

// Frequencies are counted past 255 and ordered as numbers, highest first.
TEST_F(ReportTest, FrequenciesAreNumbersWithoutLimit) {
  std::vector<std::pair<std::string, std::string>> bacteria = {
      {"Chosen", ProfileWith({{1, 200}, {2, 200}, {3, 200}})}};
  std::vector<std::pair<std::string, int>> lines = {{"99% Chosen", 1}};
  for (int k = 2; k <= 258; ++k) {
    // All differ at test 1, twelve at test 3, two at test 2.
    bacteria.push_back({"Other " + std::to_string(k),
                        ProfileWith({{1, 100}, {2, k <= 3 ? 100 : 200}, {3, k <= 13 ? 100 : 200}})});
    lines.push_back({"50% Other " + std::to_string(k), k});
  }
  WriteDatabase(bacteria);
  Candidates(lines);
  h.app->SampleProfile = std::string(kProfileLength, ' ');
  WriteIdentificationReport(*h.app, 259, 1);
  // P = floor(10 x sum / 257) / 10.
  EXPECT_EQ(ReadFile("temp"), AnalysisLine("257", 1, " 100 ") + AnalysisLine("12", 3, " 4.6 ") +
                                  AnalysisLine("2", 2, " .7 "));
  std::string report = ReadFile("sil.sil");
  EXPECT_NE(report.find(EndOfTests() + ReadFile("temp") + Trailer()), std::string::npos);
}

// Lines without a record beside them (as a list filled by hand) find the
// first record of their name; a one-digit similarity leaves the name whole.
TEST_F(ReportTest, LinesWithoutRecordsFindTheirNameInIndex) {
  WriteDatabase({{"Seven", ProfileWith({{1, 200}})},
                 {"Vibrio cholerae", ProfileWith({{1, 150}})},
                 {"Vibrio cholerae", ProfileWith({{1, 100}})}});
  Candidates({{"85% Vibrio cholerae", 0}, {"7% Seven", 0}});
  h.app->SampleProfile = std::string(kProfileLength, ' ');
  WriteIdentificationReport(*h.app, 3, 2);
  EXPECT_EQ(ReadFile("sil.sil"), Head("7% Seven") + Group(" Vibrio cholerae") +
                                     TestLine(1, " 50 ") + EndOfTests() +
                                     AnalysisLine("1", 1, " 50 ") + Trailer());
  EXPECT_EQ(h.RowBytes(5).substr(9, 6), "Seven ");
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

// Names longer than 33 characters and names that occur twice find their
// own records through the ranking.
TEST_F(ReportTest, CandidatesFindTheirOwnRecords) {
  const std::string long_name = "Enterobacter cloacae ssp. dissolvens strain";
  WriteDatabase({{"Vibrio cholerae", ProfileWith({{1, 190}, {5, 120}})},
                 {long_name, ProfileWith({{1, 190}, {5, 200}})},
                 {"Vibrio cholerae", ProfileWith({{1, 190}, {5, 150}})}});
  WriteFile("sinir", " 80 \r\n");
  App& app = *h.app;
  LoadProfiles(app);
  LoadNames(app);
  LoadTests(app);
  app.SampleProfile = ProfileWith({{1, 200}});
  int count = 0;
  RankBacteria(app, count);
  ASSERT_EQ(count, 4);
  // Descending text order: the two Vibrio lines, then the long name.
  ASSERT_EQ(app.table.names.get(3), "90% " + long_name.substr(0, 33));
  WriteIdentificationReport(app, count, 3);
  const std::string expected =
      Head("90% " + long_name.substr(0, 33)) + Group(" Vibrio cholerae") + TestLine(5, " 80 ") +
      Group(" Vibrio cholerae") + TestLine(5, " 50 ") + EndOfTests() +
      AnalysisLine("2", 5, " 65 ") + Trailer();
  EXPECT_EQ(ReadFile("sil.sil"), expected);
  EXPECT_EQ(h.RowBytes(5).substr(9, long_name.size()), long_name);
  EXPECT_EQ(app.errors.shown_count, 0);
}

}  // namespace
}  // namespace vemko
