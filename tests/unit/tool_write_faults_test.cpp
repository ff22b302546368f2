// SPDX-License-Identifier: GPL-3.0-or-later
// The writers of the tools and of the journal go through the named write
// steps: a failure injected at any of their steps (before its call, or
// after it) leaves the old file or no new folder, never a part, and is
// reported; the trace names every step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "cli/init_command.h"
#include "cli/subcommands.h"
#include "database/journal.h"
#include "fake_platform.h"
#include "system/files.h"

namespace vemko {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

int Subcommand(int (*command)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return command(static_cast<int>(args.size()), argv.data());
}

// A journal line's time is the second it was written in.
std::string Timeless(const std::string& text) {
  static const std::regex kTime("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9:]{5}");
  if (text.find('\t') == std::string::npos) return text;
  return std::regex_replace(text, kTime, "TIME");
}

// What is in the folder, each entry with its bytes (folders as "/").
std::string Contents(const fs::path& dir) {
  std::vector<std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir).string();
    entries.push_back(name + (it->is_directory() ? "/" : "=" + ReadFile(it->path().string())));
  }
  std::sort(entries.begin(), entries.end());
  std::string all;
  for (const std::string& e : entries) all += e + "\n";
  return Timeless(all);
}

// A file's bytes, or what a folder holds; empty when there is none.
std::string State(const fs::path& p) {
  if (!fs::exists(p)) return {};
  return fs::is_directory(p) ? Contents(p) : Timeless(ReadFile(p.string()));
}

struct Writer {
  const char* what;
  std::function<void()> prepare;  // the state before, the same for every run
  std::function<bool()> run;      // true when it says it succeeded
  fs::path watched;               // the file or folder it writes
  const char* journal_or_target;  // a file every trace must name
};

TEST(ToolWriteFaults, EveryStepFailedLeavesTheOldOrTheWholeAndSaysSo) {
  test::TempDataDir work;
  // A database of two bacteria and two tests, and its CSV.
  fs::create_directory("db");
  WriteFile("db/index", " 1 \r\n Alpha\r\n 2 \r\n Beta");
  WriteFile("db/bak.bak", " 1 \r\n\x96\xBE" + std::string(59, ' ') + "\r\n 2 \r\n" + std::string(61, ' ') + "\r\n");
  WriteFile("db/ident", "Indole\r\nCitrate\r\n");
  WriteFile("db/sinir", " 80 \r\n");
  WriteFile("db/1.bak", "text\r\n");
  const std::vector<Writer> writers = {
      {"journal append", [] { WriteFile("journal.txt", "an older line\n"); },
       [] { return AppendJournal({"add", 7, "Name", {"one", "two"}}) == 0; }, "journal.txt", "journal.txt"},
      {"export --output", [] { WriteFile("out.csv", "the old export\r\n"); },
       [] { return Subcommand(cli::RunExport, {"export", "--data", "db", "--output", "out.csv"}) == 0; },
       "out.csv", "out.csv"},
      {"import", [] { fs::remove_all("copy"); },
       [] { return Subcommand(cli::RunImport, {"import", "--data", "copy", "whole.csv"}) == 0; }, "copy",
       "journal.txt"},
      {"init", [] { fs::remove_all("new"); }, [] { return CopySampleDatabase("db", "new").empty(); }, "new",
       "index"},
  };
  ASSERT_EQ(Subcommand(cli::RunExport, {"export", "--data", "db", "--output", "whole.csv"}), 0);

  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    // A run without faults: the old state, the whole new one, the steps.
    w.prepare();
    const std::string old_state = State(w.watched);
    std::vector<TracedStep> trace;
    TraceWriteSteps(&trace);
    SetWriteFaults({});
    ASSERT_TRUE(w.run());
    const int steps = WriteStepCount();
    TraceWriteSteps(nullptr);
    const std::string whole = State(w.watched);
    ASSERT_GE(steps, 3);
    bool named = false;
    for (const TracedStep& s : trace) named = named || s.file.find(w.journal_or_target) != std::string::npos;
    EXPECT_TRUE(named) << "the steps name " << w.journal_or_target;

    // The tools' messages go to standard error: not into the test's log.
    const int saved_stderr = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, 2);
    for (bool after : {false, true}) {
      for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + (after ? ", after its call" : ""));
        w.prepare();
        const std::string around = Contents(".");
        SetWriteFaults({.fail_at = step, .fail_errno = ENOSPC, .fail_after = after});
        const bool said_ok = w.run();
        SetWriteFaults({});
        const std::string now = State(w.watched);
        const bool is_old = now == old_state;
        EXPECT_TRUE(is_old || now == whole) << "neither old nor whole:\n" << now;
        // A success is never told of a write that did not end whole.
        if (said_ok) {
          EXPECT_EQ(now, whole);
        }
        // A failed writer leaves nothing beside what it writes.
        if (!said_ok && is_old) {
          EXPECT_EQ(Contents("."), around);
        }
      }
    }
    ::dup2(saved_stderr, 2);
    ::close(saved_stderr);
    ::close(null);
  }
}

}  // namespace
}  // namespace vemko
