// SPDX-License-Identifier: GPL-3.0-or-later
// Kills at every step of every database write, and faults of the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "app/loading.h"
#include "app/outside_commands.h"
#include "app/threshold.h"
#include "database/recovery.h"
#include "fake_platform.h"
#include "fault_helpers.h"
#include "identify/identification.h"
#include "system/files.h"
#include "upkeep/add_bacterium.h"
#include "upkeep/change_bacterium.h"
#include "upkeep/encyclopedia.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;
using test::ReadFile;
using test::WriteFile;
using Files = std::map<std::string, std::string>;

// The files of the current directory and their bytes.
Files Snapshot() {
  Files files;
  for (auto& e : std::filesystem::directory_iterator("."))
    if (e.is_regular_file()) files[e.path().filename()] = ReadFile(e.path().filename());
  return files;
}

void Restore(const Files& files) {
  for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
  for (auto& [name, bytes] : files) WriteFile(name, bytes);
}

// Work files, which may hold anything after a kill.
bool WorkFile(const std::string& name) {
  static const std::set<std::string> work = {"temp",    "temp1",    "sil",
                                             "sil1",    "sil.sil",  "file.tmp",
                                             "scr.scr", "add.vemko-intent"};
  return work.count(name) > 0 || name.find(".vemko-new") != std::string::npos;
}

// The database part of a directory's files. The journal is written after
// a change, so a kill may come between them; it is checked on its own.
Files Database(const Files& files) {
  Files db;
  for (auto& [name, bytes] : files)
    if (!WorkFile(name) && name != "journal.txt") db[name] = bytes;
  return db;
}

// The journal holds whole lines only (none, when the kill came between
// its creation and its first line).
void ExpectWholeJournalLines() {
  if (!test::FileExists("journal.txt")) return;
  std::string journal = ReadFile("journal.txt");
  EXPECT_TRUE(journal.empty() || journal.back() == '\n') << journal;
}

