// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "app/loading.h"
#include "fake_platform.h"
#include "system/number_format.h"

namespace vemko {
namespace {

using test::Harness;
using test::WriteFile;

// The width is exact in both directions: resize fills a short text with blanks and cuts a long
// one. " Escherichia coli" has 17 characters, so at width 37 it gets 20 blanks.
std::string Pad(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Spare keys for the error messages that wait for one.
void SpareKeys(Harness& h, int n = 20) {
  for (int i = 0; i < n; ++i) h.keys.Type({"x"});
}

TEST(LoadingNames, ListFormPadsOrCutsToThirtySevenAndKeepsRecordNumbers) {
  Harness h;
  // With its leading blank name36 fills the 37 columns exactly. name37 comes to 38 characters, so
  // its closing Z is the one character the list form has to drop.
  std::string name36(36, 'a'), name37 = std::string(36, 'b') + "Z";
  WriteFile("index", " 1 \r\n Escherichia coli\r\n 2 \r\n " + name36 + "\r\n 7 \r\n " + name37);
  App& app = *h.app;
  LoadNames(app);
  EXPECT_EQ(app.table.bacteriumCount, 3);
  EXPECT_EQ(app.table.names.get(1), Pad(" Escherichia coli", 37));
  EXPECT_EQ(app.table.names.get(2), " " + name36);
  EXPECT_EQ(app.table.names.get(3), " " + std::string(36, 'b'));
  EXPECT_EQ(app.table.RecordOf(1), 1);
  // The record number comes from the number line, not from the place in the file: the third name
  // stands under 7.
  EXPECT_EQ(app.table.RecordOf(3), 7);
  EXPECT_EQ(h.app->errors.shown_count, 0);

  // This second load goes into the same App, so the raw texts must replace the padded ones: no
  // blanks are added, and the 38th character is there again.
  LoadNames(app, NameForm::kRaw);
  EXPECT_EQ(app.table.names.get(1), " Escherichia coli");
  EXPECT_EQ(app.table.names.get(3), " " + name37);
}

// Slots that held other texts (a pull-down's items) before the load are
// no names afterwards.
TEST(LoadingNames, SlotsBeyondTheLastNameAreEmpty) {
  // Both forms are run because a stale slot would be wrong in either of them. Only the first
  // slot's text differs between the two, which is why it is compared without its blanks.
  for (NameForm form : {NameForm::kList, NameForm::kRaw}) {
    Harness h;
    App& app = *h.app;
    for (int k = 1; k <= 3; ++k) {
      // Three slots are filled although the file holds one bacterium, so slots 2 and 3 can only be
      // empty afterwards if the load clears them.
      app.table.names[k] = " Item " + std::to_string(k);
      app.table.SetRecord(k, 9);
    }
    WriteFile("index", " 1 \r\n Vibrio cholerae");
    LoadNames(app, form);
    EXPECT_EQ(app.table.bacteriumCount, 1);
    EXPECT_EQ(TrimBlanks(app.table.names.get(1)), "Vibrio cholerae");
    for (int k = 2; k <= 3; ++k) {
      EXPECT_EQ(app.table.names.get(k), "") << k;
      // The record number has to go with the name: a 9 left behind would still point an empty slot
      // at a record.
      EXPECT_EQ(app.table.RecordOf(k), 0) << k;
    }
  }
}

TEST(LoadingNames, FinalLineBreakLoadsTheSameRecords) {
  for (std::string tail : {"", "\r\n"}) {
    Harness h;
    WriteFile("index", " 1 \r\n Vibrio cholerae" + tail);
    LoadNames(*h.app);
    EXPECT_EQ(h.app->table.bacteriumCount, 1) << "tail " << tail.size();
    // Add reads the same file for the highest number in use. It must find 1 with either tail, so
    // the final line break is not taken for the start of a second record.
    EXPECT_EQ(test::AddReads().highest + 1, 2);
    EXPECT_EQ(h.app->errors.shown_count, 0);
  }
}

// The other tests write these names in lower case. On a file system that tells the cases apart,
// the loaders must still find the files under the spellings used here.
TEST(LoadingNames, FileFoundWhateverItsLetterCase) {
  Harness h;
  WriteFile("INDEX", " 1 \r\n Vibrio cholerae");
  WriteFile("BAK.BAK", " 1 \r\n" + std::string(61, 'd') + "\r\n");
  WriteFile("Ident", "Indole\r\n");
  LoadNames(*h.app);
  LoadProfiles(*h.app);
  LoadTests(*h.app);
  EXPECT_EQ(h.app->table.bacteriumCount, 1);
  EXPECT_EQ(h.app->table.profiles.get(1), std::string(61, 'd'));
  EXPECT_EQ(h.app->tests.test_count, 1);
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

TEST(LoadingProfiles, PlacedByTheirNumberAndStoredUnchanged) {
  Harness h;
  // Three bytes, 200, 100 and a blank, far short of the usual 61. They must come back without
  // padding, and the closing blank must not be trimmed.
  std::string short_line = "\xC8\x64 ";
  // Record 3 stands before record 1 and there is no record 2, so the slot can only come from the
  // number line. The gap at 2 reads as an empty text and is no error.
  WriteFile("bak.bak", " 3 \r\n" + short_line + "\r\n 1 \r\n" + std::string(61, ' ') + "\r\n");
  LoadProfiles(*h.app);
  EXPECT_EQ(h.app->table.profiles.get(3), short_line);
  EXPECT_EQ(h.app->table.profiles.get(1), std::string(61, ' '));
  EXPECT_EQ(h.app->table.profiles.get(2), "");
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

TEST(LoadingTests, EntriesArePaddedOrCutToTwenty) {
  Harness h;
  // The three lengths around the limit: 19 characters get one blank, 6 get fourteen, and the third
  // line's 24 lose the four of "tail".
  WriteFile("ident", std::string(19, 'n') + "\r\nIndole\r\n" + std::string(19, 'm') + "\xC8tail\r\n");
  LoadTests(*h.app);
  EXPECT_EQ(h.app->tests.test_count, 3);
  EXPECT_EQ(h.app->tests.entries.get(1), std::string(19, 'n') + " ");
  EXPECT_EQ(h.app->tests.entries.get(2), Pad("Indole", 20));
  // The 20th character becomes the test's state cell.
  EXPECT_EQ(h.app->tests.entries.get(3), std::string(19, 'm') + "\xC8");
}

// No names are loaded before the lookup, so it has to work from the file itself. Of two equal
// names the first one counts (2, not 3), a mere beginning such as "Vibrio" does not match, and 0
// means not found.
TEST(LoadingLookup, FindBacteriumNumberIgnoresBlanksButNotLetterCase) {
  Harness h;
  WriteFile("index", " 1 \r\n Aeromonas hydrophila\r\n 2 \r\n Vibrio cholerae\r\n 3 \r\n Vibrio cholerae");
  struct Case {
    std::string name;
    int number;
  } cases[] = {
      {"Vibrio cholerae", 2},
      {Pad(" Vibrio cholerae", 37), 2},  // the list form
      {"vibrio cholerae", 0},
      {"Vibrio", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindBacteriumNumber(*h.app, c.name), c.number) << c.name;
  EXPECT_EQ(test::AddReads().highest + 1, 4);
  EXPECT_EQ(EncyclopediaFileName(13), "13.bak");
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

// Damaged files give the error handler's messages, a bounded number, and
// load what can be loaded.
TEST(LoadingDamagedFiles, ReportErrorsAndNeverRunAway) {
  struct Case {
    const char* what;
    std::optional<std::string> bak;  // nullopt: no file
    // The number of messages shown. A missing file gives three: one for the open and one for each
    // of the two reads of a record. A cut record gives one, since its number line could still be
    // read.
    int errors;
    int last_code;
    // A damaged record must not cost its neighbours: after " x " or " 1e30 " the record numbered 2
    // is still loaded, and before a cut record the one numbered 1 is kept.
    int loaded_slot;  // a slot that must hold a profile afterwards (0: none)
  } cases[] = {
      {"missing", std::nullopt, 3, 52, 0},
      // Both reads of the one record fail, and each failure is reported.
      {"empty", "", 2, 62, 0},
      {"cut record", " 1 \r\nabc\r\n 2 \r\n", 1, 62, 1},
      {"not a number", " x \r\nabc\r\n 2 \r\ndef\r\n", 1, 9, 2},
      {"zero", " 0 \r\nabc\r\n", 1, 9, 0},
      {"negative", " -3 \r\nabc\r\n", 1, 9, 0},
      {"huge", " 1e30 \r\nabc\r\n 2 \r\ndef\r\n", 1, 9, 2},
      {"just too large", " 1000001 \r\nabc\r\n", 1, 9, 0},
      {"overlong, any bytes",
       " 5 \r\n" + std::string(100000, '\xFF') + std::string("\0\x1A\r\n", 4), 0, 0, 5},
  };
  for (const auto& c : cases) {
    Harness h;
    SpareKeys(h);
    if (c.bak) WriteFile("bak.bak", *c.bak);
    LoadProfiles(*h.app);
    EXPECT_EQ(h.app->errors.shown_count, c.errors) << c.what;
    // A case without errors has no code to compare; its 0 in the table is only a filler.
    if (c.errors > 0) {
      EXPECT_EQ(h.app->errors.last_code, c.last_code) << c.what;
    }
    if (c.loaded_slot) {
      EXPECT_FALSE(h.app->table.profiles.get(c.loaded_slot).empty()) << c.what;
    }
    // The highest number that is stored in these cases is 5, so slots 0 to 5 are enough. A refused
    // number such as 1000001 must not have made the table grow.
    EXPECT_LE(h.app->table.profiles.size(), 6u) << c.what;
  }
}

// 200 damaged records cost a few keys, not 200: the first three errors,
// then one line for the rest.
TEST(LoadingDamagedFiles, ManyDamagedRecordsAreToldInAFewLines) {
  std::string bak, index;
  for (int k = 1; k <= 200; ++k) {
    bak += " 0 \r\nabc\r\n";
    index += (k > 1 ? "\r\n" : "") + std::string(" -1 \r\n Name");
  }
  bak += " 7 \r\ndef\r\n";
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;
    // A plain function pointer is enough here, because the lambda in the table captures nothing.
    void (*load)(App&);
  } cases[] = {
      {"bak.bak", "bak.bak", bak, [](App& app) { LoadProfiles(app); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    WriteFile(c.file, c.bytes);
    // Ten keys are more than the four needed, so a message too many shows up in the count of taken
    // keys instead of ending the script.
    for (int i = 0; i < 10; ++i) h.keys.Type({"k"});
    c.load(*h.app);
    // One key for each of the first three errors and one for the line that sums up the rest, 200 -
    // 3 = 197.
    EXPECT_EQ(h.keys.taken.size(), 4u);
    EXPECT_EQ(h.app->errors.shown_count, 4);
    std::string screen;
    // The rows are joined so that the test does not depend on the row in which the message
    // appears.
    for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
    EXPECT_NE(screen.find(" 197 more damaged records in " + std::string(c.file) + " skipped"), std::string::npos)
        << screen;
    std::cout << "table: 200 damaged records in " << c.file << " | 1 | 3 errors, then one line; 4 keys\n";
  }
}

TEST(LoadingDamagedFiles, MissingFilesLeaveEmptyTables) {
  Harness h;
  SpareKeys(h);
  App& app = *h.app;
  LoadNames(app);
  EXPECT_EQ(app.table.bacteriumCount, 0);
  LoadTests(app);
  EXPECT_EQ(app.tests.test_count, 0);
  // Without an index the highest number is 0, so numbering would begin at 1.
  EXPECT_EQ(test::AddReads().highest + 1, 1);
  EXPECT_EQ(FindBacteriumNumber(app, ""), 0);
  // Each: the open (53) and the reads of one record (52).
  EXPECT_EQ(app.errors.shown_count, 3 + 2 + 3);
}

// Any bytes in "index" and "ident": names and tests keep their width, the
// number lines count only where a number is needed.
TEST(LoadingDamagedFiles, IndexAndIdentOfAnyBytes) {
  Harness h;
  SpareKeys(h);
  // Any bytes but the DOS end-of-file mark, which ends the text.
  std::string wild(100000, '\xFF');
  // The length must be given because the text begins with a zero byte, where a constructor without
  // it would stop. The lone CR then stands right before the real line end.
  wild += std::string("\0\x1B\r", 3);
  WriteFile("index", " x \r\n" + wild + "\r\n 1e30 \r\n Vibrio\r\n 2 \r\n Vibrio");
  std::string ident = wild + "\r\n";
  // One wild line and 99 plain ones make 100 tests, so an overlong first entry must not shift or
  // swallow those after it.
  for (int t = 2; t <= 100; ++t) ident += "Test\r\n";
  WriteFile("ident", ident);
  App& app = *h.app;
  LoadNames(app);
  LoadTests(app);
  EXPECT_EQ(app.table.bacteriumCount, 3);
  EXPECT_EQ(app.table.names.get(1), std::string(37, '\xFF'));
  EXPECT_EQ(app.tests.test_count, 100);
  EXPECT_EQ(app.tests.entries.get(1), std::string(20, '\xFF'));
  // LoadNames takes the names by their order and does not complain about the number lines " x "
  // and " 1e30 ", whereas LoadProfiles needs the number as a slot and reports code 9 for the same
  // texts.
  EXPECT_EQ(app.errors.shown_count, 0);
  // Names are found by their text; a number line that is no subscript
  // gives no record.
  EXPECT_EQ(FindBacteriumNumber(app, "Vibrio"), 0);
  EXPECT_EQ(app.errors.shown_count, 0);
  // Add finds 1e30 in use, above any number it may give.
  EXPECT_EQ(test::AddReads().highest, 1e30);
}

TEST(LoadingDamagedFiles, CutIndexRecordIsNotCounted) {
  Harness h;
  SpareKeys(h);
  // The file ends after the second number line, so the read of its name runs past the end (62).
  // The count may only go up once both lines are there.
  WriteFile("index", " 1 \r\n Vibrio cholerae\r\n 2 \r\n");
  LoadNames(*h.app);
  EXPECT_EQ(h.app->table.bacteriumCount, 1);
  EXPECT_EQ(h.app->errors.last_code, 62);
  // Add refuses a cut record.
  EXPECT_TRUE(test::AddReads().index_cut_short);
}

TEST(LoadingLargeTables, TenThousandBacteriaLoad) {
  Harness h;
  std::string index, bak;
  for (int n = 1; n <= 10000; ++n) {
    // The line break goes between records, so this index ends without one, as the bundled index
    // does, while each profile below ends its own line.
    if (n > 1) index += "\r\n";
    index += " " + std::to_string(n) + " \r\n Bacterium " + std::to_string(n);
    // The remainder keeps the values within 100 to 200: record 100 gives 200, record 101 starts
    // again at 100, and record 10000 gives 101. Neighbouring records therefore differ, and a
    // profile in the wrong slot would be noticed.
    bak += " " + std::to_string(n) + " \r\n" + std::string(61, static_cast<char>(100 + n % 101)) +
           "\r\n";
  }
  WriteFile("index", index);
  WriteFile("bak.bak", bak);
  LoadNames(*h.app);
  LoadProfiles(*h.app);
  EXPECT_EQ(h.app->table.bacteriumCount, 10000);
  EXPECT_EQ(h.app->table.names.get(10000), Pad(" Bacterium 10000", 37));
  EXPECT_EQ(h.app->table.RecordOf(9999), 9999);
  EXPECT_EQ(h.app->table.profiles.get(10000), std::string(61, static_cast<char>(100 + 10000 % 101)));
  EXPECT_EQ(test::AddReads().highest + 1, 10001);
}

// The bundled database in the formats its readers and writers rely on.
TEST(SampleDatabase, FilesAreInTheDatabaseFormats) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(VEMKO_SOURCE_DIR) / "data/sample";
  auto read = [&](const std::string& name) { return test::ReadFile((dir / name).string()); };
  // The lines, each checked to end with CR LF.
  auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1) {
      // The first half of the condition keeps the look at the character before the line feed
      // inside the current line, and inside the text when the very first character is a line feed.
      EXPECT_TRUE(end > pos && text[end - 1] == '\r') << "line end at " << end;
      lines.push_back(text.substr(pos, end - pos - 1));
    }
    // A last line without a break is kept too. The index ends that way, and without this step it
    // would give 129 lines instead of 130.
    if (pos < text.size()) lines.push_back(text.substr(pos));
    return lines;
  };
  const std::string index = read("index");
  ASSERT_FALSE(index.empty());
  EXPECT_NE(index.back(), '\n');
  const auto names = lines_of(index);
  const auto profiles = lines_of(read("bak.bak"));
  const auto tests = lines_of(read("ident"));
  EXPECT_EQ(read("bak.bak").substr(read("bak.bak").size() - 2), "\r\n");
  ASSERT_EQ(names.size(), 2u * 65);
  ASSERT_EQ(profiles.size(), 2u * 65);
  ASSERT_EQ(tests.size(), 61u);
  // At most 19 characters, since the loader uses the 20th place of an entry for the test's state.
  for (const auto& test : tests) EXPECT_TRUE(!test.empty() && test.size() <= 19) << test;
  for (int k = 1; k <= 65; ++k) {
    const std::string number = " " + std::to_string(k) + " ";
    EXPECT_EQ(names[2 * k - 2], number);
    EXPECT_EQ(profiles[2 * k - 2], number);
    const std::string& name = names[2 * k - 1];
    // The limit of 38 includes the leading blank, so the longest name may be 37 characters. The
    // second character must not be blank, or the name would seem to begin with one.
    EXPECT_TRUE(name.size() >= 2 && name.size() <= 38 && name[0] == ' ' && name[1] != ' ' &&
                name.back() != ' ')
        << name;
    const std::string& profile = profiles[2 * k - 1];
    ASSERT_EQ(profile.size(), 61u) << k;
    int values = 0;
    for (char c : profile) {
      // Where char is signed the byte 200 would read as -56 and fall out of the range, hence the
      // step through unsigned char.
      int code = static_cast<unsigned char>(c);
      EXPECT_TRUE(code == ' ' || (code >= 100 && code <= 200)) << k << ": " << code;
      values += code != ' ';
    }
    // A profile of 61 blanks would pass the check of each cell and still say nothing about the
    // bacterium, so at least one cell must hold a value.
    EXPECT_GT(values, 0) << k;
    EXPECT_EQ(read(std::to_string(k) + ".bak"),
              "\r\r\r\r\r\r\n" + name.substr(1) +
                  "\r\n This is a user file for certain encyclopedic informations of " +
                  name.substr(1) +
                  "\r\nNo data has been introduced.\r\n"
                  "In this file, all modifications can be made by any ASCII editor program...!\r\n");
  }
  EXPECT_EQ(read("sinir"), " 80 \r\n");
  lines_of(read("kilavuz.dat"));  // CR LF lines too
}

}  // namespace
}  // namespace vemko
