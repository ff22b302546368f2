// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/about.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

#include "app/outside_commands.h"
#include "app/text_file.h"
#include "database/database_files.h"
#include "system/codepage.h"
#include "system/number_format.h"

extern char** environ;

namespace vemko {
namespace {

constexpr char kSpinner[] = {'\\', '\xC4', '/', '\xB3'};
// The spinner turns once per record, 1 ms a turn, up to a number of turns
// that keeps the whole count within about a second, however big "index".
constexpr int kMaxSpinnerTurns = 40;
constexpr auto kSpinnerPause = std::chrono::milliseconds(1);
constexpr auto kMaxSpinnerTime = std::chrono::milliseconds(1000);

std::string Blanks(int n) { return std::string(n, ' '); }

// Writes the pieces of one line, each in its colour; a line end after it.
struct Piece {
  int colour;
  std::string_view text;
};
void WriteLine(Console& con, std::initializer_list<Piece> pieces) {
  for (const auto& p : pieces) {
    con.SetColor(p.colour);
    con.PrintText(p.text);
  }
  con.PrintText("", true);
}

void WriteIntroduction(Console& con) {
  WriteLine(con, {});
  WriteLine(con, {{7, "This is DOS version of "}, {7, "Vemko"}, {7, ". "}});
  WriteLine(con, {});
  WriteLine(con, {{7, "When phenotypic profile of an unknown bacterial sample was "}});
  WriteLine(con, {{7, "input to this program, "}, {14, "Vemko;"}, {7, ""}});
  WriteLine(con, {});
  WriteLine(con, {{7, "  1. "}, {14, "prepares a list"}, {7, " of bacterial population according"}});
  WriteLine(con, {{7, "     to their similarity to suscepted specimen,"}});
  WriteLine(con, {{7, "  2. "},
                  {14, "calculates their taxometric distance"},
                  {7, " between two bacteria,"}});
  WriteLine(con, {{7, "  3. "},
                  {14, "decides which biochemical test "},
                  {7, "is more specific for absolute"}});
  WriteLine(con, {{7, "     identification of suscepted bacterial sample,"}});
  WriteLine(con, {{7, "  4. "}, {14, "identifies unknown bacterial sample"}, {7, ""}});
  WriteLine(con, {});
  WriteLine(con, {{7, "  It is consist of "},
                  {14, "62"},
                  {7, " standard physiologic and biochemical test"}});
}

// Reads "index" through and turns the spinner at (row, column): once per
// record, or, for many, in steps. Returns the number of the last record.
double CountBacteria(App& app, int row, int column) {
  Console& con = app.con;
  IndexFile index = ReadIndex();
  // A missing file is told once; the reads after it would only repeat it,
  // as would a second failed read of an empty one.
  if (index.file.error != 0) {
    app.errors.Handle(index.file.error);
    return 0;
  }
  // A read past the end: of an empty file, or of a last record cut short.
  const bool cut_short = index.parsed.records.size() < index.parsed.number_lines;
  if (!index.parsed.problems.empty() && (index.file.Text().text.empty() || cut_short))
    app.errors.Handle(index.parsed.problems.front().code);
  const double last = index.parsed.last_number;
  const long records = static_cast<long>(index.parsed.number_lines);
  const long turns = std::min<long>(records, kMaxSpinnerTurns);
  const auto pause = std::min<std::chrono::microseconds>(kSpinnerPause * records, kMaxSpinnerTime) /
                     std::max<long>(turns, 1);
  for (long spin = 0; spin < turns; ++spin) {
    con.Locate(row, column);
    con.PrintText(std::string(1, kSpinner[spin % 4]));
    con.Flush();
    std::this_thread::sleep_for(pause);
  }
  return last;
}

bool PrinterReady(App& app) {
  app.errors.Expect();
  if (!app.machine.printer.Ready()) app.errors.Handle(25);  // device fault
  return app.errors.Succeeded();
}

// Asks the question and, on y or Y, prints with the command line once the
// printer is ready, or until the user gives up with Esc.
void AskAndPrint(App& app, std::string_view question, std::string_view command_line,
                 int erase_width) {
  Console& con = app.con;
  con.PrintText(question);
  con.SetColor(15);
  const int q_row = con.CurrentRow(), q_column = con.CurrentColumn();
  con.DiscardKeys();
  std::string key = con.WaitKey();
  if (key != "y" && key != "Y") {
    con.PrintText("No", true);
    return;
  }
  for (;;) {
    bool ready = PrinterReady(app);
    con.Locate(q_row, q_column);
    con.PrintText("Yes", true);
    if (ready) {
      con.Locate(q_row + 1, 20);
      con.PrintText("   Printing.......     ");
      con.Flush();
      RunCommand(app, command_line);
      // A complaint of the print command stands on the rows below.
      const int after_row = con.CurrentRow();
      con.SetColor(7);
      con.Locate(q_row + 1, 20);
      con.PrintText(Blanks(39), true);
      if (after_row > q_row + 2) con.Locate(after_row, 1);
      return;
    }
    con.Locate(q_row + 1, 20);
    con.PrintText("Printer closed ?", true);
    con.PlayTune("o2 t120 l28 aba");
    con.DiscardKeys();
    if (con.WaitKey() == "\x1b") return;
    con.Locate(q_row + 1, 20);
    con.PrintText(Blanks(erase_width), true);
  }
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.push_back(TextFromUtf8(*e));
  return env;
}

std::string CurrentDirectory() {
  std::error_code ec;
  auto path = std::filesystem::current_path(ec);
  return ec ? std::string() : TextFromUtf8(path.string());
}

// The sorting, copying and printing are done inside the program, so the
// sort facility is always there.
bool SortUtilityPresent() { return true; }

void CheckSortUtility(App& app) {
  Console& con = app.con;
  con.SetColor(7);
  con.PrintText(Blanks(7) + "Checking the SORT.EXE in ");
  std::string directory = SortDirectoryText(CurrentDirectory());
  con.PrintText(directory);
  con.SetColor(15);
  if (SortUtilityPresent()) {
    con.PrintText("Yes", true);
    con.PrintText("", true);
  } else {
    WriteMissingSortAdvice(app, SearchPathText(Environment(), directory));
  }
  con.SetColor(7);
  con.PrintText("", true);
  con.PrintText(Blanks(7) + " Please read the README.TXT file for further information.", true);
}

}  // namespace

std::string SortDirectoryText(const std::string& directory) {
  // The path ends with a NUL inside a field of blanks, as the system gave it.
  std::string text = directory + '\0' + Blanks(20);
  return text.substr(0, 20) + ":";
}

std::string SearchPathText(const std::vector<std::string>& environment,
                           const std::string& fallback) {
  std::string found = fallback;
  for (size_t i = 0; i < environment.size() && i < 10; ++i)
    if (environment[i].find("PATH") != std::string::npos) found = environment[i];
  return found;
}

void WriteMissingSortAdvice(App& app, const std::string& path_text) {
  Console& con = app.con;
  con.PrintText("No", true);
  con.SetColor(7);
  con.PrintText("", true);
  con.PrintText("Correct version of ");
  con.SetColor(14);
  con.PrintText("SORT.EXE");
  con.SetColor(7);
  con.PrintText(" must be copied into the current directory,", true);
  con.PrintText("or it must be present in the current path: ");
  int column = con.CurrentColumn();
  int length = static_cast<int>(path_text.size());
  if (column + length > 70) {
    int head = std::max(0, 70 - column);
    con.PrintText(path_text.substr(0, head), true);
    con.PrintText(path_text.substr(head));
  } else {
    con.PrintText(path_text);
  }
  con.PrintText(".", true);
}

void ShowAbout(App& app) {
  Console& con = app.con;
  con.SetScreenRows(30);
  con.SetColor(7, 0);
  WriteIntroduction(con);

  con.SetColor(7);
  con.PrintText("  responses of ");
  const int p_row = con.CurrentRow(), p_column = con.CurrentColumn();
  con.SetColor(14);
  double count = CountBacteria(app, p_row, p_column);
  con.PlayTune("o1 t120 l28 aba");
  con.Locate(p_row, p_column);
  con.PrintNumber(count);
  con.SetColor(7);
  con.PrintText(" bacteria.", true);
  con.PrintText("", true);

  con.PrintText("  ");
  AskAndPrint(app, "     Do you need to print README.TXT file   ?(y/n):",
              "type kilavuz.dat>lpt1", 34);
  con.SetColor(7);
  con.PrintText(Blanks(7));
  AskAndPrint(app, "Do you need a list of bacteria present ?(y/n):", "type index>lpt1", 39);

  CheckSortUtility(app);

  con.DiscardKeys();
  con.WaitKey();
  con.SetScreenRows(25);
}

}  // namespace vemko
