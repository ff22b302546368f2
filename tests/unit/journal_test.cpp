// SPDX-License-Identifier: GPL-3.0-or-later
// The change journal: its line format, and the lines that Add, Write and
// the threshold leave after their change.
#include "database/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "app/threshold.h"
#include "database/recovery.h"
#include "fake_platform.h"
#include "fault_helpers.h"
#include "system/files.h"
#include "upkeep/add_bacterium.h"
#include "upkeep/change_bacterium.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;
using test::ReadFile;
using test::WriteFile;

TEST(JournalFormat, FieldsAreTabSeparatedAndStayOnOneLine) {
  // Every field through the glyph rule: a tab, a line break or an escape
  // sequence in a name (the import's file name) neither splits the line nor
  // acts on the terminal that shows the journal.
  JournalEntry entry{"write", 12, "Vibrio\tcholerae", {"Indole: 5 -> 95", "two\r\nlines"}};
  EXPECT_EQ(JournalLine(entry, "2024-05-01T14:03:22+03:00", "ayse"),
            "2024-05-01T14:03:22+03:00\tayse\twrite\t12\tVibrio○cholerae\tIndole: 5 -> 95\ttwo♪◙lines\n");
  EXPECT_EQ(JournalLine({"import", 0, "evil\x1b]0;OWN\x07\x1b[2J.csv", {}}, "T", "u\x1b"),
            "T\tu←\timport\t\tevil←]0;OWN•←[2J.csv\n");
  EXPECT_EQ(JournalLine({"threshold", 0, "", {}}, "T", "u"), "T\tu\tthreshold\t\t\n");
  // Code page 857 texts become UTF-8, control bytes their glyphs.
  EXPECT_EQ(JournalText("\x9E\x81pheli\x09"), "Şüpheli○");
}

TEST(JournalFormat, TimeIsIso8601WithTheZone) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  struct Case {
    const char* tz;
    std::time_t when;
    const char* text;
  } cases[] = {
      {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
      {"TRT-3", 86399, "1970-01-02T02:59:59+03:00"},
      {"NST+3:30", 0, "1969-12-31T20:30:00-03:30"},
  };
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    EXPECT_EQ(JournalTime(c.when), c.text) << c.tz;
  }
  if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  EXPECT_TRUE(std::regex_match(JournalTime(std::time(nullptr)),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")));
}

// The user is the account the program runs as, whatever LOGNAME says.
TEST(JournalFormat, TheUserIsTheAccountOfTheProcess) {
  const passwd* pw = ::getpwuid(::geteuid());
  ASSERT_TRUE(pw != nullptr && pw->pw_name != nullptr);
  const std::string account = pw->pw_name;
  const char* old = std::getenv("LOGNAME");
  std::string saved = old ? old : "";
  ::setenv("LOGNAME", ("not-" + account).c_str(), 1);
  EXPECT_EQ(JournalUser(), account);
  if (old) ::setenv("LOGNAME", saved.c_str(), 1); else ::unsetenv("LOGNAME");
}

TEST(JournalFormat, ProfileChangesInCatalogueOrder) {
  TestCatalogue tests;
  tests.test_count = 3;
  tests.entries[1] = "Indole              ";
  tests.entries[2] = "Citrate             ";
  tests.entries[3] = "Urease              ";
  // Places 0, 1, 2 hold tests 3, 2, 1; place 3 lies past the tests.
  std::string before = "\x64\xC8 x", after = "\x64\x96\xFA";
  EXPECT_EQ(ProfileChanges(before, after, tests),
            (std::vector<std::string>{"Indole: blank -> code 250", "Citrate: 100 -> 50", "position 4: 20 -> blank"}));
  EXPECT_TRUE(ProfileChanges(before, before, tests).empty());
}

TEST(JournalFile, WholeLinesAppendedAndFailuresTold) {
  test::TempDataDir dir;
  EXPECT_EQ(AppendJournal({"add", 1, "A", {}}), 0);
  EXPECT_EQ(AppendJournal({"add", 2, "B", {}}), 0);
  std::string journal = ReadFile("journal.txt");
  ASSERT_EQ(std::count(journal.begin(), journal.end(), '\n'), 2);
  EXPECT_NE(journal.find("\tadd\t1\tA\n"), std::string::npos);
  EXPECT_NE(journal.find("\tadd\t2\tB\n"), std::string::npos);
  // An existing journal of any letter case is the one appended to.
  std::filesystem::rename("journal.txt", "JOURNAL.TXT");
  EXPECT_EQ(AppendJournal({"add", 3, "C", {}}), 0);
  EXPECT_FALSE(test::FileExists("journal.txt"));
  std::filesystem::remove("JOURNAL.TXT");
  std::filesystem::create_directory("journal.txt");
  EXPECT_EQ(AppendJournal({"add", 4, "D", {}}), 75);
  EXPECT_EQ(AppendJournal({"add", 4, "D", {}}, "no/such/folder"), 53);
}

// A line the file takes only in part (here the file size limit stops it,
// as a full disk would) is a failure, never a success.
TEST(JournalFile, AShortWriteIsReported) {
  test::TempDataDir dir;
  ASSERT_EQ(AppendJournal({"add", 1, "A", {}}), 0);
  const auto size = std::filesystem::file_size("journal.txt");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(size + 10), static_cast<rlim_t>(size + 10)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    ::_exit(AppendJournal({"add", 2, std::string(200, 'B'), {}}));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 61) << "a line cut short is reported as a full disk";
}

