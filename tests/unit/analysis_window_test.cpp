// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/analysis_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "fake_platform.h"
#include "identify/identification.h"
#include "three_bacteria.h"
#include "views/analysis_record.h"
#include "views/profile_grid.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;
using test::kMinus;
using test::kPlus;
using test::ThreeBacteriaProfile;

class AnalysisWindowTest : public ::testing::Test {
 protected:
  AnalysisWindowTest() { WriteDatabase(); }
  static void WriteDatabase() { test::WriteThreeBacteria(); }

  void Responses(int tests) {
    for (int t = 1; t <= tests; ++t) h.keys.Type({"+", Ext(keys::kDown)});
  }
  void Run() {
    try {
      RunIdentification(*h.app);
    } catch (const test::ScriptEnded&) {
    }
  }
  // The window's text row r (from 1, the title's), columns 5-74.
  std::string Text(int r) const { return test::WindowText(h, r); }

  Harness h;
};

// F3 in the grid: the ranking by W, ties in the order of "index", the
// answer (the closest two), the one test that separates the tied
// bacteria, with their percentages, and no flip that changes the answer.
TEST_F(AnalysisWindowTest, GridShowsTheAnalysis) {
  Responses(5);
  h.keys.Type({Ext(keys::kF3)});
  Run();
  EXPECT_EQ(Text(1).substr(0, 28), "Probabilistic identification");
  EXPECT_EQ(Text(3), " 1. Escherichia coli                     50.00  0.010  -0.22   5");
  EXPECT_EQ(Text(4), " 2. Shigella sonnei                      50.00  0.010  -0.22   5");
  EXPECT_EQ(Text(5).substr(0, 23), " 3. Salmonella enterica");
  EXPECT_EQ(Text(5).substr(38), "    0.00  0.990  22.25   5");
  EXPECT_EQ(Text(6), "    Wb, with an average bacterium:       47.61");
  EXPECT_EQ(Text(7), "Not identified: more tests needed; closest Escherichia coli (50.0 %)");
  EXPECT_EQ(Text(8), "and Shigella sonnei (50.0 %) (5 tests used).");
  EXPECT_EQ(Text(9), "To tell E. coli from S. sonnei: Test 6 (90 % / 10 %).");
  EXPECT_EQ(Text(10), "Next tests             gain   parts");
  EXPECT_EQ(Text(11), "Test 6                0.531    1.  90%    2.  10%");
  EXPECT_EQ(Text(12), "");
  EXPECT_EQ(Text(18), "Rests on: no single result changes the answer");
  // The window frame and its shadow.
  EXPECT_EQ(h.RowBytes(2)[2], '\xC9');
  EXPECT_EQ(h.RowBytes(23)[4], '\xB0');
  EXPECT_EQ(h.Row(25).substr(0, 12), "  + Positive");
}

// Two bacteria, one of them at 99% on tests 1-5: W alone says Excellent,
// but an average bacterium (50% on each) fits the five + results at
// .5^5 against .99^5, so Wb is .968: Good, lowered by the background's
// 3.18 % share. No other test is known to either, so none is left to
// suggest.
TEST_F(AnalysisWindowTest, VerdictLoweredByTheBackgroundAndNoTestLeft) {
  test::WriteFile("index", " 1 \r\n Escherichia coli\r\n 2 \r\n Salmonella enterica\r\n");
  test::WriteFile("bak.bak", " 1 \r\n" + ThreeBacteriaProfile(static_cast<char>(199)) + "\r\n 2 \r\n" +
                                 ThreeBacteriaProfile(static_cast<char>(101)) + "\r\n");
  Responses(5);
  h.keys.Type({Ext(keys::kF3)});
  Run();
  EXPECT_EQ(Text(3), " 1. Escherichia coli                    100.00  0.010  -0.22   5");
  EXPECT_EQ(Text(5), "    Wb, with an average bacterium:       96.82");
  EXPECT_EQ(Text(6), "Good identification of Escherichia coli (96.81 %; 5 tests used).");
  EXPECT_EQ(Text(7), "Lowered from Excellent: an average bacterium of this database takes");
  EXPECT_EQ(Text(8), "3.18 % of the likelihood.");
  EXPECT_EQ(Text(9), "Answers name the best of the 2 bacteria in this database; a taxon not");
  EXPECT_EQ(Text(10), "in it that gives the same results would get the same answer.");
  EXPECT_EQ(Text(11), "Next tests: none left that would tell the best bacteria apart.");
  // The keys on the frame's bottom row.
  EXPECT_EQ(h.RowBytes(22).substr(2, 40), "\xC8\xCD P print  S save  any other key back \xCD");
}

