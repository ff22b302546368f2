// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tools on whole databases: export and import give the
// sample database back byte for byte, a refused import leaves nothing, and
// identify lists the candidates exactly as the screen's ranking does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/loading.h"
#include "database/database.h"
#include "database/sample_identification.h"
#include "cli/subcommands.h"
#include "fake_platform.h"
#include "identify/rank.h"
#include "system/number_format.h"

namespace vemko::cli {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

const fs::path kSample = fs::path(VEMKO_SOURCE_DIR) / "data/sample";

// Runs a subcommand with the given arguments.
int Subcommand(int (*command)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return command(static_cast<int>(args.size()), argv.data());
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExportImport, RoundTripGivesTheSampleDatabaseByteForByte) {
  test::TempDataDir tmp;
  ASSERT_EQ(Subcommand(RunExport, {"export", "--data", kSample, "--output", "sample.csv"}), 0);
  ASSERT_EQ(Subcommand(RunImport, {"import", "--data", "copy", "sample.csv"}), 0);
  for (const char* name : {"index", "bak.bak", "ident", "sinir"})
    EXPECT_EQ(ReadFile("copy/" + std::string(name)), ReadFile(kSample / name)) << name;
  // Every encyclopedia file of the sample is the standard text.
  for (int k = 1; k <= 65; ++k) {
    std::string name = std::to_string(k) + ".bak";
    EXPECT_EQ(ReadFile("copy/" + name), ReadFile(kSample / name)) << name;
  }
  // The import is the journal's first line; nothing else lies beside.
  std::string journal = ReadFile("copy/journal.txt");
  EXPECT_NE(journal.find("\timport\t\tsample.csv\t65 bacteria\t61 tests\n"), std::string::npos) << journal;
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"copy", "sample.csv"}));
  // Exported again, the copy gives the same CSV.
  ASSERT_EQ(Subcommand(RunExport, {"export", "--data", "copy", "--output", "again.csv"}), 0);
  EXPECT_EQ(ReadFile("again.csv"), ReadFile("sample.csv"));
}

TEST(ExportImport, RefusedImportsLeaveNothing) {
  test::TempDataDir tmp;
  WriteFile("bad.csv", "name,Indole\nA,5\nA,6\n");
  WriteFile("good.csv", "name,Indole\nA,5\n");
  fs::create_directory("full");
  WriteFile("full/notes.txt", "mine");
  fs::create_directory("db");
  WriteFile("db/INDEX", " 1 \r\n A");
  fs::create_directory("empty");
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"import", "--data", "new", "bad.csv"}, 1},
      {{"import", "--data", "new", "missing.csv"}, 1},
      {{"import", "--data", "full", "good.csv"}, 1},
      {{"import", "--data", "db", "good.csv"}, 1},
      {{"import", "--data", "good.csv", "good.csv"}, 1},
      {{"import", "good.csv"}, 2},
      {{"import", "--data", "new"}, 2},
  };
  const std::vector<std::string> before = Entries(".");
  for (const Case& c : cases) {
    EXPECT_EQ(Subcommand(RunImport, c.args), c.status) << c.args.back();
    EXPECT_EQ(Entries("."), before) << c.args.back();
  }
  EXPECT_EQ(Entries("full"), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(Entries("db"), std::vector<std::string>{"INDEX"});
  // An empty folder takes the new database.
  EXPECT_EQ(Subcommand(RunImport, {"import", "--data", "empty/", "good.csv"}), 0);
  EXPECT_EQ(Entries("empty"), (std::vector<std::string>{"1.bak", "bak.bak", "ident", "index", "journal.txt", "sinir"}));
  EXPECT_EQ(Entries("."), before);
}

// A folder without a database is told as such, with the ways on; one that
// cannot be listed, with the reason.
TEST(OpenDatabaseTest, NoDatabaseInTheFolder) {
  test::TempDataDir tmp;
  WriteFile("notes.txt", "mine");
  const std::string here = fs::canonical(tmp.path()).string();
  using Command = std::pair<const char*, int (*)(int, char**)>;
  for (auto [command, run] : {Command{"identify", RunIdentify}, Command{"check", RunCheck}, Command{"export", RunExport}}) {
    std::vector<std::string> args = {command};
    if (std::string(command) == "identify") args.push_back("1.HST");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Subcommand(run, args), 2) << command;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vemko " + std::string(command) + ": there is no database in " + here +
                  " (no \"index\", \"bak.bak\" or \"ident\" there).\n"
                  "Point --data at the directory that holds one:   vemko " + command + " --data DIR\n"
                  "or make a new one from the sample database:     vemko init DIR\n");
    args.insert(args.begin() + 1, {"--data", "nowhere"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Subcommand(run, args), 2) << command;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vemko " + std::string(command) + ": cannot read the directory nowhere: No such file or directory\n");
  }
  EXPECT_EQ(Entries("."), std::vector<std::string>{"notes.txt"});
}