// In a lab's shared folder: the journal is made with the folder's group
// and the mode of "index", and one that is a link (of this user's) to a
// shared journal is written through.
TEST(JournalFile, MadeLikeIndexAndWrittenThroughALink) {
  test::TempDataDir dir;
  WriteFile("index", " 1 \r\n A");
  ASSERT_EQ(::chmod("index", 0664), 0);
  // A group other than this process's, where the system lets us give one.
  const gid_t group = ::getegid() == 0 ? 65534 : ::getegid();
  const bool other_group = ::chown(".", static_cast<uid_t>(-1), group) == 0 && group != ::getegid();
  const mode_t mask = ::umask(022);
  EXPECT_EQ(AppendJournal({"add", 1, "A", {}}), 0);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat("journal.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  if (other_group) {
    EXPECT_EQ(st.st_gid, group);
  }
  // An existing journal keeps its own.
  ASSERT_EQ(::chmod("journal.txt", 0600), 0);
  EXPECT_EQ(AppendJournal({"add", 2, "B", {}}), 0);
  ASSERT_EQ(::stat("journal.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  std::filesystem::create_directory("shared");
  std::filesystem::rename("journal.txt", "shared/journal.txt");
  std::filesystem::create_symlink("shared/journal.txt", "journal.txt");
  EXPECT_EQ(AppendJournal({"add", 3, "C", {}}), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("journal.txt"));
  const std::string shared = ReadFile("shared/journal.txt");
  EXPECT_EQ(std::count(shared.begin(), shared.end(), '\n'), 3) << shared;
  EXPECT_NE(shared.find("\tadd\t3\tC\n"), std::string::npos);
  // Nothing is made at the end of a link that leads nowhere.
  std::filesystem::remove("shared/journal.txt");
  EXPECT_EQ(AppendJournal({"add", 4, "D", {}}), 53);
  EXPECT_FALSE(std::filesystem::exists("shared/journal.txt"));
}

// The screens write their line after the change, and a journal that
// cannot be written is reported while the change stays made.
class JournalScreens : public ::testing::Test {
 protected:
  JournalScreens() {
    WriteFile("index", " 1 \r\n Vibrio cholerae\r\n 2 \r\n Bacillus cereus");
    WriteFile("bak.bak", " 1 \r\n" + std::string(61, 'd') + "\r\n 2 \r\n" + std::string(61, 'e') + "\r\n");
    std::string ident;
    for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
    WriteFile("ident", ident);
  }
  void Add(const std::string& name) {
    h.keys.Barrier();
    h.keys.TypeText(name);
    h.keys.Type({"\r", "x", "x", "x"});
    AddBacterium(*h.app);
  }
  // Bacillus cereus (the first of the sorted list): test 1 at 0%, test 2 +.
  void Write() {
    h.keys.Type({"\r", "\r"});
    h.keys.Barrier();
    h.keys.TypeText("0");
    h.keys.Type({"\r", Ext(keys::kDown), "+", "\x1b", "w", "x", "x"});
    EXPECT_THROW(ChangeBacterium(*h.app), RestartRequest);
  }
  Harness h;
};

TEST_F(JournalScreens, AddAndWriteLeaveTheirLines) {
  Add("Proteus mirabilis");
  h.Fresh();
  Write();
  std::string journal = ReadFile("journal.txt");
  std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t[^\t\n]+\t(.*)\n)");
  std::smatch m;
  std::string rest = journal;
  std::vector<std::string> lines;
  while (std::regex_search(rest, m, line)) {
    lines.push_back(m[1]);
    rest = m.suffix();
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"add\t3\tProteus mirabilis",
                                             "write\t2\tBacillus cereus\tTest 1: 1 -> 0\tTest 2: 1 -> 100"}))
      << journal;
  EXPECT_EQ(h.app->errors.shown_count, 0);
}

