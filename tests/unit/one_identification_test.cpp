// SPDX-License-Identifier: GPL-3.0-or-later
// The screens and the tools identify a sample through one path: the
// screens' identification of the held tables and Identify over the
// database as the tools load it give the same candidates, analysis and
// answer, profile for profile.
#include "app/screen_identification.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/loading.h"
#include "cli/import_csv.h"
#include "fake_platform.h"

namespace vemko {
namespace {

using test::Harness;

const std::string kSampleDir = std::string(VEMKO_SOURCE_DIR) + "/data/sample";

void CopySampleDatabase() {
  for (const char* name : {"index", "bak.bak", "ident", "sinir"})
    std::filesystem::copy_file(std::filesystem::path(kSampleDir) / name, name);
}

// Twelve tests, 40 bacteria of five genera: biogroups of one species, two
// rows of one profile, rows with blanks, an unnamed group.
void ImportTwelveTests() {
  std::mt19937 rng(12);
  std::ostringstream csv;
  csv << "name";
  for (int t = 1; t <= 12; ++t) csv << ",Test " << t;
  csv << "\n";
  const char* genera[] = {"Alpha", "Beta", "Gamma", "Delta", "Enteric Group"};
  std::string twin;
  for (int k = 0; k < 40; ++k) {
    std::string name = std::string(genera[k % 5]) + (k % 5 == 4 ? " " + std::to_string(k) : " sp" + std::to_string(k));
    if (k < 6) name = "Alpha prima biogr. " + std::to_string(k);
    std::string row;
    for (int t = 1; t <= 12; ++t) {
      const int r = static_cast<int>(rng() % 10);
      row += ",";
      if (r == 0 && k % 3 == 0) continue;  // no value
      row += std::to_string(r < 4 ? 95 : r < 7 ? 5 : static_cast<int>(rng() % 101));
    }
    if (k == 11) twin = row;
    if (k == 21) row = twin;
    csv << name << row << "\n";
  }
  cli::ImportedDatabase db = cli::ReadImportCsv(csv.str(), "twelve.csv");
  ASSERT_TRUE(db.errors.empty()) << db.errors.front();
  for (const auto& [name, bytes] : db.files) test::WriteFile(name, bytes);
}

void ExpectSameAnswer(const LabAnswer& screens, const LabAnswer& tools) {
  EXPECT_EQ(screens.level, tools.level);
  EXPECT_EQ(screens.names, tools.names);
  EXPECT_EQ(screens.members, tools.members);
  EXPECT_EQ(screens.band, tools.band);
  if (std::isnan(tools.score)) {
    EXPECT_TRUE(std::isnan(screens.score));
  } else {
    EXPECT_EQ(screens.score, tools.score);
  }
}

// 1,000 random profiles: the strains of a random bacterium with some of
// its tests done, and some with results at random.
void ExpectAgreement(Harness& h) {
  App& app = *h.app;
  LoadProfiles(app);
  LoadNames(app, NameForm::kList);
  LoadTests(app);
  Database db;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadDatabase(".", &db, &error, &warnings)) << error;
  const int tests = db.test_count();
  std::mt19937 rng(29);
  IdentifyScratch scratch;
  std::map<AnswerLevel, int> kinds;
  for (int n = 0; n < 1000; ++n) {
    const Bacterium& from = db.bacteria[rng() % db.bacteria.size()];
    std::string sample(SampleLength(tests), ' ');
    for (int t = 1; t <= tests; ++t) {
      if (rng() % 10 < 3) continue;
      const unsigned char code = TestCode(EngineProfile(from.profile, tests), t);
      const double p = n % 10 == 0 || code < 100 || code > 200 ? 0.5 : (code - 100) / 100.0;
      sample[TestIndex(t, tests)] = static_cast<char>(std::uniform_real_distribution<>(0, 1)(rng) < p ? 200 : 100);
    }
    app.SampleProfile = sample;
    const Identification& screens = IdentifySample(app, db.threshold).result;
    const Identification tools = Identify(db, sample, SIZE_MAX, scratch);
    SCOPED_TRACE(n);
    ASSERT_EQ(screens.similarity.size(), tools.similarity.size());
    for (size_t k = 0; k < tools.similarity.size(); ++k) {
      EXPECT_EQ(screens.similarity[k].bacterium, tools.similarity[k].bacterium);
      EXPECT_EQ(screens.similarity[k].similarity, tools.similarity[k].similarity);
    }
    ASSERT_FALSE(tools.analysis.ranked.empty());
    EXPECT_EQ(screens.analysis.ranked.front().record, tools.analysis.ranked.front().record);
    EXPECT_EQ(screens.analysis.ranked.front().W, tools.analysis.ranked.front().W);
    EXPECT_EQ(screens.analysis.verdict, tools.analysis.verdict);
    ExpectSameAnswer(screens.answer, tools.answer);
    ++kinds[tools.answer.level];
  }
  // The profiles reach more than one kind of answer.
  EXPECT_GE(kinds.size(), 3u);
}

TEST(OneIdentification, ScreensAndToolsAgreeOnTheSampleDatabase) {
  Harness h;
  CopySampleDatabase();
  ExpectAgreement(h);
}

TEST(OneIdentification, ScreensAndToolsAgreeOnATwelveTestDatabase) {
  Harness h;
  ImportTwelveTests();
  ExpectAgreement(h);
}

// The held database follows every change of the tables it was made from,
// also one that keeps every length: a test's entry, a name line, a record
// number, a profile, a bacterium less.
TEST(OneIdentification, HeldTablesFollowEveryChange) {
  Harness h;
  CopySampleDatabase();
  App& app = *h.app;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"test entry", [&] { app.tests.entries[3].back() ^= 1; }},
      {"name line", [&] { app.table.index[5].line.back() ^= 1; }},
      {"record", [&] { std::swap(app.table.index[5].record, app.table.index[6].record); }},
      {"profile", [&] { app.table.profiles[app.table.index[7].record].back() ^= 1; }},
      {"bacterium less", [&] { app.table.index.pop_back(); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    LoadProfiles(app);
    LoadNames(app, NameForm::kList);
    LoadTests(app);
    app.SampleProfile = std::string(kProfileLength, ' ');
    app.SampleProfile[0] = static_cast<char>(200);
    (void)IdentifySample(app, 80);
    change();
    const Database& db = *IdentifySample(app, 80).db;
    ASSERT_EQ(db.bacteria.size(), app.table.index.size());
    ASSERT_EQ(db.entries.size(), static_cast<size_t>(app.tests.test_count));
    for (int t = 1; t <= app.tests.test_count; ++t) EXPECT_EQ(db.entries[t - 1], app.tests.entries.get(t));
    for (size_t k = 0; k < db.bacteria.size(); ++k) {
      const IndexedName& name = app.table.index[k];
      EXPECT_EQ(db.bacteria[k].record, name.record);
      EXPECT_EQ(db.bacteria[k].name_line, name.line);
      EXPECT_EQ(db.bacteria[k].profile, app.table.profiles.get(ProfileNumber(name.record, k + 1)));
    }
  }
}

}  // namespace
}  // namespace vemko