// Random samples (some with damaged codes, some at a low threshold that
// lets one-digit and negative similarities in) give the candidates of the
// screen's ranking: the same lines, records and order.
TEST(IdentifySimilarity, SameCandidatesAsTheScreensRanking) {
  test::Harness h;
  for (auto& e : fs::directory_iterator(kSample)) fs::copy_file(e.path(), e.path().filename());
  std::mt19937 rng(7);
  for (int round = 0; round < 36; ++round) {
    const char* threshold = round % 3 == 0 ? " 80 " : round % 3 == 1 ? " 50 " : " -200 ";
    WriteFile("sinir", std::string(threshold) + "\r\n");
    std::string sample(61, ' ');
    std::uniform_int_distribution<int> pick(0, 9), any(33, 255);
    for (char& c : sample) {
      int r = pick(rng);
      if (r < 2) c = static_cast<char>(200);
      else if (r < 4) c = static_cast<char>(100);
      else if (r == 4) c = static_cast<char>(150);
      else if (r == 5 && round % 4 == 3) c = static_cast<char>(any(rng));
    }
    App& app = h.Fresh();
    LoadProfiles(app);
    LoadNames(app);
    app.SampleProfile = sample;
    int count = 0;
    RankBacteria(app, count);

    Database db;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadDatabase(".", &db, &error, &warnings)) << error;
    IdentifyScratch scratch;
    Identification id = Identify(db, sample, SIZE_MAX, scratch);
    ASSERT_EQ(static_cast<int>(id.similarity.size()), count - 1) << "round " << round;
    EXPECT_EQ(id.candidates, id.similarity.size());
    // Five wanted: the first five of the same list.
    Identification five = Identify(db, sample, 5, scratch);
    EXPECT_EQ(five.candidates, id.similarity.size());
    ASSERT_EQ(five.similarity.size(), std::min<size_t>(5, id.similarity.size()));
    for (size_t k = 0; k < five.similarity.size(); ++k)
      EXPECT_EQ(five.similarity[k].bacterium, id.similarity[k].bacterium) << round << " " << k;
    for (size_t k = 0; k < id.similarity.size(); ++k) {
      const SimilarityHit& hit = id.similarity[k];
      EXPECT_EQ(db.bacteria[hit.bacterium].record, app.table.RecordOf(k + 1)) << round << " " << k;
      std::string line = std::to_string(hit.similarity) + "%" + ListName(db.bacteria[hit.bacterium]).substr(0, 34);
      EXPECT_EQ(line, app.table.names.get(k + 1)) << round << " " << k;
    }
    EXPECT_EQ(app.errors.shown_count, 0);
  }
}

// An "index" numbered with a gap: each name goes with the profile of its
// record, in the tools as in the screen's ranking.
TEST(IdentifySimilarity, NamesTakeTheProfileOfTheirRecord) {
  test::Harness h;
  const std::string plus(61, '\xC8'), minus(61, 'd');
  WriteFile("index", " 1 \r\n Alpha\r\n 2 \r\n Beta\r\n 5 \r\n Gamma\r\n");
  WriteFile("bak.bak", " 1 \r\n" + minus + "\r\n 2 \r\n" + minus + "\r\n 3 \r\n" + minus + "\r\n 5 \r\n" + plus + "\r\n");
  std::string ident;
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  WriteFile("ident", ident);
  WriteFile("sinir", " 80 \r\n");
  App& app = h.Fresh();
  LoadProfiles(app);
  LoadNames(app);
  app.SampleProfile = plus;
  int count = 0;
  RankBacteria(app, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(app.table.RecordOf(1), 5);

  Database db;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadDatabase(".", &db, &error, &warnings)) << error;
  IdentifyScratch scratch;
  Identification id = Identify(db, plus, 5, scratch);
  ASSERT_EQ(id.similarity.size(), 1u);
  EXPECT_EQ(db.bacteria[id.similarity[0].bacterium].name, "Gamma");
  EXPECT_EQ(db.bacteria[id.similarity[0].bacterium].record, 5);
  ASSERT_FALSE(id.analysis.ranked.empty());
  EXPECT_EQ(id.analysis.ranked[0].record, 5);
}

