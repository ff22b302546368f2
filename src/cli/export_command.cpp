// SPDX-License-Identifier: GPL-3.0-or-later
// vemko export [--data DIR] [--output FILE]
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "database/database.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/subcommands.h"
#include "database/database_files.h"
#include "system/codepage.h"

namespace vemko::cli {
namespace {

// Turns a database into CSV: a header made from the catalogue of tests, then one line per
// bacterium in the order the database holds them. RunExport checks the options first, opens the
// database, writes the lines through one Output and calls Finish, and only then turns to the
// separate codes file. Damaged data does not stop the run: it is told as a warning and remembered
// in a status returned at the end, while a failed write returns at once.
constexpr char kUsageText[] =
    "usage: vemko export [--data DIR] [--output FILE] [--codes CODES.csv]\n"
    "  --data DIR     the database (default: the current directory)\n"
    "  --output FILE  write the CSV to FILE (default: standard output)\n"
    "  --codes CODES.csv  also write the lab's organism codes (\"codes.csv\" of\n"
    "                 DIR) to CODES.csv, for import --codes\n"
    "The database as CSV (UTF-8): record, name, then one column per test of \"ident\"\n"
    "in catalogue order, each cell the percentage of positive strains (0-100), empty\n"
    "where unknown. FILE is never one of the database's own files, and a link to it\n"
    "is followed by the system's rules (in /tmp, only a link of your own).\n";

}  // namespace

int RunExport(int argc, char** argv) {
  Options opt = ParseOptions(argc, argv, {{"--data", "--output", "--codes"}, {}});
  if (!opt.error.empty()) return UsageError("export", opt.error);
  if (opt.Has("--help")) {
    return PrintOut("vemko export", "help", kUsageText);
  }
  if (!opt.arguments.empty()) return UsageError("export", "unexpected argument " + QuotedText(opt.arguments[0]));
  Database db;
  if (int status = OpenDatabase("export", opt.Value("--data", "."), &db); status != kOk) return status;

  int status = kOk;
  // Besides telling the problem, warn lowers the exit status to kRefused, and nothing later sets
  // it back to kOk. The export still runs to its end.
  auto warn = [&](const std::string& text) {
    Message("export", "warning: " + text);
    status = kRefused;
  };
  const int tests = db.test_count();
  Output out(opt.Value("--output"), opt.Value("--data", "."));
  std::vector<std::string> fields = {"record", "name"};
  for (int t = 1; t <= tests; ++t) fields.push_back(Utf8Of(db.TestName(t)));
  out.Write(CsvLine(fields));
  int position = 0;
  for (const Bacterium& b : db.bacteria) {
    ++position;
    const std::string who = "record " + std::to_string(b.record) + " (" + Utf8Of(b.name) + ")";
    // A number that differs from the place is told through Message, not warn, so it leaves the
    // exit status alone: record 7 standing third is written as 7 and the run can still return kOk.
    if (b.record != position)
      Message("export", "warning: " + who + " stands at place " + std::to_string(position) + " of \"index\"; an import numbers it " +
           std::to_string(position));
    fields = {std::to_string(b.record), Utf8Of(b.name)};
    for (int t = 1; t <= tests; ++t) {
      size_t at = TestIndex(t, tests);
      // A profile shorter than the catalogue reads as blank past its end. The cast matters where
      // char is signed: codes from 128 up would be negative and miss the range below.
      unsigned char code = at < b.profile.size() ? static_cast<unsigned char>(b.profile[at]) : ' ';
      // A percentage is stored with 100 added, so code 100 gives 0, 150 gives 50 and 200 gives
      // 100. A blank means unknown and is left empty without a warning.
      if (code >= 100 && code <= 200) {
        fields.push_back(std::to_string(code - 100));
      } else {
        if (code != ' ') warn(who + ", test " + Utf8Of(db.TestName(t)) + ": damaged value (code " +
                              std::to_string(code) + "), written empty");
        fields.push_back("");
      }
    }
    // Values past the last test have no column to go to. The break keeps this to one warning a
    // record, however many there are.
    for (size_t at = static_cast<size_t>(std::max(tests, 0)); at < b.profile.size(); ++at)
      if (b.profile[at] != ' ') {
        warn(who + ": values beyond the " + std::to_string(tests) + " tests of \"ident\" are left out");
        break;
      }
    out.Write(CsvLine(fields));
  }
  if (!out.Finish()) {
    Message("export", "cannot write the CSV: " + out.Error());
    return kUsage;
  }
  // Reached only once the main CSV is finished. A database without codes gives a warning and
  // kRefused, and the file named by the option is not created here.
  if (opt.values.count("--codes")) {
    if (!db.has_codes) {
      warn("the database has no " + std::string(kCodesFile) + "; " + opt.Value("--codes") + " is not written");
    } else {
      Output codes(opt.Value("--codes"));
      codes.Write(db.codes_csv);
      if (!codes.Finish()) {
        Message("export", "cannot write the codes: " + codes.Error());
        return kUsage;
      }
    }
  }
  return status;
}

}  // namespace vemko::cli
