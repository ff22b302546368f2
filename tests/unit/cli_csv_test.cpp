// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV readers of the command-line tools: the file of samples that
// `identify` reads and the matrix that `import` reads, each refusal with
// its place and reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/csv.h"
#include "database/database.h"
#include "cli/import_csv.h"
#include "cli/sample_input.h"
#include "cli_sample_database.h"

namespace vemko::cli {
namespace {

using test::kSample;
using test::SampleDatabase;

// Reads one text that holds the awkward forms together, then sends single fields through CsvLine
// and back.
TEST(CsvReader, QuotesLineBreaksAndByteOrderMark) {
  // The literal is split after the byte order mark because "\xBFa" would be read as one hex
  // escape.
  CsvReader reader("\xEF\xBB\xBF" "a,\"b,c\",\"say \"\"hi\"\"\"\r\n\r\n\"two\nlines\",x\nlast,\n");
  CsvRecord r;
  ASSERT_TRUE(reader.Next(&r));
  // A record's line is the one it starts on, counted from 1. The byte order mark must not show up
  // in the first field.
  EXPECT_EQ(r.line, 1);
  EXPECT_EQ(r.fields, (std::vector<std::string>{"a", "b,c", "say \"hi\""}));
  ASSERT_TRUE(reader.Next(&r));  // the empty line is passed over
  // The empty second line gives no record but still counts as a line, so messages point at the
  // right place in the file.
  EXPECT_EQ(r.line, 3);
  EXPECT_EQ(r.fields, (std::vector<std::string>{"two\nlines", "x"}));
  ASSERT_TRUE(reader.Next(&r));
  EXPECT_EQ(r.line, 5);
  // A comma at the end of the line opens one more field, which is empty.
  EXPECT_EQ(r.fields, (std::vector<std::string>{"last", ""}));
  // The line break that ends the last record does not start another one.
  EXPECT_FALSE(reader.Next(&r));
  // What the writer quotes comes back as it was.
  for (std::string text : {"plain", "a,b", "q\"q", " blank ", "x\r\ny", ""}) {
    // The second field shows that the first one ended where it should. It also keeps the line from
    // being blank when the text is empty, as the reader passes over blank lines.
    const std::string line = CsvLine({text, "end"});
    CsvReader back(line);
    ASSERT_TRUE(back.Next(&r));
    EXPECT_EQ(r.fields, (std::vector<std::string>{text, "end"})) << text;
  }
}

// Files that `identify` refuses whole: no row of them is identified.
TEST(SampleCsv, RefusedFiles) {
  // The messages name the catalogue by its path, so the expected texts are built from the same
  // folder as the database.
  const std::string ident = kSample + "/ident";
  struct Case {
    std::string csv, message;
  } cases[] = {
      {"", "s.csv: no header line (id, then test names)"},
      {"name,Indole\n", "s.csv:1: column 1: the first column must be 'id', not 'name'"},
      {"id,Indol\n", "s.csv:1: column 2: unknown test 'Indol' (not a test of " + kSample + "/ident)"},
      {"id,Indole,Citrate,Motilité\n", "s.csv:1: column 4: unknown test 'Motilité' (not a test of " + kSample + "/ident)"},
      {"id,Indole, indole \n", "s.csv:1: column 3: test 'indole' is given twice (also column 2)"},
      {"id,\"Indole\n", "s.csv:1: column 2: the quoted field is not closed"},
      {"\n\nid,Ind\xFFole\n", "s.csv:3: column 2: not UTF-8 text"},
  };
  for (const Case& c : cases) {
    std::vector<SampleItem> items;
    std::string error;
    EXPECT_FALSE(ReadSampleCsv(c.csv, "s.csv", SampleDatabase(), &items, &error)) << c.csv;
    EXPECT_EQ(error, c.message);
    // Nothing may be left behind for a caller that goes on after a refusal.
    EXPECT_TRUE(items.empty());
  }
}

// Rows that `identify` refuses: each is told with its line and column, the
// others are read.
TEST(SampleCsv, RefusedRowsAndTheRowsAround) {
  struct Case {
    std::string row, message;
  } cases[] = {
      {"s1,x,", "s.csv:3: column 2 (INDOLE): unknown value 'x' (use +, -, * or v, or leave it empty)"},
      {"s1,+,++", "s.csv:3: column 3 (citrate): unknown value '++' (use +, -, * or v, or leave it empty)"},
      {"s1,+", "s.csv:3: 2 fields where the header has 3"},
      {"s1", "s.csv:3: 1 field where the header has 3"},
      {"s1,+,-,+", "s.csv:3: 4 fields where the header has 3"},
      {"s1,\"+\"x,", "s.csv:3: column 2: text after the closing quote"},
      {"s1,a\"b,", "s.csv:3: column 2: a quote inside a field that is not quoted"},
      {"s\xC3,+,", "s.csv:3: column 1: not UTF-8 text"},
  };
  const Database& db = SampleDatabase();
  for (const Case& c : cases) {
    std::vector<SampleItem> items;
    std::string error;
    // The header has outer blanks and other capitals than the catalogue, which the reader accepts;
    // messages quote the header's spelling, as in "column 2 (INDOLE)". The good rows mix line
    // endings, quotes and blanks around a value.
    std::string csv = " id ,INDOLE,citrate\r\nfirst,+,-\r\n" + c.row + "\r\n\"last\",*, v \r\n";
    // A bad row does not refuse the file: the call succeeds and the error stays with the row's
    // item.
    ASSERT_TRUE(ReadSampleCsv(csv, "s.csv", db, &items, &error)) << error;
    // The refused row still takes its item, so items keep the order of the rows. The check must
    // stop the test, as the lines below index up to 2.
    ASSERT_EQ(items.size(), 3u) << c.row;
    EXPECT_EQ(items[1].error, c.message);
    // One bad field empties the whole sample, even where another field of the row was good.
    EXPECT_TRUE(items[1].sample.empty());
    EXPECT_EQ(items[0].error, "");
    EXPECT_EQ(items[2].error, "");
    EXPECT_EQ(items[2].id, "last");
    // Test t lies at place 61 - t: Indole is test 1, Citrate test 3.
    std::string first(61, ' '), last(61, ' ');
    // The row is "+,-": + is stored as 200 at 61 - 1 = 60, and - as 100 at 61 - 3 = 58. Tests
    // without a column stay blank.
    first[60] = static_cast<char>(200), first[58] = static_cast<char>(100);
    // Both * and v are stored as 150.
    last[60] = static_cast<char>(150), last[58] = static_cast<char>(150);
    EXPECT_EQ(items[0].sample, first);
    EXPECT_EQ(items[2].sample, last);
  }
}

// Matrices that `import` refuses, each with every refusal it holds.
TEST(ImportCsv, Refusals) {
  // Each is one character over its limit: 37 for a bacterium's name, 19 for a test's.
  const std::string name38(38, 'N'), test20(20, 'T');
  std::string many_tests = "name";
  // One test over the limit of 61. The name takes column 1, so T62 stands in column 63, the place
  // the message gives.
  for (int t = 1; t <= 62; ++t) many_tests += ",T" + std::to_string(t);
  struct Case {
    std::string csv;
    // Every message the matrix must give, in the order of the file: by line, then by column.
    std::vector<std::string> messages;
  } cases[] = {
      {"", {"m.csv:1: no header line (record, name, then the test names)"}},
      {"record,title,Indole\n1,A,5\n", {"m.csv:1: column 2: the columns must begin with 'name' (or 'record', 'name')"}},
      {"name,Indole\n", {"m.csv:1: no bacteria after the header"}},
      {"name\nA\n", {"m.csv:1: no test columns after 'name'"}},
      {"name,Indole,\nA,5,\n", {"m.csv:1: column 3: a test needs a name"}},
      {"name," + test20 + "\nA,5\n", {"m.csv:1: column 2: test name '" + test20 + "' has 20 characters; at most 19"}},
      {"name,Indol€\nA,5\n", {"m.csv:1: column 2: test name 'Indol€' has a character that code page 857 does not hold"}},
      {many_tests + "\n", {"m.csv:1: column 63: 62 tests; a database holds at most 61"}},
      {"name,Indole\n" + name38 + ",5\n", {"m.csv:2: column 1: name '" + name38 + "' has 38 characters; at most 37"}},
      {"name,Indole\nVibrio ☃,5\n", {"m.csv:2: column 1: name 'Vibrio ☃' has a character that code page 857 does not hold"}},
      {"name,Indole\n\"Vib\trio\",5\n", {"m.csv:2: column 1: name 'Vib○rio' holds a control character"}},
      {"name,Indole\n,5\n", {"m.csv:2: column 1: a bacterium needs a name"}},
      {"name,Indole\nA,5\nB,5\n A ,5\n", {"m.csv:4: column 1: the name 'A' is already on line 2"}},
      {"name,Indole,Citrate\nA,101,5.5\nB,-1,x\n",
       {"m.csv:2: column 2: percentage '101' is not a whole number from 0 to 100",
        "m.csv:2: column 3: percentage '5.5' is not a whole number from 0 to 100",
        "m.csv:3: column 2: percentage '-1' is not a whole number from 0 to 100",
        "m.csv:3: column 3: percentage 'x' is not a whole number from 0 to 100"}},
      {"record,name,Indole\n1,A,5\n3,B,5\n",
       {"m.csv:3: column 1: record '3' where the records run 1, 2, 3 ... in the order of the rows (2 here)"}},
      {"name,Indole\nA,5,6\n", {"m.csv:2: 3 fields where the header has 2"}},
      {"name,Indole,Citrate, indole \nA,5,5,5\n", {"m.csv:1: column 4: test 'indole' is given twice (also column 2)"}},
      {"name,Indole,INDOLE,Indole\nA,5,5,5\n",
       {"m.csv:1: column 3: test 'INDOLE' is given twice (also column 2)",
        "m.csv:1: column 4: test 'Indole' is given twice (also column 2)"}},
      // A refused row keeps its place: the rows after it are judged by theirs.
      {"record,name,Indole\n1,A,5\n2,B\n3,C,5\n4,D,5\n", {"m.csv:3: 2 fields where the header has 3"}},
      {"record,name,Indole\n1,A,5\n2,\"B\"x,5\n3,C,5\n", {"m.csv:3: column 2: text after the closing quote"}},
      {"record,name,Indole\n1,A,5\n2,B\n4,C,5\n",
       {"m.csv:3: 2 fields where the header has 3",
        "m.csv:4: column 1: record '4' where the records run 1, 2, 3 ... in the order of the rows (3 here)"}},
      {"name,Indole\nA,\"5\n", {"m.csv:2: column 2: the quoted field is not closed"}},
  };
  for (const Case& c : cases) {
    ImportedDatabase db = ReadImportCsv(c.csv, "m.csv");
    // The whole lists are compared, so a missing message, an extra one or a changed order fails.
    EXPECT_EQ(db.errors, c.messages) << c.csv;
    // One refusal is enough to hold back all files, so a caller cannot write half a database.
    EXPECT_TRUE(db.files.empty());
  }
}

// The bytes the screens write: Add's "index" and encyclopedia text,
// Write's profiles (test t at place count - t for a short catalogue).
TEST(ImportCsv, WritesTheScreensBytes) {
  // The first row leaves Citrate empty, which is unknown. The second has 0 and 100, the two ends
  // of the range, and a name with letters outside ASCII.
  ImportedDatabase db = ReadImportCsv("name,Indole,Citrate\nEscherichia coli,95,\nIşık çubuğu,0,100\n", "m.csv");
  // The message is built only when the check fails, so errors[0] is not read from an empty list.
  ASSERT_TRUE(db.errors.empty()) << db.errors[0];
  // Four files for the database and one for each of the two bacteria. The test stops here on
  // another count, since the lines below index up to 5.
  ASSERT_EQ(db.files.size(), 6u);
  // Each name line starts with a blank, and no line break follows the last name. The UTF-8 letters
  // become single bytes of code page 857, such as 9F for ş and 8D for ı.
  EXPECT_EQ(db.files[0], (std::pair<std::string, std::string>{"index", " 1 \r\n Escherichia coli\r\n 2 \r\n I\x9F\x8Dk \x87ubu\xA7u"}));
  std::string p1(61, ' '), p2(61, ' ');
  // With two tests, test t lies at place 2 - t: Indole at 1, Citrate at 0. A percentage is stored
  // as 100 plus its value, so 95 gives 195, and the empty Citrate stays a blank at place 0.
  p1[1] = static_cast<char>(195);
  // A known 0% is stored as 100 and so differs from the blank of an unknown one. The profile is 61
  // long however few tests there are.
  p2[1] = static_cast<char>(100), p2[0] = static_cast<char>(200);
  EXPECT_EQ(db.files[1].second, " 1 \r\n" + p1 + "\r\n 2 \r\n" + p2 + "\r\n");
  // The tests keep the order of the header's columns, and here the last line does end with a line
  // break, unlike in "index".
  EXPECT_EQ(db.files[2].second, "Indole\r\nCitrate\r\n");
  EXPECT_EQ(db.files[3].second, " 80 \r\n");
  EXPECT_EQ(db.files[4].first, "1.bak");
  EXPECT_EQ(db.files[5].first, "2.bak");
  EXPECT_EQ(db.bacteria, 2);
  EXPECT_EQ(db.tests, 2);
}

}  // namespace
}  // namespace vemko::cli
