// SPDX-License-Identifier: GPL-3.0-or-later
#include "identify/rank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/loading.h"
#include "fake_platform.h"
#include "system/write_steps.h"

namespace vemko {
namespace {

using test::Harness;
using test::WriteFile;

const char kPlus = static_cast<char>(200);

std::string ListForm(const std::string& text) {
  std::string s = text;
  s.resize(kListWidth, ' ');
  return s;
}

// A profile with `code` at positions 1..`positions`, blank after them.
std::string Profile(int code, int positions = 10) {
  std::string p(kProfileLength, ' ');
  for (int j = 0; j < positions; ++j) p[static_cast<size_t>(j)] = static_cast<char>(code);
  return p;
}

struct Bacterium {
  std::string name;
  std::string profile;
};

// "index" and "bak.bak" of the given bacteria, numbered 1, 2, ...
void WriteDatabase(const std::vector<Bacterium>& bacteria) {
  std::string index, bak;
  for (size_t k = 0; k < bacteria.size(); ++k) {
    std::string number = " " + std::to_string(k + 1) + " \r\n";
    index += (k ? "\r\n" : "") + number + " " + bacteria[k].name;
    bak += number + bacteria[k].profile + "\r\n";
  }
  WriteFile("index", index);
  WriteFile("bak.bak", bak);
}

class RankTest : public ::testing::Test {
 protected:
  // Loads the database as the identification flow does, then ranks.
  int Rank(const std::string& sample, const std::string& threshold = " 80 ") {
    WriteFile("sinir", threshold + "\r\n");
    App& app = *h.app;
    LoadProfiles(app);
    LoadNames(app);
    app.SampleProfile = sample;
    int count = -5;
    RankBacteria(app, count);
    return count;
  }
  std::string Slot(int k) { return h.app->table.names.get(static_cast<size_t>(k)); }