// Damaged and repeated records pair names and profiles the same way in the
// tools as in the screen's ranking: of two "bak.bak" records of one number
// the later wins; an "index" name whose number line is damaged takes the
// profile of its own place; number 0 is no record number.
TEST(IdentifySimilarity, DamagedAndRepeatedRecordsPairAsTheScreensDo) {
  const std::string plus(61, '\xC8'), minus(61, 'd');
  auto rec = [](const std::string& number, const std::string& text) { return " " + number + " \r\n" + text + "\r\n"; };
  const struct {
    const char* what;
    std::string index, profiles;
    std::vector<std::string> candidates;  // names, best first
    std::string warning;                  // of the tools; empty for none
  } cases[] = {
      {"repeated number", rec("1", " Alpha") + rec("2", " Beta"),
       rec("1", plus) + rec("2", minus) + rec("1", minus) + rec("2", plus), {"Beta"}, ""},
      {"damaged number line", rec("1", " Alpha") + rec("x", " Beta") + rec("3", " Gamma"),
       rec("1", minus) + rec("2", plus) + rec("3", minus), {"Beta"}, ""},
      {"record number 0", rec("1", " Alpha") + rec("2", " Beta"), rec("1", minus) + rec("2", minus) + rec("0", plus),
       {}, "bak.bak:5: the record number is not one of 1 to 1000000; the record is left out"},
  };
  std::string ident;
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  for (const auto& c : cases) {
    test::Harness h;
    WriteFile("index", c.index);
    WriteFile("bak.bak", c.profiles);
    WriteFile("ident", ident);
    WriteFile("sinir", " 80 \r\n");
    App& app = h.Fresh();
    for (int i = 0; i < 20; ++i) h.keys.Type({"x"});  // for the error messages that wait for one
    LoadProfiles(app);
    LoadNames(app);
    EXPECT_EQ(app.errors.shown_count, c.warning.empty() ? 0 : 1) << c.what;
    app.SampleProfile = plus;
    int count = 0;
    RankBacteria(app, count);
    std::vector<std::string> screens;
    for (int k = 1; k < count; ++k) screens.push_back(std::string(TrimBlanks(app.table.names.get(k).substr(4))));
    EXPECT_EQ(screens, c.candidates) << c.what;

    Database db;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadDatabase(".", &db, &error, &warnings)) << error;
    IdentifyScratch scratch;
    Identification id = Identify(db, plus, SIZE_MAX, scratch);
    std::vector<std::string> tools;
    for (const SimilarityHit& hit : id.similarity) tools.emplace_back(db.bacteria[hit.bacterium].name);
    EXPECT_EQ(tools, c.candidates) << c.what;
    EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning}) << c.what;
  }
}

// A short catalogue keeps test t at place count - t (as the grid writes
// it); the engine reads it at 61 - t.
// Equal similarities are ordered by their lines in the screens' work file,
// the name line as "index" holds it: leading blanks count there, so the
// tools order such ties the same way.
TEST(IdentifySimilarity, TiesInTheScreensOrderWhateverTheLeadingBlanks) {
  test::Harness h;
  const std::string plus(61, '\xC8');
  const char* names[] = {" Beta", "  Alpha", "Alpha", "   gamma", " alpha", "\tDelta"};
  std::string index, bak;
  for (int n = 1; n <= 6; ++n) {
    index += " " + std::to_string(n) + " \r\n" + names[n - 1] + "\r\n";
    bak += " " + std::to_string(n) + " \r\n" + plus + "\r\n";
  }
  WriteFile("index", index);
  WriteFile("bak.bak", bak);
  std::string ident;
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  WriteFile("ident", ident);
  WriteFile("sinir", " 80 \r\n");
  App& app = h.Fresh();
  LoadProfiles(app);
  LoadNames(app);
  app.SampleProfile = plus;
  int count = 0;
  RankBacteria(app, count);
  ASSERT_EQ(count, 7);

  Database db;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadDatabase(".", &db, &error, &warnings)) << error;
  IdentifyScratch scratch;
  Identification id = Identify(db, plus, SIZE_MAX, scratch);
  ASSERT_EQ(id.similarity.size(), 6u);
  std::vector<int> screens, tools;
  for (size_t k = 0; k < 6; ++k) {
    screens.push_back(app.table.RecordOf(k + 1));
    tools.push_back(db.bacteria[id.similarity[k].bacterium].record);
  }
  EXPECT_EQ(tools, screens);
}

