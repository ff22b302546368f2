// SPDX-License-Identifier: GPL-3.0-or-later
// The results as a laboratory information system takes them: the codes of
// "codes.csv", the answer coded and worded, the HL7 message's escapes and
// segments, and what the CSV, text and sample reader give it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/identify_output.h"
#include "cli/lis_output.h"
#include "cli/organism_codes.h"
#include "cli/sample_input.h"
#include "cli_sample_database.h"

namespace vemko::cli {
namespace {

using test::SampleDatabase;

constexpr char kHeader[] = "record,name,system,code,display\n";

LabAnswer Answer(AnswerLevel level, std::vector<std::string> names, std::vector<size_t> members, double score,
                 Verdict band) {
  LabAnswer a;
  a.level = level;
  a.names = std::move(names);
  a.members = std::move(members);
  a.score = score;
  a.band = band;
  return a;
}

size_t IndexOf(const Database& db, int record) {
  for (size_t i = 0; i < db.bacteria.size(); ++i)
    if (db.bacteria[i].record == record) return i;
  return SIZE_MAX;
}

// Every row that cannot code an answer is told with its line; the others
// are kept.
TEST(OrganismCodes, TellsRowsThatCodeNothingOnce) {
  const Database& db = SampleDatabase();
  struct Case {
    std::string row, problem;
  } cases[] = {
      {"32,,http://snomed.info/sct,1,E. coli", ""},
      {",Kluyvera,SCT,2,Genus Kluyvera", ""},
      {",enterobacter  CLOACAE,SCT,3,Enterobacter cloacae", ""},  // a species, letter case and blanks aside
      {",Not identified,SCT,4,None", ""},
      {"999,,SCT,5,x", "codes.csv:2: record '999' is not a bacterium of the database"},
      {"0,,SCT,5,x", "codes.csv:2: record '0' is not a bacterium of the database"},
      {",Kluyvera ascorb,SCT,6,x",
       "codes.csv:2: the name 'Kluyvera ascorb' is no genus or species of the database, nor 'not identified'"},
      {",,SCT,7,x", "codes.csv:2: the name '' is no genus or species of the database, nor 'not identified'"},
      {"32,,,8,x", "codes.csv:2: a row needs a system and a code"},
      {"32,,SCT,,x", "codes.csv:2: a row needs a system and a code"},
      {"32,,SCT", "codes.csv:2: 3 fields where the header has 5"},
  };
  for (const Case& c : cases) {
    OrganismCodes codes = ReadOrganismCodes(std::string(kHeader) + c.row + "\n", db);
    if (c.problem.empty()) {
      EXPECT_TRUE(codes.problems.empty()) << c.row << ": " << (codes.problems.empty() ? "" : codes.problems[0]);
      EXPECT_EQ(codes.by_record.size() + codes.by_name.size(), 1u) << c.row;
    } else {
      ASSERT_EQ(codes.problems.size(), 1u) << c.row;
      EXPECT_EQ(codes.problems[0], c.problem);
      EXPECT_TRUE(codes.by_record.empty() && codes.by_name.empty()) << c.row;
    }
  }
  // A second code in the same system, however it is named, is a duplicate;
  // another system is not.
  OrganismCodes twice = ReadOrganismCodes(std::string(kHeader) +
                                              "32,,SCT,1,a\n32,,http://snomed.info/sct,2,b\n32,,urn:oid:1.2,3,c\n",
                                          db);
  ASSERT_EQ(twice.problems.size(), 1u);
  EXPECT_EQ(twice.problems[0], "codes.csv:3: a second code in 'http://snomed.info/sct' for record 32 (also line 2)");
  EXPECT_EQ(twice.by_record.at(32).size(), 2u);
  // A header of other columns uses no code at all.
  OrganismCodes wrong = ReadOrganismCodes("record,name,code\n32,,1\n", db);
  ASSERT_EQ(wrong.problems.size(), 1u);
  EXPECT_EQ(wrong.problems[0], "codes.csv:1: the header must be record,name,system,code,display; no code is used");
}

// Each kind of answer with and without its row; "either of two" is no
// identification: it is coded as not identified, both names in the note.
TEST(OrganismCodes, CodesEachKindOfAnswer) {
  const Database& db = SampleDatabase();
  const OrganismCodes codes = ReadOrganismCodes(std::string(kHeader) +
                                                    "32,,SCT,1001,Escherichia coli (lab)\n"
                                                    ",Kluyvera,SCT,1002,Kluyvera (lab)\n"
                                                    ",not identified,SCT,1009,No organism (lab)\n",
                                                db);
  ASSERT_TRUE(codes.problems.empty());
  const OrganismCodes none;
  const size_t coli = IndexOf(db, 32), ascorbata = IndexOf(db, 33);
  LabAnswer species = Answer(AnswerLevel::kSpecies, {std::string(db.bacteria[coli].name)}, {coli}, 0.9995, Verdict::kExcellent);
  LabAnswer genus = Answer(AnswerLevel::kGenus, {"Kluyvera"}, {ascorbata, ascorbata + 1}, 0.995, Verdict::kVeryGood);
  LabAnswer group = Answer(AnswerLevel::kSpeciesGroup, {"Enterobacter cloacae"}, {IndexOf(db, 23), IndexOf(db, 24)}, 0.95,
                  Verdict::kGood);
  LabAnswer either = Answer(AnswerLevel::kEither, {std::string(db.bacteria[coli].name), std::string(db.bacteria[ascorbata].name)}, {coli, ascorbata},
                   0.995, Verdict::kVeryGood);
  LabAnswer nothing = Answer(AnswerLevel::kNone, {std::string(db.bacteria[coli].name), std::string(db.bacteria[ascorbata].name)}, {coli, ascorbata},
                    NAN, Verdict::kNotIdentified);
  struct Case {
    const LabAnswer* answer;
    const OrganismCodes* codes;
    std::string system, code, display;
  } cases[] = {
      {&species, &codes, "SCT", "1001", "Escherichia coli (lab)"},
      {&species, &none, kLocalCodeSystem, "32", "Escherichia coli"},
      {&genus, &codes, "SCT", "1002", "Kluyvera (lab)"},
      {&genus, &none, kLocalCodeSystem, "Kluyvera", "Kluyvera"},
      {&group, &codes, kLocalCodeSystem, "Enterobacter cloacae", "Enterobacter cloacae"},
      {&either, &codes, "SCT", "1009", "No organism (lab)"},
      {&either, &none, kLocalCodeSystem, "not identified", "Not identified"},
      {&nothing, &codes, "SCT", "1009", "No organism (lab)"},
      {&nothing, &none, kLocalCodeSystem, "not identified", "Not identified"},
  };
  for (const Case& c : cases) {
    const std::vector<Coding> got = AnswerCodings(*c.answer, db, *c.codes);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].system + " " + got[0].code + " " + got[0].display, c.system + " " + c.code + " " + c.display);
  }
  Identification r;
  r.analysis.used_tests = 10;
  r.answer = either;
  const std::string note = AnswerNote(either, r, db);
  EXPECT_EQ(note.rfind("Not identified: either Escherichia coli or Kluyvera ascorbata", 0), 0u) << note;
  EXPECT_EQ(AnswerDisplayName(either), "Not identified");
  EXPECT_EQ(AnswerNote(genus, r, db),
            "Very good identification to the genus Kluyvera, species not determined (2 bacteria, 99.50 %).");
}

