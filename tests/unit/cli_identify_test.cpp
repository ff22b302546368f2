// What `vemko identify` reads from a protocol file, and how its text
// output lists the results an answer rests on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database.h"
#include "cli/identify_output.h"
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
  for (const char* line : {"\n  Background class: 0.049\n",
                           "\n  Verdict: Good identification\n  Lowered: an average bacterium of this database fits nearly as well.\n",
                           "\n  Next tests: none left that would tell the best bacteria apart\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_NE(text.find("  0.999                    0.95                     1  "), std::string::npos) << text;
  const std::string json = FormatResult(Format::kJson, db, "/db", item, &result);
  EXPECT_NE(json.find("\"W\":0.999,\"Wb\":0.95,"), std::string::npos) << json;
  EXPECT_NE(json.find("],\"background\":0.049,\"verdict\":\"Good identification\""), std::string::npos) << json;
  // CSV: Wb beside W, the background after n.
  const std::string header = ResultWriter(Format::kCsv, db, "/db").Header();
  EXPECT_NE(header.find(",W,Wb,modal,d,z,n,background,verdict,"), std::string::npos) << header;
  const std::string row = FormatResult(Format::kCsv, db, "/db", item, &result);
  EXPECT_NE(row.find(",0.999,0.95,1,0.1,-0.2,5,0.049,Good identification,"), std::string::npos) << row;
}

}  // namespace
}  // namespace vemko::cli