  Harness h;
};

// Each name is ranked with the profile of its own record: in an "index"
// numbered 1, 2, 5 the third name is bacterium 5, not slot 3 of the
// profiles (which "bak.bak" may hold for no name, or not at all).
TEST_F(RankTest, EachNameIsRankedWithTheProfileOfItsRecord) {
  WriteFile("index", " 1 \r\n Alpha\r\n 2 \r\n Beta\r\n 5 \r\n Gamma");
  WriteFile("bak.bak", " 1 \r\n" + Profile(100) + "\r\n 2 \r\n" + Profile(100) + "\r\n 3 \r\n" +
                           Profile(100) + "\r\n 5 \r\n" + Profile(200) + "\r\n");
  EXPECT_EQ(Rank(Profile(200)), 2);
  EXPECT_EQ(Slot(1), ListForm("99% Gamma"));
  EXPECT_EQ(h.app->table.RecordOf(1), 5);
}

TEST_F(RankTest, WorkedExampleGivesNinetyFive) {
  std::string sample(kProfileLength, ' '), profile(kProfileLength, ' ');
  sample[3] = kPlus, sample[20] = static_cast<char>(100), sample[40] = static_cast<char>(150);
  profile[3] = static_cast<char>(190), profile[20] = static_cast<char>(100);
  WriteDatabase({{"Escherichia coli", profile}, {"Salmonella enterica", Profile(100)}});
  EXPECT_EQ(Rank(sample), 2);
  EXPECT_EQ(Slot(1), ListForm("95% Escherichia coli"));
  EXPECT_EQ(h.app->table.RecordOf(1), 1);
  // Slots above the candidates keep their names.
  EXPECT_EQ(Slot(2), ListForm(" Salmonella enterica"));
  EXPECT_FALSE(test::FileExists("sil"));
  EXPECT_FALSE(test::FileExists("sil1"));
}

TEST_F(RankTest, ProgressBoxShowsThresholdScanAndFound) {
  WriteDatabase({{"Vibrio cholerae", Profile(200)}, {"Aeromonas hydrophila", Profile(100)},
                 {"Vibrio vulnificus", Profile(190)}});
  EXPECT_EQ(Rank(Profile(200)), 3);
  EXPECT_EQ(h.RowBytes(10).substr(3, 8), " > 80 % ");
  EXPECT_EQ(h.RowBytes(11).substr(2, 9), "Scanning:");
  EXPECT_EQ(h.RowBytes(12).substr(2, 7), " 3 / 3 ");
  EXPECT_EQ(h.RowBytes(13).substr(2, 9), "Found   :");
  EXPECT_EQ(h.RowBytes(14).substr(2, 3), " 2 ");
  EXPECT_EQ(h.Attr(11, 3) & 0x0F, 4);
  EXPECT_EQ(h.Attr(10, 4), 0x70);
  EXPECT_EQ(h.Attr(12, 3), 0x70);
  EXPECT_EQ(h.Attr(14, 4), 0x70);
  // The two tunes of the box.
  EXPECT_FALSE(h.sink.events.empty());
}

TEST_F(RankTest, OrderCapAndThresholdEdges) {
  const std::string long_name = "Enterobacter cloacae ssp. dissolvens, strain X";
  WriteDatabase({
      {"Aeromonas hydrophila", Profile(185)},  // 85
      {"Exact match", Profile(200)},           // 99, not 100
      {long_name, Profile(180)},               // 80: equal to the threshold
      {"Vibrio cholerae", Profile(185)},       // 85
      {"Below", Profile(179)},                 // 79
      {"No values", std::string(kProfileLength, ' ')},
  });
  EXPECT_EQ(Rank(Profile(200), " 80 "), 5);
  EXPECT_EQ(Slot(1), ListForm("99% Exact match"));
  // Equal similarities: descending order of the names.
  EXPECT_EQ(Slot(2), ListForm("85% Vibrio cholerae"));
  EXPECT_EQ(Slot(3), ListForm("85% Aeromonas hydrophila"));
  // A long name is cut to 33 characters.
  EXPECT_EQ(Slot(4), "80% " + long_name.substr(0, 33));
  EXPECT_EQ(h.app->table.RecordOf(1), 2);
  EXPECT_EQ(h.app->table.RecordOf(2), 4);
  EXPECT_EQ(h.app->table.RecordOf(3), 1);
  EXPECT_EQ(h.app->table.RecordOf(4), 3);
  EXPECT_EQ(Slot(5), ListForm(" Below"));

  // Even at 99 the exact match is listed.
  h.Fresh();
  EXPECT_EQ(Rank(Profile(200), " 99 "), 2);
  EXPECT_EQ(Slot(1), ListForm("99% Exact match"));
}

TEST_F(RankTest, NoCandidateAndBlankSample) {
  WriteDatabase({{"Vibrio cholerae", Profile(100)}});
  EXPECT_EQ(Rank(std::string(kProfileLength, ' ')), 1);
  EXPECT_EQ(Slot(1), ListForm(" Vibrio cholerae"));
  // No number after "Found   :".
  EXPECT_EQ(h.RowBytes(14).substr(2, 11), std::string(11, ' '));
  EXPECT_FALSE(test::FileExists("sil"));
  EXPECT_FALSE(test::FileExists("sil1"));
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

// Under a threshold of 10, one-digit similarities come after the two-digit
// ones, by the number; equal ones in descending name order.
TEST_F(RankTest, OneDigitSimilaritiesOrderedAsNumbers) {
  WriteDatabase({
      {"Seven", Profile(107)},   // 7
      {"Sixty-five", Profile(165)},
      {"Nine a", Profile(109)},  // 9
      {"Nine b", Profile(109)},
      {"Zero", Profile(100)},
  });
  EXPECT_EQ(Rank(Profile(200), " 5 "), 5);
  EXPECT_EQ(Slot(1), ListForm("65% Sixty-five"));
  EXPECT_EQ(Slot(2), "9% Nine b" + std::string(27, ' '));
  EXPECT_EQ(Slot(3), "9% Nine a" + std::string(27, ' '));
  EXPECT_EQ(Slot(4), "7% Seven" + std::string(28, ' '));
  EXPECT_EQ(h.app->table.RecordOf(2), 4);
  EXPECT_EQ(h.RowBytes(10).substr(3, 7), " > 5 % ");
}

// Two bacteria of the same name keep their own records.
TEST_F(RankTest, RepeatedNamesKeepTheirRecords) {
  WriteDatabase({{"Vibrio cholerae", Profile(190)}, {"Vibrio cholerae", Profile(190)},
                 {"Other", Profile(100)}});
  EXPECT_EQ(Rank(Profile(200)), 3);
  EXPECT_EQ(Slot(1), Slot(2));
  EXPECT_EQ(h.app->table.RecordOf(1), 1);
  EXPECT_EQ(h.app->table.RecordOf(2), 2);
}

TEST_F(RankTest, KeysPressedMeanwhileAreDiscarded) {
  WriteDatabase({{"Vibrio cholerae", Profile(190)}});
  h.keys.Type({"a", "\r", test::Ext(keys::kF1)});
  h.keys.Barrier();
  h.keys.Type({"later"});
  Rank(Profile(200));
  ASSERT_EQ(h.keys.keys.size(), 1u);
  EXPECT_EQ(h.keys.keys.front(), "later");
}

TEST_F(RankTest, MissingThresholdFileIsReportedAndRankingGoesOn) {
  WriteDatabase({{"Vibrio cholerae", Profile(150)}});
  h.keys.Type({"x", "x"});
  h.keys.Barrier();
  App& app = *h.app;
  LoadProfiles(app);
  LoadNames(app);
  app.SampleProfile = Profile(200);
  int count = 0;
  RankBacteria(app, count);
  // The open (53) and the read (52); the threshold is then 0.
  EXPECT_EQ(app.errors.shown_count, 2);
  EXPECT_EQ(count, 2);
}

TEST_F(RankTest, TenThousandBacteria) {
  std::vector<Bacterium> bacteria;
  for (int n = 1; n <= 10000; ++n)
    bacteria.push_back({"Bacterium " + std::to_string(n), Profile(100 + n % 101)});
  WriteDatabase(bacteria);
  // Codes 190..200 score 90..99: 11 code values, 99 bacteria each.
  EXPECT_EQ(Rank(Profile(200), " 90 "), 11 * 99 + 1);
  EXPECT_EQ(Slot(1).substr(0, 4), "99% ");
  EXPECT_EQ(Slot(11 * 99).substr(0, 4), "90% ");
  int record = h.app->table.RecordOf(1);
  EXPECT_EQ(record % 101, 100);
  EXPECT_EQ(Slot(1), ListForm("99% Bacterium " + std::to_string(record)));
  EXPECT_EQ(h.RowBytes(12).substr(2, 8), " 10000 /");
  EXPECT_EQ(h.RowBytes(13).substr(2, 7), " 10000 ");
}

// Up to 999 bacteria the count fits the box of nine; a wider one goes on
// two rows of a box one row taller, whole, and the box keeps its width, so
// that the candidate window beside it hides none of it.
TEST_F(RankTest, ProgressBoxHoldsTheWholeCount) {
  const struct {
    int bacteria;
    std::vector<std::string> rows;  // rows 11 on, inside the frame
    int bottom;                     // the row of the bottom frame
  } cases[] = {
      {999, {"Scanning:  ", " 999 / 999 ", "Found   :  ", " 999       "}, 15},
      {1000, {"Scanning:  ", " 1000 /    ", " 1000      ", "Found   :  ", " 1000      "}, 16},
      {100000, {"Scanning:  ", " 100000 /  ", " 100000    ", "Found   :  ", " 100000    "}, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bacteria);
    h.Fresh();
    WriteDatabase(std::vector<Bacterium>(static_cast<size_t>(c.bacteria), {"Bacterium", Profile(200)}));
    Rank(Profile(200));
    EXPECT_EQ(h.RowBytes(10).substr(1, 1) + h.RowBytes(10).substr(13, 1), "\xC9\xBB");
    for (size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(h.RowBytes(11 + static_cast<int>(r)).substr(1, 13), "\xBA" + c.rows[r] + "\xBA") << "row " << 11 + r;
    EXPECT_EQ(h.RowBytes(c.bottom).substr(1, 1) + h.RowBytes(c.bottom).substr(13, 1), "\xC8\xBC");
    EXPECT_EQ(h.RowBytes(c.bottom + 1).substr(3, 12), std::string(12, '\xB0'));
  }
}

// Keeps the bytes of "sil" whenever a tone plays: the closing tune of the
// box sounds after "sil" is written and before it is sorted.
class SilSnapshotSink : public ToneSink {
 public:
  void Play(const ToneEvent&) override {
    if (test::FileExists("sil")) sil = test::ReadFile("sil");
  }
  std::string sil;
};

TEST(RankWorkFiles, SilHoldsTheCandidateLinesInTableOrder) {
  Harness h;
  SilSnapshotSink sink;
  Console console(h.display, h.keys, sink);
  Machine machine{console, h.runner, h.printer, h.persistent};
  App app(machine);
  WriteDatabase({{"Vibrio cholerae", Profile(185)},
                 {"Below", Profile(150)},
                 {"Escherichia coli", Profile(200)},
                 {"Aeromonas hydrophila", Profile(185)}});
  WriteFile("sinir", " 80 \r\n");
  LoadProfiles(app);
  LoadNames(app);
  app.SampleProfile = Profile(200);
  int count = 0;
  std::vector<TracedStep> trace;
  TraceWriteSteps(&trace);
  RankBacteria(app, count);
  TraceWriteSteps(nullptr);
  // Both work files are made and removed again at once: neither is
  // flushed to the disk.
  std::vector<std::string> renamed;
  for (const TracedStep& t : trace) {
    EXPECT_NE(t.step, WriteStep::kFsync) << t.file;
    EXPECT_NE(t.step, WriteStep::kSyncDirectory) << t.file;
    if (t.step == WriteStep::kRename) renamed.push_back(t.file);
  }
  EXPECT_EQ(renamed, (std::vector<std::string>{"sil", "sil1"}));
  EXPECT_EQ(sink.sil, "85% Vibrio cholerae                  \r\n"
                      "99% Escherichia coli                 \r\n"
                      "85% Aeromonas hydrophila             \r\n");
  EXPECT_EQ(count, 4);
  EXPECT_EQ(app.table.names.get(1), "99% Escherichia coli                 ");
  EXPECT_EQ(app.table.names.get(2), "85% Vibrio cholerae                  ");
  EXPECT_EQ(app.table.names.get(3), "85% Aeromonas hydrophila             ");
  EXPECT_FALSE(test::FileExists("sil"));
  EXPECT_FALSE(test::FileExists("sil1"));
}

// The bundled database: loads whole, and a profile of its own finds itself.
TEST(RankSample, SampleDatabaseLoadsAndRanks) {
  Harness h;
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(fs::path(VEMKO_SOURCE_DIR) / "data/sample"))
    fs::copy_file(entry.path(), entry.path().filename());
  App& app = *h.app;
  LoadProfiles(app);
  LoadNames(app);
  LoadTests(app);
  EXPECT_EQ(app.errors.shown_count, 0);
  EXPECT_EQ(app.table.bacteriumCount, 65);
  EXPECT_EQ(app.tests.test_count, 61);
  EXPECT_EQ(test::AddReads().highest + 1, 66);
  for (int k = 1; k <= 65; ++k) {
    EXPECT_EQ(app.table.RecordOf(k), k);
    EXPECT_EQ(app.table.profiles.get(k).size(), 61u) << k;
    EXPECT_TRUE(test::FileExists(EncyclopediaFileName(k))) << k;
  }
  EXPECT_EQ(FindBacteriumNumber(app, "Escherichia coli"), 32);
  app.SampleProfile = app.table.profiles.get(32);
  int count = 0;
  RankBacteria(app, count);
  EXPECT_GE(count, 2);
  EXPECT_EQ(app.table.names.get(1), ListForm("99% Escherichia coli"));
  EXPECT_EQ(app.errors.shown_count, 0);
}

}  // namespace
}  // namespace vemko