// One message a sample: the texts from outside escaped, "either of two"
// preliminary and coded as not identified, nothing for a refused row, and
// the batch around them or MLLP frames instead.
TEST(Hl7Output, EscapesAndFramesEachMessage) {
  const Database& db = SampleDatabase();
  const size_t coli = IndexOf(db, 32), ascorbata = IndexOf(db, 33);
  Identification r;
  r.analysis.used_tests = 10;
  r.answer = Answer(AnswerLevel::kEither, {std::string(db.bacteria[coli].name), std::string(db.bacteria[ascorbata].name)}, {coli, ascorbata}, 0.995,
                    Verdict::kVeryGood);
  SampleItem item;
  item.id = "a|b^c";
  item.sample = std::string(61, ' ');
  item.echo = {"acc&1~2", "is\\o", "pat\rient"};
  for (bool mllp : {false, true}) {
    auto writer = MakeHl7Writer(LisRun{&db, {}, 0, mllp});
    std::string out = writer->Header();
    writer->Append(&out, item, &r);
    SampleItem refused = item;
    refused.error = "refused";
    writer->Append(&out, refused, nullptr);
    out += writer->Footer(1);
    EXPECT_EQ(out.find("\\r") == std::string::npos, true);
    EXPECT_NE(out.find("\rPID|1||pat\\X0D\\ient\r"), std::string::npos) << out;
    EXPECT_NE(out.find("\rOBR|1|a\\F\\b\\S\\c|acc\\T\\1\\R\\2|41852-5^"), std::string::npos) << out;
    EXPECT_NE(out.find("|is\\E\\o|not identified^Not identified^L||||||P|||"), std::string::npos) << out;
    EXPECT_NE(out.find("\rNTE|1|L|Not identified: either Escherichia coli or Kluyvera ascorbata"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("MSH|"), out.rfind("MSH|")) << "one message";
    if (mllp) {
      EXPECT_EQ(out.substr(0, 4), "\x0bMSH");
      EXPECT_EQ(out.substr(out.size() - 2), "\x1c\r");
    } else {
      EXPECT_EQ(out.substr(0, 4), "FHS|");
      EXPECT_NE(out.find("\rBTS|1\rFTS|1\r"), std::string::npos);
    }
  }
}

// The message ids: the same for the same sample, different for another id,
// other results, other lab numbers, another threshold.
TEST(Hl7Output, SampleDigestNamesTheSample) {
  const Database& db = SampleDatabase();
  SampleItem item;
  item.id = "s1";
  item.sample = std::string(61, ' ');
  const std::string base = SampleDigest(item, db);
  EXPECT_EQ(SampleDigest(item, db), base);
  SampleItem other = item;
  other.id = "s2";
  EXPECT_NE(SampleDigest(other, db), base);
  other = item;
  other.sample[0] = static_cast<char>(200);
  EXPECT_NE(SampleDigest(other, db), base);
  other = item;
  other.echo.isolate = "2";
  EXPECT_NE(SampleDigest(other, db), base);
  other = item;
  other.source = "elsewhere.csv";
  other.line = 99;
  EXPECT_EQ(SampleDigest(other, db), base) << "where a row came from does not change its message";
}

Identification LongDigits(const Database& db) {
  Identification r;
  Analysis& a = r.analysis;
  a.used_tests = 5;
  a.ranked.push_back(Score{0, db.bacteria[0].record, 0.12345678901234, 0.05000000000000004, 0.000123456, 0.05000000000000004,
                           1.23456789, 5, -1});
  a.background = 0.049;
  a.verdict = Verdict::kNotIdentified;
  a.next_tests.push_back(NextTest{1, 0.123456789});
  return r;
}

// The text rounds to the places the analysis window shows; CSV and JSON
// keep every digit, CSV with ';' writes decimal commas.
TEST(IdentifyFormats, TextRoundsCsvSemicolonsWriteDecimalCommas) {
  const Database& db = SampleDatabase();
  const Identification r = LongDigits(db);
  SampleItem item{"s;1", "s.csv:2", std::string(61, ' '), ""};
  item.source = "s.csv";
  item.line = 2;
  const std::string text = FormatResult(Format::kText, db, "/db", item, &r);
  EXPECT_NE(text.find("\n         1  12.35  5.00  0.0001235  0.050  1.23  5  "), std::string::npos) << text;
  EXPECT_NE(text.find("Next tests: Indole (0.123 bits)"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  Source: s.csv, line 2\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("0.05000000000000004"), std::string::npos) << text;

  WriterOptions semicolon;
  semicolon.separator = ';';
  const ResultWriter writer(Format::kCsv, db, "/d;b", semicolon);
  std::string row;
  writer.Append(&row, item, &r);
  EXPECT_EQ(row.substr(0, 6), "\"s;1\";") << row;
  EXPECT_NE(row.find(";0,12345678901234;0,05000000000000004;0,000123456;0,05000000000000004;1,23456789;5;0,049;"),
            std::string::npos)
      << row;
  EXPECT_NE(row.find(";\"/d;b\";"), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.size() - 9), ";s.csv;2\n") << row;
  const std::string header = writer.Header();
  EXPECT_NE(header.find("id;willcox_record;willcox_name;W;Wb;"), std::string::npos) << header;
  // The same header's columns in every row.
  auto fields = [](const std::string& line) {
    size_t n = 1;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) ++n;
    }
    return n;
  };
  EXPECT_EQ(fields(row), fields(header));
  std::string refused;
  SampleItem bad = item;
  bad.error = "s.csv:2: bad";
  writer.Append(&refused, bad, nullptr);
  EXPECT_EQ(fields(refused), fields(header)) << refused;
}