TEST_F(JournalScreens, ThresholdChangeIsJournalled) {
  ASSERT_TRUE(WriteThreshold(*h.app, 65));
  ASSERT_TRUE(WriteThreshold(*h.app, 70.5));
  std::string journal = ReadFile("journal.txt");
  EXPECT_NE(journal.find("\tthreshold\t\t\tthreshold: none -> 65\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("\tthreshold\t\t\tthreshold: 65 -> 70.5\n"), std::string::npos) << journal;
}

// A journal that cannot be written is told as the journal's, once the
// change shows as made: after "Saved Ok!", after the tune of a Write.
TEST_F(JournalScreens, UnwritableJournalIsToldAsTheJournalsAfterTheChangeShows) {
  std::filesystem::create_directory("journal.txt");
  const std::string told = "journal.txt not written: Error Number 75";
  std::vector<std::string> bottom;
  h.keys.on_wait = [&] { bottom.push_back(h.Row(25)); };
  Add("Proteus mirabilis");
  EXPECT_NE(ReadFile("index").find(" 3 \r\n Proteus mirabilis"), std::string::npos);
  EXPECT_TRUE(test::FileExists("3.bak"));
  auto wait_showing = [&](const std::string& text) {
    for (size_t i = 0; i < bottom.size(); ++i)
      if (bottom[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(wait_showing("Saved Ok!"), 0);
  EXPECT_GT(wait_showing(told), wait_showing("Saved Ok!"));
  for (const std::string& row : bottom) {
    if (row.find("Error Number") != std::string::npos) {
      EXPECT_EQ(row, told);
    }
  }
  EXPECT_EQ(h.Row(25), "");  // the line goes with its key
  EXPECT_EQ(h.app->errors.shown_count, 1);

  h.Fresh();
  bottom.clear();
  size_t tones_at_the_line = 0;
  h.keys.on_wait = [&] {
    bottom.push_back(h.Row(25));
    if (bottom.back() == told) tones_at_the_line = h.sink.events.size();
  };
  const size_t tones_before = h.sink.events.size();
  Write();
  EXPECT_NE(ReadFile("bak.bak").find("\xC8"), std::string::npos);
  ASSERT_GE(wait_showing(told), 0);
  // The tune of the Write ("abc") has sounded by then: nothing after it.
  EXPECT_GT(tones_at_the_line, tones_before);
  EXPECT_EQ(tones_at_the_line, h.sink.events.size());
}

// An addition that a kill cut short is finished at the next start, and
// the journal gets the line the addition could not write.
TEST_F(JournalScreens, FinishedAdditionIsJournalled) {
  const std::string index = ReadFile("index"), bak = ReadFile("bak.bak");
  bool finished = false;
  for (int step = 1; step < 100 && !finished; ++step) {
    WriteFile("index", index);
    WriteFile("bak.bak", bak);
    std::filesystem::remove("3.bak");
    std::filesystem::remove("journal.txt");
    h.Fresh();
    if (!test::KilledAtStep(step, [&] { Add("Proteus mirabilis"); })) break;
    // Stopped once "index" has the new record: the next start finishes it.
    if (!test::FileExists("add.vemko-intent") || ReadFile("index") == index) continue;
    RemoveUnfinishedWrites();
    ASSERT_NE(FinishInterruptedAddition(), "");
    const std::string journal = ReadFile("journal.txt");
    EXPECT_NE(journal.find("\tadd\t3\tProteus mirabilis\tfinished at start-up\n"), std::string::npos) << journal;
    // Nothing left to finish: no second line.
    EXPECT_EQ(FinishInterruptedAddition(), "");
    EXPECT_EQ(ReadFile("journal.txt"), journal);
    finished = true;
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace vemko
