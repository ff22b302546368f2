// SPDX-License-Identifier: GPL-3.0-or-later
// What `vemko identify` reads from a protocol file, and how its text
// output lists the results an answer rests on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database.h"
#include "cli/csv.h"
#include "database/sample_identification.h"
#include "cli/check_findings.h"
#include "cli/identify_batch.h"
#include "cli/identify_output.h"
#include "cli/json.h"
#include "cli/sample_input.h"
#include "cli_sample_database.h"

namespace vemko::cli {
namespace {

using test::kSample;
using test::SampleDatabase;

// The grid writes blanks, 100 (-), 150 (*) and 200 (+); a first line with
// any other byte is refused at that byte, whatever follows.
TEST(ProtocolSample, RefusesBytesThatAreNoResponseCode) {
  const std::string codes = "\xC8\x64\x96 ";
  std::string full;
  for (int i = 0; i < 61; ++i) full += codes[static_cast<size_t>(i) % 4];
  const std::string why = " is not a response code of the grid: blank (32), 100 (-), 150 (*) or 200 (+)";
  struct Case {
    std::string text, error;
  } cases[] = {
      {"garbage", "9.HST:1: column 1 (Adipate utiliz.): byte 103" + why},
      {"\xC8\xC8 \x64\x96\xC8\x65\r\n", "9.HST:1: column 7 (D-sorbitol, acid): byte 101" + why},
      {"\xC8\x64\x96\t\xC8", "9.HST:1: column 4 (Biolog L-fucose): byte 9" + why},
      {std::string(60, ' ') + "\x01", "9.HST:1: column 61 (Indole): byte 1" + why},
      {full + "x\r\n", "9.HST:1: column 62: byte 120" + why},
      {"\xC8 \r\x64\r\n", "9.HST:1: column 3 (Benzoate utiliz.): byte 13" + why},
      {"", "9.HST: the protocol file is empty"},
      {full + "\r\n", ""},
      {full + "\xC8\r\n", ""},
      {"\xC8 d\r\ngarbage on the next line\r\n", ""},
      {"\r\n", ""},
  };
  for (const Case& c : cases) {
    SampleItem item = ReadProtocolSample(c.text, "9.HST", SampleDatabase());
    EXPECT_EQ(item.id, "9.HST");
    EXPECT_EQ(item.error, c.error) << c.text;
    if (c.error.empty()) {
      EXPECT_EQ(item.sample.size(), 61u) << c.text;
    } else {
      EXPECT_TRUE(item.sample.empty()) << c.text;
    }
  }
  // Read as the grid's F1 loads it: padded with blanks, cut at 61.
  EXPECT_EQ(ReadProtocolSample("\xC8 d\r\n", "9.HST", SampleDatabase()).sample, "\xC8 d" + std::string(58, ' '));
  EXPECT_EQ(ReadProtocolSample(full + "\xC8", "9.HST", SampleDatabase()).sample, full);
}

// The whole lists written in pieces of rows (here a row or a few a piece,
// on several threads, the widest numbers of a text column in any piece) are
// the results written whole, in the samples' order, refused rows among them.
TEST(IdentifyRunTest, PiecesOfTheWholeListsMakeTheWholeResults) {
  const Database& db = SampleDatabase();
  std::string csv = "id,Indole,Citrate,Motility,Urease,Lysine decarbox.\n";
  const char* v[] = {"+", "-", "", "v"};
  for (int i = 0; i < 24; ++i) {
    csv += "s" + std::to_string(i);
    for (int t = 0; t < 5; ++t) csv += std::string(",") + v[(i * 7 + t * 3 + i / 5) % 4];
    csv += i == 9 ? ",x\n" : "\n";  // one row refused
  }
  std::vector<SampleItem> items;
  std::string error;
  ASSERT_TRUE(ReadSampleCsv(csv, "s.csv", db, &items, &error)) << error;
  for (Format format : {Format::kText, Format::kJson}) {
    const ResultWriter writer(format, db, "db");
    std::vector<std::string> whole;
    IdentifyScratch scratch;
    for (const SampleItem& item : items) {
      if (!item.error.empty()) {
        whole.push_back(FormatResult(format, db, "db", item, nullptr));
        continue;
      }
      Identification result = Identify(db, item.sample, SIZE_MAX, scratch);
      whole.push_back(FormatResult(format, db, "db", item, &result));
    }
    for (size_t piece_bytes : {size_t{1}, size_t{700}, IdentifyRun::kPieceBytes}) {
      for (int jobs : {1, 3, 8}) {
        IdentifyRun run(db, writer, SIZE_MAX, jobs, piece_bytes);
        std::vector<std::string> pieced;
        size_t pieces = 0;
        run.Block(items, [&](std::string&& piece, bool first) {
          if (first) pieced.emplace_back();
          ASSERT_FALSE(pieced.empty());
          pieced.back() += piece;
          ++pieces;
        });
        EXPECT_EQ(pieced, whole) << static_cast<int>(format) << " " << piece_bytes << " " << jobs;
        if (piece_bytes == 1) {
          EXPECT_GT(pieces, 10 * items.size());
        }
      }
    }
  }
}

// Test names hold commas, so the names are parted by "; ".
TEST(IdentifyText, RestsOnPartsTestNamesBySemicolons) {
  const Database& db = SampleDatabase();
  ASSERT_EQ(db.TestName(7), "Dulcitol, acid");
  ASSERT_EQ(db.TestName(9), "Adonitol, acid");
  Identification result;
  result.analysis.verdict = Verdict::kNotIdentified;
  result.analysis.rests_on = {1, 7, 9};
  SampleItem item{"s1", "s.csv:2", std::string(61, ' '), ""};
  std::string text = FormatResult(Format::kText, db, "/db", item, &result);
  EXPECT_NE(text.find("\n  Rests on: Indole; Dulcitol, acid; Adonitol, acid\n"), std::string::npos) << text;
}

// The background's share and Wb in every format; the lowered verdict and
// "no test left" each a line of the text.
TEST(IdentifyFormats, BackgroundWbAndNoTestLeft) {
  const Database& db = SampleDatabase();
  Identification result;
  Analysis& a = result.analysis;
  a.used_tests = 5;
  a.ranked.push_back(Score{0, db.bacteria[0].record, 0.999, 0.95, 1, 0.1, -0.2, 5, -1});
  a.background = 0.049;
  a.verdict = Verdict::kGood;
  a.verdict_by_w = Verdict::kExcellent;
  SampleItem item{"s1", "s.csv:2", std::string(61, ' '), ""};
  const std::string text = FormatResult(Format::kText, db, "/db", item, &result);
  for (const char* line : {"\n  Background class: 4.90 %\n",
                           "\n  Verdict: Good identification\n  Lowered: the database's average bacterium takes 4.90 % of the sum.\n",
                           "\n  Next tests: none left that would tell the best bacteria apart\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_NE(text.find("\n    record  W %    Wb %   modal  d      z      n  name\n         1  99.90  95.00  1      0.100  -0.20  5  "), std::string::npos) << text;
  const std::string json = FormatResult(Format::kJson, db, "/db", item, &result);
  EXPECT_NE(json.find("\"W\":0.999,\"Wb\":0.95,"), std::string::npos) << json;
  EXPECT_NE(json.find("],\"background\":0.049,\"verdict\":\"Good identification\""), std::string::npos) << json;
  // CSV: Wb beside W, the background after n.
  const std::string header = ResultWriter(Format::kCsv, db, "/db").Header();
  EXPECT_NE(header.find(",W,Wb,modal,d,z,n,background,verdict,"), std::string::npos) << header;
  const std::string row = FormatResult(Format::kCsv, db, "/db", item, &result);
  EXPECT_NE(row.find(",0.999,0.95,1,0.1,-0.2,5,0.049,Good identification,"), std::string::npos) << row;
}

// Every kind of result (identified, with lists bounded or empty, a sample
// without a used test, a refused row, a refused input) gives a CSV row of
// exactly the header's columns, each in its named place, and a JSON line
// with the format, the version and, for an identified one, its results.
TEST(IdentifyFormats, EveryKindOfResultFillsTheNamedColumns) {
  const Database& db = SampleDatabase();
  std::string sample(61, ' ');
  sample[TestIndex(1, db.test_count())] = static_cast<char>(200);  // Indole +
  sample[TestIndex(7, db.test_count())] = static_cast<char>(100);  // Dulcitol, acid -
  sample[TestIndex(3, db.test_count())] = static_cast<char>(150);  // Citrate v
  IdentifyScratch scratch;
  const struct {
    const char* what;
    std::string sample, error;
    size_t top;
    bool input_refused;
  } cases[] = {
      {"identified, the first 5", sample, "", 5, false},
      {"identified, the whole lists", sample, "", SIZE_MAX, false},
      {"identified, no list", sample, "", 0, false},
      {"no used test", std::string(61, ' '), "", 5, false},
      {"a refused row", "", "s.csv:3: 2 fields where the header has 3", 5, false},
      {"a refused input", "", "cannot read x.csv: file not found", 5, true},
  };
  const std::string header_line = ResultWriter(Format::kCsv, db, "/db").Header();
  CsvReader header_reader(header_line);
  CsvRecord header;
  ASSERT_TRUE(header_reader.Next(&header));
  auto column = [&](const CsvRecord& row, const std::string& name) {
    for (size_t i = 0; i < header.fields.size(); ++i)
      if (header.fields[i] == name) return row.fields.at(i);
    ADD_FAILURE() << "no column " << name;
    return std::string();
  };
  for (const auto& c : cases) {
    SampleItem item{"s, 1", "s.csv:2", c.sample, c.error, c.input_refused};
    Identification result;
    if (c.error.empty()) result = Identify(db, c.sample, c.top, scratch);
    const Identification* r = c.error.empty() ? &result : nullptr;
    const std::string line = FormatResult(Format::kCsv, db, "/db", item, r);
    CsvReader reader(line);
    CsvRecord row;
    ASSERT_TRUE(reader.Next(&row)) << c.what;
    ASSERT_EQ(row.fields.size(), header.fields.size()) << c.what << "\n" << line;
    EXPECT_EQ(column(row, "id"), "s, 1") << c.what;
    EXPECT_EQ(column(row, "error"), c.error) << c.what;
    EXPECT_EQ(column(row, "hash"), db.hash) << c.what;
    EXPECT_EQ(column(row, "format"), kIdentifyFormat) << c.what;
    const std::string json = FormatResult(Format::kJson, db, "/db", item, r);
    EXPECT_EQ(json.rfind("{\"format\":\"vemko-identify/1\",\"version\":\"", 0), 0u) << json;
    if (!r) {
      EXPECT_EQ(column(row, "verdict"), "") << c.what;
      EXPECT_EQ(json.find("\"results\""), std::string::npos) << json;
      continue;
    }
    EXPECT_EQ(column(row, "verdict"), VerdictText(r->analysis.verdict)) << c.what;
    EXPECT_EQ(column(row, "candidates"), std::to_string(r->candidates)) << c.what;
    EXPECT_EQ(column(row, "threshold"), "80") << c.what;
    if (c.sample == sample) {
      EXPECT_EQ(column(row, "results"), "Indole +; Citrate v; Dulcitol, acid -") << c.what;
      EXPECT_NE(json.find("\"results\":{\"Indole\":\"+\",\"Citrate\":\"v\",\"Dulcitol, acid\":\"-\"}"),
                std::string::npos) << json;
    }
    if (!r->analysis.ranked.empty()) {
      const Score& best = r->analysis.ranked.front();
      EXPECT_EQ(column(row, "willcox_record"), std::to_string(best.record)) << c.what;
      EXPECT_EQ(column(row, "willcox_name"), db.bacteria[best.index].name) << c.what;
      EXPECT_EQ(std::stod(column(row, "W")), best.W) << c.what;
    } else {
      EXPECT_EQ(column(row, "willcox_name"), "") << c.what;
    }
    if (!r->similarity.empty()) {
      const SimilarityHit& first = r->similarity.front();
      EXPECT_EQ(column(row, "similarity_first_name"), db.bacteria[first.bacterium].name) << c.what;
      EXPECT_EQ(column(row, "similarity_first_percent"), std::to_string(first.similarity)) << c.what;
      EXPECT_EQ(column(row, "similarity_first_tests"), std::to_string(first.tests)) << c.what;
    } else {
      EXPECT_EQ(column(row, "similarity_first_name"), "") << c.what;
    }
    EXPECT_LE(r->similarity.size(), c.top) << c.what;
    EXPECT_LE(r->analysis.ranked.size(), c.top) << c.what;
  }
}

// The answer to act on, beside W, Wb and the verdict: in JSON an object,
// in CSV four columns; a sample without a + or - result answers none with
// no names and no score; a refused row has no answer.
TEST(IdentifyFormats, TheAnswerInJsonAndCsv) {
  const Database& db = SampleDatabase();
  IdentifyScratch scratch;
  size_t coli = 0;
  while (db.bacteria[coli].name != "Escherichia coli") ++coli;
  const std::string strain = MedianStrain(db.bacteria[coli].profile, db.test_count());
  const std::string header_line = ResultWriter(Format::kCsv, db, "/db").Header();
  EXPECT_NE(header_line.find(",atypical,answer_level,answer_names,answer_score,answer_band,"), std::string::npos);

  const Identification species = Identify(db, strain, 5, scratch);
  ASSERT_EQ(species.answer.level, AnswerLevel::kSpecies);
  ASSERT_EQ(species.answer.band, Verdict::kExcellent);
  SampleItem item{"s1", "s.csv:2", strain, ""};
  std::string json = FormatResult(Format::kJson, db, "/db", item, &species);
  EXPECT_NE(json.find(",\"answer\":{\"level\":\"species\",\"names\":[\"Escherichia coli\"],\"score\":" +
                      JsonNumber(species.answer.score) + ",\"band\":\"Excellent\"},"),
            std::string::npos) << json;
  std::string row = FormatResult(Format::kCsv, db, "/db", item, &species);
  EXPECT_NE(row.find(",species,Escherichia coli," + ShortestNumber(species.answer.score) + ",Excellent,"),
            std::string::npos) << row;

  // Two species of a genus: the closest two of an answer of no kind.
  std::string few(61, ' ');
  few[TestIndex(1, db.test_count())] = static_cast<char>(200);
  const Identification none = Identify(db, few, 5, scratch);
  ASSERT_EQ(none.answer.level, AnswerLevel::kNone);
  item.sample = few;
  json = FormatResult(Format::kJson, db, "/db", item, &none);
  EXPECT_NE(json.find(",\"answer\":{\"level\":\"none\",\"names\":[\"" + Utf8Of(none.answer.names[0]) + "\",\"" +
                      Utf8Of(none.answer.names[1]) + "\"],\"score\":null,\"band\":\"Not identified\"},"),
            std::string::npos) << json;
  row = FormatResult(Format::kCsv, db, "/db", item, &none);
  EXPECT_NE(row.find(",none," + Utf8Of(none.answer.names[0]) + "; " + Utf8Of(none.answer.names[1]) +
                     ",,Not identified,"),
            std::string::npos) << row;

  item.sample = std::string(61, ' ');
  const Identification empty = Identify(db, item.sample, 5, scratch);
  json = FormatResult(Format::kJson, db, "/db", item, &empty);
  EXPECT_NE(json.find(",\"answer\":{\"level\":\"none\",\"names\":[],\"score\":null,\"band\":\"Not identified\"},"),
            std::string::npos) << json;

  SampleItem refused{"s3", "s.csv:4", "", "s.csv:4: 2 fields where the header has 3"};
  EXPECT_EQ(FormatResult(Format::kJson, db, "/db", refused, nullptr).find("\"answer\""), std::string::npos);
}

}  // namespace
}  // namespace vemko::cli