// The lab's numbers right after "id"; where each row came from; a repeated
// column refuses the header, one after the tests is no test.
TEST(SampleReaderEcho, ReadsTheLabsNumbersAfterTheId) {
  const Database& db = SampleDatabase();
  std::vector<SampleItem> items;
  std::string error;
  ASSERT_TRUE(ReadSampleCsv("id,Isolate, ACCESSION ,patient,Indole\ns1,2,A-7,P 9,+\ns2,,,,-\n", "in.csv", db, &items,
                            &error))
      << error;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].echo.accession + "|" + items[0].echo.isolate + "|" + items[0].echo.patient, "A-7|2|P 9");
  EXPECT_EQ(items[0].sample[TestIndex(1, db.test_count())], static_cast<char>(200));
  EXPECT_EQ(items[1].line, 3);
  EXPECT_EQ(items[1].source, "in.csv");
  EXPECT_TRUE(items[1].echo.accession.empty());
  items.clear();
  EXPECT_FALSE(ReadSampleCsv("id,isolate,Indole,isolate\ns1,1,+,2\n", "in.csv", db, &items, &error));
  EXPECT_EQ(error, "in.csv:1: column 4: unknown test 'isolate' (not a test of " + db.dir + "/ident)");
  EXPECT_FALSE(ReadSampleCsv("id,isolate,isolate,Indole\ns1,1,2,+\n", "in.csv", db, &items, &error));
  EXPECT_EQ(error, "in.csv:1: column 3: isolate is given twice (also column 2)");
}

// A protocol's id is its name without the folders, whether or not the file
// is there; its source is the path as given.
TEST(SampleReaderEcho, AProtocolsIdIsItsNameWhetherOrNotItIsThere) {
  const Database& db = SampleDatabase();
  const std::string folder = ::testing::TempDir() + "/protocol-id";
  std::filesystem::create_directories(folder);
  const std::string there = folder + "/1.HST";
  std::ofstream(there) << std::string(61, ' ') << "\r\n";
  for (const std::string& path : {std::string("no/such/folder/9.HST"), there}) {
    SampleReader reader(db, path);
    std::vector<SampleItem> items;
    ASSERT_TRUE(reader.Next(&items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, path == there ? "1.HST" : "9.HST") << path;
    EXPECT_EQ(items[0].source, path);
  }
}

}  // namespace
}  // namespace vemko::cli