// Delta knows only test 40, which the sample does not have: no test in
// common, so no W share to show, whatever its likelihood of 0.5^5.
TEST_F(AnalysisWindowTest, NoShareWithoutATestInCommon) {
  std::string delta(kProfileLength, ' ');
  delta[ProfileIndex(40)] = static_cast<char>(150);
  test::WriteFile("index", test::ReadFile("index") + " 7 \r\n Delta\r\n");
  test::WriteFile("bak.bak", test::ReadFile("bak.bak") + " 7 \r\n" + delta + "\r\n");
  Responses(5);
  h.keys.Type({Ext(keys::kF3)});
  Run();
  EXPECT_EQ(Text(5), " 3. Delta                                    -      -      -   0");
}

// Any key closes the window and puts every cell back.
TEST_F(AnalysisWindowTest, AnyKeyRestoresTheScreen) {
  Harness plain;
  WriteDatabase();
  plain.keys.Type({"+", Ext(keys::kDown), "+", "\r"});
  plain.keys.Barrier();
  plain.keys.Type({"\t", "\t"});
  try {
    RunIdentification(*plain.app);
  } catch (const test::ScriptEnded&) {
  }
  h.keys.Type({"+", Ext(keys::kDown), "+", "\r"});
  h.keys.Barrier();
  // In the grid, then in the candidate list.
  h.keys.Type({Ext(keys::kF3), "x", "\t", Ext(keys::kF3), Ext(keys::kHome), "\t"});
  Run();
  EXPECT_EQ(h.console.screen().Dump(), plain.console.screen().Dump());
}

TEST_F(AnalysisWindowTest, NothingToSayWithoutResults) {
  h.keys.Type({"*", Ext(keys::kF3)});
  Run();
  EXPECT_EQ(Text(3), "No test result to work with.");
}

TEST_F(AnalysisWindowTest, EmptyDatabaseIsSaidSo) {
  std::remove("index");
  h.app->SampleProfile = ThreeBacteriaProfile(kPlus);
  h.app->tests.test_count = 61;
  try {
    ShowAnalysisWindow(*h.app);
  } catch (const test::ScriptEnded&) {
  }
  EXPECT_EQ(Text(3), "The database holds no bacteria: nothing to compare with.");
}

// Where a bacterium's percentages are edited, F3 stays a refused key.
TEST_F(AnalysisWindowTest, RefusedWhileEditingPercentages) {
  h.app->tests.test_count = 61;
  for (int t = 1; t <= 61; ++t) h.app->tests.entries[t] = "Test " + std::to_string(t);
  h.app->SampleProfile = ThreeBacteriaProfile(kPlus);
  h.app->ModeByte() = 1;
  h.keys.Type({Ext(keys::kF3)});
  ListView view{3, 57, 1, 19, 1, 1};
  try {
    EditProfileGrid(*h.app, view);
  } catch (const test::ScriptEnded&) {
  }
  EXPECT_NE(Text(1).substr(0, 13), "Probabilistic");
  bool refused = false;
  for (const ToneEvent& e : h.sink.events) refused = refused || e.frequency == 800;
  EXPECT_TRUE(refused);
}