std::optional<std::string> Get(const Files& files, const std::string& name) {
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

std::string Ident() {
  std::string ident;
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  return ident;
}

const std::string kProfileA(61, static_cast<char>(200));
const std::string kProfileB(61, static_cast<char>(100));

// A database whose number lines are in a form the program does not write,
// so that a rewrite of "bak.bak" changes its bytes.
Files Fixture() {
  return {
      {"index", " 1 \r\n Escherichia coli\r\n 2 \r\n Vibrio cholerae"},
      {"bak.bak", "1\r\n" + kProfileA + "\r\n2\r\n" + kProfileB + "\r\n"},
      {"ident", Ident()},
      {"sinir", " 80 \r\n"},
      {"1.bak", "Escherichia coli, notes\r\n"},
      {"2.bak", "Vibrio cholerae, notes\r\n"},
  };
}

struct Write {
  const char* what;
  std::function<void(test::ScriptedKeys&)> keys;
  std::function<void(App&)> run;
  const char* written;  // the file the write replaces
  const char* read;     // a file it reads first
  const char* absent = nullptr;  // a file of the fixture missing before it
  std::function<void(Harness&)> setup = nullptr;
};

// TMPDIR on a folder of its own while it lives, so that what killed
// children leave there (the editor's copy) goes with it.
class OwnTmpDir {
 public:
  OwnTmpDir() {
    char tmpl[] = "/tmp/vemko-faults-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", path_.c_str(), 1);
  }
  ~OwnTmpDir() {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
  std::optional<std::string> old_;
};

// The fixture as a write starts from it.
Files FixtureFor(const Write& w) {
  Files files = Fixture();
  if (w.absent) files.erase(w.absent);
  return files;
}

void Field(test::ScriptedKeys& k, const std::string& text) {
  k.Barrier();
  k.TypeText(text);
  k.Type({"\r"});
}

const Write kWrites[] = {
    {"threshold",
     [](test::ScriptedKeys& k) {
       k.Type({Ext(keys::kF2)});
       Field(k, "65");
     },
     [](App& app) { RunIdentification(app); }, "sinir", "sinir"},
    // Opening identification makes a missing threshold file with 80.
    {"threshold made", [](test::ScriptedKeys&) {}, [](App& app) { RunIdentification(app); },
     "sinir", "ident", "sinir"},
    {"protocol",
     [](test::ScriptedKeys& k) {
       k.Type({"+", Ext(keys::kDown), "-", "\x1b", "y"});
       Field(k, "@:p77");
     },
     [](App& app) { RunIdentification(app); }, "p77.HST", "ident"},
    {"adding a bacterium",
     [](test::ScriptedKeys& k) {
       Field(k, "Proteus mirabilis");
     },
     [](App& app) { AddBacterium(app); }, "index", "index"},
    {"Write in Change old one",
     [](test::ScriptedKeys& k) {
       k.Type({"\r", "\x1b", "W"});
     },
     [](App& app) { ChangeBacterium(app); }, "bak.bak", "bak.bak"},
    // The editor adds a line to the copy; the text is written back.
    {"editing an encyclopedia text", [](test::ScriptedKeys& k) { k.Type({"\r"}); },
     [](App& app) {
       app.EncyclopediaMode = 0;
       RunEncyclopedia(app);
     },
     "1.bak", "1.bak", nullptr,
     [](Harness& h) {
       h.runner.hook = [](const std::vector<std::string>& argv, std::string*) {
         WriteFile(argv.back(), ReadFile(argv.back()) + "added\r\n");
         return 0;
       };
     }},
};

// What the next start sees: it finishes what a kill left, then loads
// everything without an error.
void NextStart(Harness& h) {
  RemoveUnfinishedWrites();
  FinishInterruptedAddition();
  App& app = h.Fresh();
  for (int i = 0; i < 10; ++i) h.keys.Type({"x"});
  LoadNames(app);
  LoadProfiles(app);
  LoadTests(app);
  OpenThreshold(app);
  EXPECT_EQ(app.errors.shown_count, 0) << "error " << app.errors.last_code;
  EXPECT_GE(app.table.bacteriumCount, 2);
  EXPECT_EQ(app.tests.test_count, 61);
  h.keys.keys.clear();
}

// For each write: a child process runs it through the screens and is
// killed before its first write step, then its second, and so on until a
// child finishes. After every kill each database file is as before or as
// after the write, and after the next start the whole database is.
TEST(KillDuringWrite, EveryFileIsBeforeOrAfterAndTheNextStartLoads) {
  for (const Write& w : kWrites) {
    SCOPED_TRACE(w.what);
    OwnTmpDir tmp;
    Harness h;
    if (w.setup) w.setup(h);
    w.keys(h.keys);
    const auto script = h.keys.keys;
    // Each child starts from a fresh program with the whole script.
    auto work = [&] { w.run(*h.app); };
    auto fresh = [&] {
      h.Fresh();
      h.keys.keys = script;
    };
    const Files before = FixtureFor(w);
    Restore(before);
    ASSERT_FALSE(test::KilledAtStep(0, work));
    const Files after = Database(Snapshot());
    ASSERT_NE(after, before) << "the write changed nothing";

    int steps = 0;
    for (int step = 1; step < 500; ++step) {
      SCOPED_TRACE("killed before step " + std::to_string(step));
      Restore(before);
      fresh();
      bool killed = test::KilledAtStep(step, work);
      Files now = Database(Snapshot());
      std::set<std::string> names;
      for (const Files* f : {&before, &after, static_cast<const Files*>(&now)})
        for (auto& [name, bytes] : *f) names.insert(name);
      for (const std::string& name : names) {
        auto got = Get(now, name);
        EXPECT_TRUE(got == Get(before, name) || got == Get(after, name)) << name;
      }
      ExpectWholeJournalLines();
      NextStart(h);
      EXPECT_FALSE(test::FileExists("add.vemko-intent"));
      Files healed = Database(Snapshot());
      EXPECT_TRUE(healed == before || healed == after);
      if (!killed) {
        EXPECT_EQ(now, after);
        steps = step - 1;
        break;
      }
    }
    EXPECT_GE(steps, 3) << "too few write steps seen";
    std::cout << "table: killed before each write step (unit): " << w.what << " | " << steps
              << " kill points | each file before or after; next start loads\n";
  }
}

// Without the proof that an addition was under way, the start-up touches
// nothing, however much the files look like one cut short: a deleted
// text, an "index" ahead of "bak.bak", a huge last number.
TEST(KillDuringWrite, WithoutAnIntentTheStartUpLeavesEveryFileAlone) {
  const std::string index = " 1 \r\n Escherichia coli\r\n 2 \r\n Vibrio cholerae";
  const std::string bak1 = " 1 \r\n" + kProfileA + "\r\n";
  const std::string blank(61, ' ');
  struct Case {
    const char* what;
    std::string index, bak;
    bool bak_exists;
    const char* notes;
  } cases[] = {
      {"complete", index, bak1 + " 2 \r\n" + kProfileB + "\r\n", true, "2.bak"},
      {"odd line count", index + "\r\n 3 ", bak1, true, "2.bak"},
      {"last number not one", " 1 \r\n A\r\n x \r\n B", bak1, true, "2.bak"},
      {"bak.bak cut in a line", index, bak1 + " 2 \r\n" + kProfileB, true, "2.bak"},
      {"bak.bak missing", index, "", false, "2.bak"},
      {"bak.bak ahead of index", " 1 \r\n A", bak1 + " 2 \r\n" + kProfileB + "\r\n", true, "1.bak"},
      {"index ahead of bak.bak", index, bak1, true, "1.bak"},
      {"text of a blank bacterium deleted", index, bak1 + " 2 \r\n" + blank + "\r\n", true, "1.bak"},
      {"last number 999999", " 1 \r\n A\r\n 999999 \r\n B", bak1, true, "1.bak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDataDir dir;
    WriteFile("index", c.index);
    if (c.bak_exists) WriteFile("bak.bak", c.bak);
    WriteFile(c.notes, "notes");
    Files before = Snapshot();
    std::vector<TracedStep> trace;
    TraceWriteSteps(&trace);
    EXPECT_EQ(FinishInterruptedAddition(), "");
    TraceWriteSteps(nullptr);
    EXPECT_EQ(Snapshot(), before);
    // Nothing read, not even a search for the intent's name in other
    // spellings: the start costs the same whatever the database's size.
    EXPECT_TRUE(trace.empty());
  }
}

// The faults of the disk, each under every write: the error shows with its
// code, the program goes on (it waits for a key, restarts or goes back to
// its menu, never crashes), and what was on disk is kept.
struct DiskFault {
  const char* what;
  int code;
  // Prepares the fault for a write in a data directory that holds the
  // fixture; false when this machine cannot make it.
  std::function<bool(test::SmallDisk&, const Write&)> make;
  bool as_nobody = false;
};

const DiskFault kDiskFaults[] = {
    {"full disk", 61, [](test::SmallDisk& disk, const Write&) { disk.Fill(); return true; }},
    {"read-only data directory", 70,
     [](test::SmallDisk& disk, const Write&) { return disk.MakeReadOnly(); }},
    {"file replaced by a directory", 75,
     [](test::SmallDisk&, const Write& w) {
       std::filesystem::remove(w.written);
       std::filesystem::create_directory(w.written);
       WriteFile(std::string(w.written) + "/keep", "k");
       return true;
     }},
    {"file without read permission", 70,
     [](test::SmallDisk&, const Write& w) {
       for (auto& e : std::filesystem::directory_iterator(".")) ::chmod(e.path().c_str(), 0666);
       return ::chmod(w.read, 0) == 0;
     },
     true},
};

// Every row of the screen, as bytes.
std::string ScreenText(const Harness& h) {
  std::string text;
  for (int r = 1; r <= 25; ++r) text += h.RowBytes(r) + "\n";
  return text;
}

// Each old file still there, its bytes kept (an append may add to them).
void ExpectKept(const Files& before, const Files& now) {
  for (auto& [name, bytes] : before) {
    auto got = Get(now, name);
    if (!got) continue;  // replaced by a directory on purpose
    EXPECT_EQ(got->substr(0, bytes.size()), bytes) << name;
  }
}

void RunUntilItWaits(const Write& w, Harness& h) {
  try {
    w.run(*h.app);
  } catch (const RestartRequest&) {
  } catch (const test::ScriptEnded&) {
  }
}

TEST(DiskFaults, ErrorShownProgramGoesOnNothingLost) {
  for (const DiskFault& fault : kDiskFaults) {
    for (const Write& w : kWrites) {
      SCOPED_TRACE(std::string(fault.what) + ", " + w.what);
      OwnTmpDir tmp;
      Harness h;
      if (w.setup) w.setup(h);
      test::SmallDisk disk(256 << 10);
      if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
      Restore(FixtureFor(w));
      if (!fault.make(disk, w)) GTEST_SKIP() << "cannot make the fault: " << fault.what;
      Files before = Snapshot();
      w.keys(h.keys);
      std::string screen;
      if (fault.as_nobody) {
        screen = test::AsNobody([&] {
          RunUntilItWaits(w, h);
          return ScreenText(h);
        });
        if (screen.empty()) GTEST_SKIP() << "cannot run as the user nobody here";
      } else {
        RunUntilItWaits(w, h);
        screen = ScreenText(h);
        EXPECT_GE(h.app->errors.shown_count, 1);
      }
      EXPECT_NE(screen.find(" Error Number " + std::to_string(fault.code) + " "), std::string::npos)
          << screen;
      ExpectKept(before, Snapshot());
      for (auto& e : std::filesystem::directory_iterator("."))
        if (e.is_directory()) {
          EXPECT_EQ(ReadFile(e.path() / "keep"), "k") << e.path();
        }
      std::cout << "table: " << fault.what << " (unit), " << w.what << " | 1 | Error Number "
                << fault.code << "; goes on; nothing lost\n";
    }
  }
}

// The program's own work files: a write that fails is reported under its
// code, never passed over, and the program goes on.
TEST(DiskFaults, WorkFileWritesReportTheirFailure) {
  struct Case {
    const char* what;
    const char* blocked;  // made a directory
    std::function<void(App&)> run;
    const char* shown;
  } cases[] = {
      {"screen save", "scr.scr", [](App& app) { app.con.SaveScreen(); }, " Error Number 75 "},
      {"copy command", "sil", [](App& app) { RunCommand(app, "copy sil.sil+temp sil >nul"); },
       " Error Number 75 "},
      // The sort command reports in its own words.
      {"sort command", "temp", [](App& app) { RunCommand(app, "sort<sil1>temp"); },
       "File creation error - temp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    WriteFile("sil.sil", "report\r\n");
    WriteFile("sil1", "b\r\na\r\n");
    std::filesystem::create_directory(c.blocked);
    h.keys.Type({"x", "x"});
    c.run(*h.app);
    EXPECT_NE(ScreenText(h).find(c.shown), std::string::npos) << ScreenText(h);
    EXPECT_TRUE(std::filesystem::is_directory(c.blocked));
    EXPECT_EQ(ReadFile("sil.sil"), "report\r\n");
  }
}

// Protocol answers that try to leave the data directory or reach a shell
// make at most a file of the data directory and run nothing.
TEST(HostileNames, ProtocolAnswersStayInTheDataDirectory) {
  const std::string answers[] = {
      "@:../x", "@:/etc/x", "@:..", "@:$(id)", "@:a;b|c", "@:-rf", "@:`id`",
      "@:a\x01b", "@:a\x7f", "../5", "1/2", "@:" + std::string(60, 'z'),
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    Harness h;
    std::filesystem::create_directory("data");
    std::filesystem::current_path("data");
    Restore(Fixture());
    Files before = Snapshot();
    h.keys.Type({"+", "\x1b", "y"});
    Field(h.keys, answer);
    Write w{"protocol", nullptr, [](App& app) { RunIdentification(app); }, "", ""};
    RunUntilItWaits(w, h);
    for (auto& [name, bytes] : Snapshot())
      if (!before.count(name)) {
        EXPECT_TRUE(name.ends_with(".HST")) << name;
      }
    EXPECT_TRUE(h.runner.runs.empty());
    std::filesystem::current_path("..");
    std::vector<std::string> outside;
    for (auto& e : std::filesystem::directory_iterator(".")) outside.push_back(e.path().filename());
    EXPECT_EQ(outside, std::vector<std::string>{"data"});
  }
  std::cout << "table: hostile protocol answers (\"/\", \"..\", shell and control characters, 60 "
               "characters) | "
            << std::size(answers) << " | nothing outside the data folder, nothing run\n";
}

}  // namespace
}  // namespace vemko
