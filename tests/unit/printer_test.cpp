// SPDX-License-Identifier: GPL-3.0-or-later
// The printer through CUPS: what lpstat says, the print command, the job
// converted to UTF-8, and failures in the command's own words.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/printer.h"

namespace vemko {
namespace {

using test::ReadFile;
using test::TempDataDir;
using test::WriteFile;

// The name ends at a slash, so "lab/duplex" gives "lab". Output without the default line, an
// lpstat error or nothing at all gives nullopt rather than an empty name.
TEST(Cups, DefaultDestination) {
  struct Case {
    const char* output;
    std::optional<std::string> name;
  } cases[] = {
      {"system default destination: lab\n", "lab"},
      {"system default destination: lab/duplex\n", "lab"},
      {"no system default destination\n", std::nullopt},
      {"lpstat: Bad file descriptor\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cups::DefaultDestination(c.output), c.name) << c.output;
}

// The destination must match as a whole word at the start of its own line: "lab2" does not answer
// for "lab", a later line may, and an error that merely quotes the name counts as a refusal.
TEST(Cups, AcceptsRequests) {
  struct Case {
    const char* output;
    const char* dest;
    bool accepts;
  } cases[] = {
      {"lab accepting requests since Tue 22 Dec 2026\n", "lab", true},
      {"lab not accepting requests since Tue 22 Dec 2026 -\n\tRejecting Jobs\n", "lab", false},
      {"lab2 accepting requests since Tue\n", "lab", false},
      {"other accepting requests since Tue\nlab accepting requests since Tue\n", "lab", true},
      {"lpstat: Invalid destination name in list \"x\".\n", "x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cups::AcceptsRequests(c.output, c.dest), c.accepts) << c.output;
}

// A program that closes its output and runs on is stopped at its time
// like one that keeps talking.
TEST(Cups, RunCapturedStopsAProgramThatClosedItsOutput) {
  // exec replaces the shell with sleep after both outputs are closed, so end of output comes long
  // before the exit. Waiting for the exit without the limit of 1 would hang here for 30 seconds.
  auto run = cups::RunCaptured({"sh", "-c", "exec >&- 2>&-; exec sleep 30"}, {}, 1);
  EXPECT_EQ(run.status, -1);
  // The program can no longer write, so this line comes from RunCaptured itself, named after
  // argv[0].
  EXPECT_NE(run.output.find("sh: no answer, stopped"), std::string::npos) << run.output;
  // Closed output alone is no failure: a program that exits within its limit keeps its own status.
  EXPECT_EQ(cups::RunCaptured({"sh", "-c", "exec >&-; exit 4"}, {}, 5).status, 4);
}

// Blanks and tabs separate the words, and a setting without words falls back to plain "lp".
TEST(Cups, PrintCommand) {
  struct Case {
    const char* setting;
    std::vector<std::string> argv;
  } cases[] = {
      {nullptr, {"lp"}},
      {"", {"lp"}},
      {"   ", {"lp"}},
      {"lpr", {"lpr"}},
      {" lp  -d lab\t-o raw ", {"lp", "-d", "lab", "-o", "raw"}},
      {"x;rm -rf /", {"x;rm", "-rf", "/"}},  // words, never a shell line
  };
  for (const auto& c : cases) EXPECT_EQ(cups::PrintCommand(c.setting), c.argv);
}

// Scripts in a folder put first on PATH, and VEMKO_PRINT, for one test.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_path_ = getenv("PATH") ? getenv("PATH") : "";
    // The folder goes in front so that its scripts hide the real lp and lpstat, while the old PATH
    // behind it still finds cat and the like.
    setenv("PATH", (dir.path().string() + ":" + old_path_).c_str(), 1);
    // A value from the environment of whoever runs the tests would change the command under test.
    unsetenv("VEMKO_PRINT");
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("VEMKO_PRINT");
  }
  // Writing the same name again replaces the script, which lets a loop over cases give each one
  // its own lpstat.
  void Script(const std::string& name, const std::string& body) {
    std::string path = (dir.path() / name).string();
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
  }
  TempDataDir dir;
  std::string old_path_;
};

TEST_F(PrinterTest, ReadyWhenTheDefaultDestinationAcceptsJobs) {
  struct Case {
    const char* default_line;
    const char* accepting;
    // Exit status of the "-d" call. In the last case the text is good but the status is 1, and the
    // printer is still not ready.
    int status;
    bool ready;
  } cases[] = {
      {"system default destination: lab", "lab accepting requests since now", 0, true},
      {"system default destination: lab", "lab not accepting requests since now -", 0, false},
      {"no system default destination", "lab accepting requests since now", 0, false},
      {"system default destination: lab", "lab accepting requests since now", 1, false},
  };
  for (const auto& c : cases) {
    Script("lpstat", std::string("[ \"$LC_ALL\" = C ] || exit 9\n") +
                         "if [ \"$1\" = -d ]; then echo '" + c.default_line + "'; exit " +
                         std::to_string(c.status) + "; fi\n" +
                         "[ \"$1 $2\" = \"-a lab\" ] && echo '" + c.accepting + "'");
    EXPECT_EQ(MakePrinter()->Ready(), c.ready) << c.default_line << " / " << c.accepting;
  }
  ::unlink((dir.path() / "lpstat").c_str());
  setenv("PATH", dir.path().c_str(), 1);  // no lpstat at all
  EXPECT_FALSE(MakePrinter()->Ready());
}

// With a print command of the user's own, CUPS is never asked: the
// printer is ready when the command can be run.
TEST_F(PrinterTest, OwnPrintCommandIsReadyWithoutACupsQueue) {
  // With lpstat failing, a ready result below cannot come from CUPS.
  Script("lpstat", "exit 1");  // no default queue
  Script("myprint", "cat >/dev/null");
  // Only the first word decides: a bare name is looked up on PATH, one with a slash is taken as a
  // path.
  struct Case {
    const char* setting;
    bool ready;
  } cases[] = {
      {"myprint -d lab", true},
      {"  myprint", true},
      {"no-such-print-command", false},
      {"/nowhere/myprint", false},
  };
  for (const auto& c : cases) {
    setenv("VEMKO_PRINT", c.setting, 1);
    EXPECT_EQ(MakePrinter()->Ready(), c.ready) << c.setting;
  }
  setenv("VEMKO_PRINT", "", 1);  // set but empty: CUPS as without it
  EXPECT_FALSE(MakePrinter()->Ready());
}

TEST_F(PrinterTest, JobIsTheFileInUtf8GivenLastToTheCommand) {
  // The script lists its arguments one a line in "args"; the empty loop leaves the last argument
  // in $last, whose file it copies to "job".
  Script("lp", "printf '%s\\n' \"$@\" > args; for last; do :; done; cat \"$last\" > job");
  WriteFile("kilavuz.dat", "\x80\x87 \x9E\x9F \xC9\xCD\xBB\r\nline 2\r\n");
  std::string message;
  ASSERT_TRUE(MakePrinter()->Print("kilavuz.dat", &message)) << message;
  EXPECT_EQ(ReadFile("job"), "Çç Şş ╔═╗\r\nline 2\r\n");
  std::string args = ReadFile("args");
  EXPECT_EQ(args.rfind("/", 0), 0u);  // lp FILE: the file alone
  // The only newline is the final one, so there was exactly one argument.
  EXPECT_EQ(args.find('\n'), args.size() - 1);
  // The job keeps the file's name, and its copy goes once printed.
  std::filesystem::path job = args.substr(0, args.size() - 1);
  EXPECT_EQ(job.filename(), "kilavuz.dat");
  // The copy had a folder of its own, which must go too, but not before the command has read the
  // file.
  EXPECT_FALSE(std::filesystem::exists(job.parent_path()));

  Script("myprint", "printf '%s\\n' \"$@\" > args; for last; do :; done; cat \"$last\" > job");
  setenv("VEMKO_PRINT", "myprint -d lab", 1);
  ASSERT_TRUE(MakePrinter()->Print("kilavuz.dat", &message)) << message;
  args = ReadFile("args");
  // Ten characters: "-d" and "lab" with their newlines make seven, then the first three of the
  // copy's path.
  EXPECT_EQ(args.substr(0, 10), "-d\nlab\n/tm");
  EXPECT_EQ(ReadFile("job"), "Çç Şş ╔═╗\r\nline 2\r\n");
}

// As DOS "type" did, the job ends at the end-of-file mark.
TEST_F(PrinterTest, JobEndsAtTheDosEndMark) {
  Script("lp", "for last; do :; done; cat \"$last\" > job");
  // The space after \x1A also ends the hex escape. Nothing is added in place of the cut text, not
  // even a line end.
  WriteFile("index", " 1 \r\n Vibrio\x1A 2 \r\n Junk\r\n");
  std::string message;
  ASSERT_TRUE(MakePrinter()->Print("index", &message)) << message;
  EXPECT_EQ(ReadFile("job"), " 1 \r\n Vibrio");
}

TEST_F(PrinterTest, FailuresInTheCommandsOwnWords) {
  WriteFile("index", "1\r\n");
  struct Case {
    const char* setting;
    const char* said;
  } cases[] = {
      {"lp", "lp: Error - No default destination."},
      {"silent", "silent: printing failed"},
      {"/no/such/printer", "/no/such/printer: No such file or directory"},
  };
  // The words go to standard error, so that stream has to reach the message as well.
  Script("lp", "echo 'lp: Error - No default destination.' >&2; exit 1");
  Script("silent", "exit 3");
  for (const auto& c : cases) {
    setenv("VEMKO_PRINT", c.setting, 1);
    std::string message;
    EXPECT_FALSE(MakePrinter()->Print("index", &message));
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
  }
  std::string message;
  // VEMKO_PRINT still names the last case's absent command, yet the message must name the missing
  // file.
  EXPECT_FALSE(MakePrinter()->Print("missing.dat", &message));
  EXPECT_NE(message.find("missing.dat"), std::string::npos);
}

// Started with SIGCHLD ignored, a failed job must not look printed.
TEST_F(PrinterTest, StatusKeptWhenSigchldWasIgnored) {
  WriteFile("index", "1\r\n");
  Script("failing", "exit 1");
  // While SIGCHLD is ignored, the system discards the status of ended children and waitpid fails
  // with ECHILD, so Print has to see to the signal itself to learn the result.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGCHLD, &ignore, &old);
  setenv("VEMKO_PRINT", "failing", 1);
  std::string message;
  bool printed = MakePrinter()->Print("index", &message);
  // The counterpart: taking every lost status for a failure would pass the first check but not
  // this one.
  setenv("VEMKO_PRINT", "true", 1);
  bool printed_true = MakePrinter()->Print("index", &message);
  ::sigaction(SIGCHLD, &old, nullptr);
  EXPECT_FALSE(printed);
  EXPECT_TRUE(printed_true) << message;
}

}  // namespace
}  // namespace vemko