// The line that P and S leave: the window's status row, above the two
// rests-on rows.
std::string NoteOf(const Harness& h) {
  const int top = test::WindowTop(h);
  int bottom = top + 1;
  while (bottom < 25 && static_cast<unsigned char>(h.RowBytes(bottom)[2]) != 0xC8) ++bottom;
  return test::WindowText(h, bottom - 3 - top);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// P prints the record through the printer and leaves the window open with
// one line; with no printer the line says what to set. A printed record is
// a journal line.
TEST_F(AnalysisWindowTest, PrintsTheRecord) {
  test::WriteFile("lab.txt", "Central Laboratory\n");
  Responses(5);
  h.keys.Type({Ext(keys::kF3), "p"});
  h.keys.Barrier();
  Run();
  ASSERT_EQ(h.printer.printed_texts.size(), 1u);
  const std::string& text = h.printer.printed_texts[0];
  EXPECT_EQ(text.rfind("Central Laboratory\n\nIdentification record\n", 0), 0u) << text;
  EXPECT_NE(text.find("Sample:     not saved\n"), std::string::npos);
  EXPECT_NE(text.find("   1. Escherichia coli "), std::string::npos);
  EXPECT_NE(text.find("Similarity list (threshold 80 %), 2 candidates"), std::string::npos) << text;
  EXPECT_EQ(h.printer.printed[0], "record.txt");
  EXPECT_EQ(Text(1).substr(0, 28), "Probabilistic identification");
  EXPECT_EQ(NoteOf(h), "Record printed (the sample is not saved)");
  EXPECT_NE(test::ReadFile("journal.txt").find("\trecord\t\t\tprinted\n"), std::string::npos);

  h.printer.ready = false;
  Responses(5);
  h.keys.Type({Ext(keys::kF3), "P"});
  Run();
  EXPECT_EQ(NoteOf(h), kNoPrinterText);
  EXPECT_EQ(h.printer.printed_texts.size(), 1u);
  EXPECT_EQ(Count(test::ReadFile("journal.txt"), "\trecord\t"), 1u);
}

// S on a sample not saved yet asks for its protocol number on row 25 (a
// number whose protocol exists is asked again), saves the protocol, and
// starts N.REC; S again adds the next record after a form feed and keeps
// the first byte for byte. Other keys still close the window.
TEST_F(AnalysisWindowTest, SavesRecordsToTheProtocolsFile) {
  test::WriteFile("5.HST", "old\r\n");
  Responses(5);
  h.keys.Type({Ext(keys::kF3), "s"});
  h.keys.Barrier();
  h.keys.TypeText("5\r");
  h.keys.Barrier();
  h.keys.TypeText("127\r");
  Run();
  EXPECT_EQ(test::ReadFile("5.HST"), "old\r\n");
  EXPECT_EQ(test::ReadFile("127.HST"), h.app->SampleProfile + "\r\n");
  EXPECT_EQ(NoteOf(h), "Protocol 127 saved; record added to 127.REC");
  EXPECT_EQ(Text(1).substr(0, 28), "Probabilistic identification");
  const std::string first = test::ReadFile("127.REC");
  EXPECT_NE(first.find("Sample:     127\n"), std::string::npos);
  EXPECT_EQ(Count(first, "Identification record\n"), 1u);

  // The same profile again, as it stands in 127.HST: no question.
  Responses(5);
  h.keys.Type({Ext(keys::kF3), "S"});
  Run();
  EXPECT_EQ(NoteOf(h), "Record added to 127.REC");
  const std::string both = test::ReadFile("127.REC");
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.substr(first.size(), 2), "\f\n");
  EXPECT_EQ(Count(both, "Identification record\n"), 2u);
  EXPECT_EQ(Count(test::ReadFile("journal.txt"), "\trecord\t127\t\tsaved to 127.REC\n"), 2u);

}

// At S's prompt an answer that cannot be taken is asked again, and the
// prompt says why beside the field.
TEST_F(AnalysisWindowTest, RefusedProtocolNumberSaysWhy) {
  const struct {
    const char* answer;
    const char* why;
  } cases[] = {
      {"5", "Protocol 5 is in use"},
      {"1.5", "Not a protocol number"},
      {"1e3", "Not a protocol number"},
  };
  for (const auto& c : cases) {
    Harness run;
    WriteDatabase();
    test::WriteFile("5.HST", "old\r\n");
    std::vector<std::string> prompts;
    run.keys.on_wait = [&] {
      std::string row = run.Row(25);
      if (row.find("Input a protocol number") != std::string::npos && (prompts.empty() || prompts.back() != row))
        prompts.push_back(row);
    };
    for (int t = 1; t <= 5; ++t) run.keys.Type({"+", Ext(keys::kDown)});
    run.keys.Type({Ext(keys::kF3), "s"});
    run.keys.Barrier();
    run.keys.TypeText(std::string(c.answer) + "\r");
    run.keys.Barrier();
    run.keys.Type({"\x1b"});
    try {
      RunIdentification(*run.app);
    } catch (const test::ScriptEnded&) {
    }
    ASSERT_GE(prompts.size(), 2u) << c.answer;
    EXPECT_EQ(prompts[0], "         Input a protocol number") << c.answer;
    const std::string asked_again = prompts.back();
    EXPECT_EQ(asked_again.substr(0, 32), "         Input a protocol number") << c.answer;
    EXPECT_EQ(asked_again.size() > 49 ? asked_again.substr(49) : "", c.why) << asked_again;
    EXPECT_EQ(test::ReadFile("5.HST"), "old\r\n");
  }
}