TEST(EngineView, ShortCatalogueIsLaidOutForTheEngine) {
  std::string grid = "\x96\x64\xC8";  // tests 3, 2, 1 of a catalogue of 3
  grid.resize(61, ' ');
  std::string engine = EngineProfile(grid, 3);
  ASSERT_EQ(engine.size(), 61u);
  EXPECT_EQ(TestCode(engine, 1), 200);
  EXPECT_EQ(TestCode(engine, 2), 100);
  EXPECT_EQ(TestCode(engine, 3), 150);
  EXPECT_EQ(engine.substr(0, 58), std::string(58, ' '));
  EXPECT_EQ(EngineProfile(grid, 61), grid);
}

// Any byte of the three files, and a byte moved from one file to the
// next, changes the hash.
TEST(DatabaseHashTest, NamesTheContent) {
  const std::string base = DatabaseHash("ab", "cd", "ef");
  EXPECT_EQ(base.size(), 7u + 16u);
  EXPECT_EQ(base.rfind("sha256:", 0), 0u);
  EXPECT_EQ(DatabaseHash("ab", "cd", "ef"), base);
  for (const std::string& other : {DatabaseHash("ab", "cd", "eF"), DatabaseHash("a", "bcd", "ef"),
                                   DatabaseHash("ab", "cd", "ef "), DatabaseHash("", "abcd", "ef")})
    EXPECT_NE(other, base);
}

// "sinir" and "codes.csv" change results, so they change the hash; a file
// that is not there differs from an empty one (no "sinir" is 80, an empty
// one 0), and a database without either keeps the hash it had.
TEST(DatabaseHashTest, CoversTheThresholdAndTheCodes) {
  const std::string base = DatabaseHash("ab", "cd", "ef");
  const std::string t80 = " 80 \r\n", t95 = " 95 \r\n", empty, codes = "record,name,system,code,display\n";
  EXPECT_EQ(DatabaseHash("ab", "cd", "ef", nullptr, nullptr), base);
  const std::set<std::string> all = {base,
                                     DatabaseHash("ab", "cd", "ef", &t80),
                                     DatabaseHash("ab", "cd", "ef", &t95),
                                     DatabaseHash("ab", "cd", "ef", &empty),
                                     DatabaseHash("ab", "cd", "ef", nullptr, &codes),
                                     DatabaseHash("ab", "cd", "ef", &t80, &codes),
                                     DatabaseHash("ab", "cd", "ef", &t80, &empty)};
  EXPECT_EQ(all.size(), 7u);
}

}  // namespace
}  // namespace vemko::cli

namespace vemko::cli {
namespace {

// What the tools warn of a database they can still use: an unreadable
// "sinir" (the screens write 80 in its place) and an "index" that is empty
// (a list of no bacteria, not a record cut short).
TEST(LoadDatabaseWarnings, UnreadableThresholdAndEmptyIndex) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> warnings;
    double threshold;
  };
  const Case cases[] = {
      {"sinir a folder", [] { fs::remove("sinir"); fs::create_directory("sinir"); },
       {"cannot read sinir: not a plain file (a folder, or a file in use); the threshold is 80"}, 80},
      {"sinir empty", [] { WriteFile("sinir", ""); }, {"sinir: empty; the threshold is 0, as the screens read it"}, 0},
      {"index empty", [] { WriteFile("index", ""); }, {"index: empty: no bacteria"}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDataDir tmp;
    for (auto& e : fs::directory_iterator(kSample)) fs::copy_file(e.path(), e.path().filename());
    c.damage();
    Database db;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadDatabase(".", &db, &error, &warnings)) << error;
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(db.threshold, c.threshold);
  }
}

}  // namespace
}  // namespace vemko::cli