// Esc in the grid after S saved the protocol: nothing is left to save, so
// no question; the program restarts as after a save. Changed since, the
// sample is asked about as before.
TEST_F(AnalysisWindowTest, EscAfterSSavedAsksNothing) {
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed after S" : "as S saved it");
    Harness run;
    WriteDatabase();
    const std::string number = changed ? "128" : "127";
    for (int t = 1; t <= 5; ++t) run.keys.Type({"+", Ext(keys::kDown)});
    run.keys.Type({Ext(keys::kF3), "s"});
    run.keys.Barrier();
    run.keys.TypeText(number + "\r");
    run.keys.Barrier();
    run.keys.Type({"x"});  // closes the window
    if (changed) run.keys.Type({"-"});
    run.keys.Type({"\x1b"});
    bool asked = false;
    run.keys.on_wait = [&] { asked = asked || run.Row(25).find("Do you want to save ? y/n") != std::string::npos; };
    bool restarted = false;
    try {
      RunIdentification(*run.app);
    } catch (const test::ScriptEnded&) {
    } catch (const RestartRequest&) {
      restarted = true;
    }
    EXPECT_TRUE(test::FileExists(number + ".HST"));
    EXPECT_EQ(asked, changed);
    EXPECT_EQ(restarted, !changed);
  }
}

// Appending to an N.REC that lost its last line end: the form feed still
// stands on a line of its own, and what was there stays byte for byte.
TEST_F(AnalysisWindowTest, RecordAfterAFileThatLostItsLastLineEnd) {
  const struct {
    const char* what;
    std::string before, joint;
  } cases[] = {
      {"whole", "Checked by: ____\n", "Checked by: ____\n\f\nIdentification record\n"},
      {"no line end", "Checked by: ____", "Checked by: ____\n\f\nIdentification record\n"},
      {"CR of CR LF left", "Checked by: ____\r", "Checked by: ____\r\n\f\nIdentification record\n"},
  };
  for (const auto& c : cases) {
    Harness run;
    WriteDatabase();
    test::WriteFile("9.HST", ThreeBacteriaProfile(kPlus) + "\r\n");
    test::WriteFile("9.REC", c.before);
    run.keys.Type({Ext(keys::kF1)});
    run.keys.Barrier();
    run.keys.TypeText("9\r");
    run.keys.Type({Ext(keys::kF3), "s"});
    try {
      RunIdentification(*run.app);
    } catch (const test::ScriptEnded&) {
    }
    const std::string after = test::ReadFile("9.REC");
    EXPECT_EQ(after.substr(0, c.before.size()), c.before) << c.what;
    EXPECT_EQ(after.substr(0, c.joint.size()), c.joint) << c.what;
  }
}

// A profile loaded from a protocol (F1) and not changed since goes to that
// protocol's records without a question; once changed, S asks for a new
// number, and Esc there saves nothing.
TEST_F(AnalysisWindowTest, RecordOfALoadedProtocol) {
  test::WriteFile("9.HST", ThreeBacteriaProfile(kPlus) + "\r\n");
  h.keys.Type({Ext(keys::kF1)});
  h.keys.Barrier();
  h.keys.TypeText("9\r");
  h.keys.Type({Ext(keys::kF3), "s"});
  Run();
  EXPECT_EQ(NoteOf(h), "Record added to 9.REC");
  EXPECT_NE(test::ReadFile("9.REC").find("Sample:     9\n"), std::string::npos);

  std::string prompt;
  h.keys.on_wait = [&] {
    if (prompt.empty() && h.Row(25).find("Input a protocol number") != std::string::npos) prompt = h.Row(25);
  };
  Responses(1);
  h.keys.Type({Ext(keys::kF3), "s"});
  h.keys.Barrier();
  h.keys.Type({"\x1b"});
  Run();
  EXPECT_EQ(prompt, "         Input a protocol number");
  EXPECT_EQ(NoteOf(h), "Not saved: no protocol number given");
  EXPECT_EQ(Count(test::ReadFile("9.REC"), "Identification record\n"), 1u);
  EXPECT_EQ(Count(test::ReadFile("journal.txt"), "\trecord\t"), 1u);
}

// A records file that cannot take one more says so and stays as it was;
// no journal line claims a record.
TEST_F(AnalysisWindowTest, RecordsFileThatCannotBeWritten) {
  const std::string hidden = "old record\n\x1A" "bytes after the mark";
  const struct {
    const char* what;
    std::function<void()> make;
    std::string note;
  } cases[] = {
      {"a folder in its place", [] { std::filesystem::create_directory("9.REC"); },
       "9.REC not written: not a plain file (a folder, or a file in use)"},
      {"bytes after an end-of-file mark", [&] { test::WriteFile("9.REC", hidden); },
       "9.REC not written: more after an end-of-file mark"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all("9.REC");
    c.make();
    test::WriteFile("9.HST", ThreeBacteriaProfile(kPlus) + "\r\n");
    h.keys.Type({Ext(keys::kF1)});
    h.keys.Barrier();
    h.keys.TypeText("9\r");
    h.keys.Type({Ext(keys::kF3), "s"});
    Run();
    EXPECT_EQ(NoteOf(h), c.note) << c.what;
  }
  EXPECT_EQ(test::ReadFile("9.REC"), hidden);
  EXPECT_EQ(Count(test::ReadFile("journal.txt"), "\trecord\t"), 0u);
}

}  // namespace
}  // namespace vemko

namespace vemko {
namespace {

// The journal's line of a record names its protocol: a number in the
// record's field, a name given with "@:" ("12abc") in the name's, never
// taken for the number it begins with.
TEST_F(AnalysisWindowTest, JournalNamesTheRecordsProtocol) {
  const struct {
    std::string answer, fields;
  } cases[] = {
      {"12", "\trecord\t12\t\tsaved to 12.REC\n"},
      {"@:12abc", "\trecord\t\t12abc\tsaved to 12abc.REC\n"},
      {"@:12", "\trecord\t12\t\tsaved to 12.REC\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    h.Fresh();
    for (const char* old : {"journal.txt", "12.HST", "12.REC", "12abc.HST", "12abc.REC"}) std::filesystem::remove(old);
    Responses(5);
    h.keys.Type({Ext(keys::kF3), "s"});
    h.keys.Barrier();
    h.keys.TypeText(c.answer + "\r");
    Run();
    const std::string journal = test::ReadFile("journal.txt");
    EXPECT_NE(journal.find(c.fields), std::string::npos) << journal << "|" << NoteOf(h);
  }
}

// What P and S say on the window's status row: done in green, failed
// (no printer, a print refused, a record that cannot be written) in red,
// the error colour, on the window's grey.
TEST_F(AnalysisWindowTest, FailedPrintOrSaveShowsInTheErrorColour) {
  struct Case {
    const char* what;
    const char* key;
    bool ready, print_ok, record_blocked;
    uint8_t attr;
  };
  const Case cases[] = {
      {"printed", "p", true, true, false, 0x72},
      {"no printer", "p", false, true, false, 0x74},
      {"the print refused", "p", true, false, false, 0x74},
      {"saved", "s", true, true, false, 0x72},
      {"the record cannot be written", "s", true, true, true, 0x74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("127.REC");
    std::filesystem::remove("127.HST");
    if (c.record_blocked) std::filesystem::create_directory("127.REC");
    h.printer.ready = c.ready;
    h.printer.print_ok = c.print_ok;
    Responses(5);
    h.keys.Type({Ext(keys::kF3), c.key});
    h.keys.Barrier();
    if (std::string(c.key) == "s") h.keys.TypeText("127\r");  // its protocol number
    Run();
    ASSERT_EQ(Text(1).substr(0, 28), "Probabilistic identification");
    EXPECT_EQ(h.Attr(2 + 17, 5), c.attr) << NoteOf(h);
  }
}

}  // namespace
}  // namespace vemko
