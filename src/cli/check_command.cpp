// SPDX-License-Identifier: GPL-3.0-or-later
// vemko check [--data DIR] [--format text|json] [--strict] [--jobs N]
#include <climits>
#include <cstdio>
#include <string>

#include "cli/check_findings.h"
#include "database/database.h"
#include "cli/identify_batch.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/organism_codes.h"
#include "cli/output.h"
#include "cli/subcommands.h"
#include "system/codepage.h"

namespace vemko::cli {
namespace {

// Runs the self-check of a database from the command line and prints the findings as text or JSON.
// RunCheck settles the options, opens the database, has CheckDatabase gather the findings, adds
// the problems of codes.csv when there is one, and has Text or Json build the whole output as one
// string. Both work from the same CheckFindings and CodesCheck, where a bacterium is an index into
// db.bacteria and not a record number. The exit status is settled last, once the output is
// written.
constexpr char kUsageText[] =
    "usage: vemko check [--data DIR] [--format text|json] [--strict] [--jobs N]\n"
    "  --data DIR   the database (default: the current directory)\n"
    "  --format F   text (default) or json (one object)\n"
    "  --strict     exit with status 1 when there is any finding\n"
    "  --jobs N     threads (default: the number of processors)\n"
    "The matrix's self-check: each bacterium's median strain (+ at 50% or more, -\n"
    "below, not done where unknown) identified against all, with its rank, Willcox\n"
    "score W and Wb (W with an average bacterium of the database beside the\n"
    "bacteria) and whether it identifies as itself: its answer is that species at\n"
    "Excellent (a score of 0.999 or more); bacteria with identical profiles; pairs\n"
    "that no test known for both separates by 50 points; pairs that share fewer\n"
    "than 5 known tests; tests that no bacterium knows, and tests known for only\n"
    "one; and the rows of \"codes.csv\", when there is one, that code a record the\n"
    "database does not hold, a name that is no genus or species of it, or a code\n"
    "given twice.\n";

// Only 1 takes the singular: 0 gives "0 pairs", 1 gives "1 pair".
std::string Plural(size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// i is a place in db.bacteria, counted from 0; the record number shown is looked up there and may
// differ from it.
std::string Who(const Database& db, size_t i) {
  return std::to_string(db.bacteria[i].record) + " " + Utf8Of(db.bacteria[i].name);
}

// The pair figures come from the _count fields, not from the lists, which may hold fewer. The two
// bak.bak parts appear only when there is something to tell; the other counts are printed even at
// 0.
std::string Summary(const Database& db, const CheckFindings& f) {
  return Plural(db.bacteria.size(), "bacterium", "bacteria") + ", " + Plural(db.test_count(), "test", "tests") +
         "; " + std::to_string(f.NotIdentifying()) + " not identifying as themselves at 0.999, " +
         Plural(f.identical.size(), "group", "groups") + " of identical profiles, " +
         Plural(f.not_separated_count, "pair", "pairs") + " not separated by 50 points, " +
         Plural(f.few_shared_count, "pair", "pairs") + " sharing fewer than 5 known tests, " +
         Plural(f.unknown_tests.size(), "test", "tests") + " that no bacterium knows, " +
         Plural(f.single_tests.size(), "test", "tests") + " known for only one" +
         (f.without_profile.empty() ? std::string()
                                    : ", " + Plural(f.without_profile.size(), "bacterium", "bacteria") +
                                          " without a profile in bak.bak") +
         (f.repeated_profiles.empty() ? std::string() : ", " + RepeatedText(f.repeated_profiles.size()) + " in bak.bak");
}

// "lines 13 and 131", "lines 13, 27 and 131".
std::string LinesText(const std::vector<int>& lines) {
  std::string out = "lines ";
  for (size_t i = 0; i < lines.size(); ++i)
    out += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
  return out;
}

// The problems of codes.csv, one a line; empty without the file.
struct CodesCheck {
  // Kept apart from the list, so that a codes.csv in order is told as "0 problems" and a missing
  // one not at all.
  bool present = false;
  std::vector<std::string> problems;
};

// Starts with a comma because it is joined to the end of Summary's text.
std::string CodesSummary(const CodesCheck& c) {
  return c.present ? ", " + Plural(c.problems.size(), "problem", "problems") + " in codes.csv" : std::string();
}

std::string Text(const Database& db, const std::string& dir, const CheckFindings& f, const CodesCheck& codes) {
  std::string out = "Database " + ControlsAsGlyphs(dir) + " (" + db.hash + ")\n\nMedian strains, identified against all bacteria:\n";
  out += "  record  known  rank  W                        Wb                       name\n";
  for (const SelfCheck& s : f.self) {
    // The format takes 2+6+2+5+2+4+2 = 23 characters at its set widths; 40 leaves room for wider
    // numbers, and snprintf cuts what goes beyond.
    char head[40];
    std::snprintf(head, sizeof head, "  %6d  %5d  %4d  ", db.bacteria[s.bacterium].record, s.known, s.rank);
    // Rank 0 marks a strain with no known test, which has no score to show.
    std::string w = s.rank ? ShortestNumber(s.W) : "-";
    // Pads to 23 but never cuts: the max keeps a longer number whole, and the rest of that row
    // moves right.
    w.resize(std::max<size_t>(w.size(), 23), ' ');
    std::string wb = s.rank ? ShortestNumber(s.Wb) : "-";
    wb.resize(std::max<size_t>(wb.size(), 23), ' ');
    out += head + w + "  " + wb + "  " + Utf8Of(db.bacteria[s.bacterium].name);
    // Tested before identifies, so a strain with nothing known gets this reason alone and not the
    // 0.999 note.
    if (s.rank == 0) {
      out += "  (no known test)";
    } else if (!s.identifies) {
      out += "  (not itself at 0.999)";
    }
    out += "\n";
  }
  // count is the full number of pairs found, while list holds those to print. A pair with no
  // shared test has no difference to give, so that part of its line is left out.
  auto pairs = [&](const char* title, const std::vector<PairFinding>& list, size_t count) {
    out += std::string("\n") + title + ": " + std::to_string(count) + "\n";
    for (const PairFinding& p : list)
      out += "  " + Who(db, p.a) + " / " + Who(db, p.b) + ": " + Plural(static_cast<size_t>(p.shared), "shared test", "shared tests") +
             (p.shared ? ", widest difference " + std::to_string(p.widest) + " points" : std::string()) + "\n";
    // With a count of 120 and 100 pairs listed, this tells of 20 more.
    if (count > list.size()) out += "  ... and " + std::to_string(count - list.size()) + " more\n";
  };
  out += "\nIdentical profiles: " + std::to_string(f.identical.size()) + "\n";
  for (const auto& group : f.identical) {
    out += " ";
    // The blank added above and the one before the first member make the two-blank indent; " = "
    // joins the others.
    for (size_t i = 0; i < group.size(); ++i) out += (i ? " = " : " ") + Who(db, group[i]);
    out += "\n";
  }
  pairs("Pairs that no test separates by 50 points", f.not_separated, f.not_separated_count);
  pairs("Pairs sharing fewer than 5 known tests", f.few_shared, f.few_shared_count);
  out += "\nTests that no bacterium knows: " + std::to_string(f.unknown_tests.size()) + "\n";
  for (int t : f.unknown_tests) out += "  " + std::to_string(t) + " " + Utf8Of(db.TestName(t)) + "\n";
  out += "\nTests known for only one bacterium: " + std::to_string(f.single_tests.size()) + "\n";
  for (const auto& [t, b] : f.single_tests)
    out += "  " + std::to_string(t) + " " + Utf8Of(db.TestName(t)) + ": " + Who(db, b) + "\n";
  // Told only where there are any: a "bak.bak" cut short.
  if (!f.without_profile.empty()) {
    out += "\nBacteria without a profile in bak.bak: " + std::to_string(f.without_profile.size()) + "\n";
    for (size_t i : f.without_profile) out += "  " + Who(db, i) + "\n";
  }
  // Told only where there are any: the last record of each number is used.
  if (!f.repeated_profiles.empty()) {
    out += "\nRecord numbers repeated in bak.bak (the last is used): " +
           std::to_string(f.repeated_profiles.size()) + "\n";
    for (const RepeatedRecord& r : f.repeated_profiles)
      out += "  " + std::to_string(r.record) + ": " + LinesText(r.lines) + "\n";
  }
  if (codes.present) {
    out += "\nOrganism codes (codes.csv): " + Plural(codes.problems.size(), "problem", "problems") + "\n";
    for (const std::string& p : codes.problems) out += "  " + ControlsAsGlyphs(p) + "\n";
  }
  return out + "\nSummary: " + Summary(db, f) + CodesSummary(codes) + "\n";
}

std::string BacteriumJson(const Database& db, size_t i) {
  return "{\"record\":" + std::to_string(db.bacteria[i].record) + ",\"name\":" + JsonString(Utf8Of(db.bacteria[i].name)) + "}";
}

// Builds the object by hand: each section closes the array before it and opens its own, so the
// pieces fit only in this order. Unlike Text, it writes every section even when empty, so the keys
// stay the same whatever was found.
std::string Json(const Database& db, const std::string& dir, const CheckFindings& f, const CodesCheck& codes) {
  std::string out = "{\"database\":{\"dir\":" + JsonString(dir) + ",\"hash\":" + JsonString(db.hash) + "},\"bacteria\":[";
  for (size_t i = 0; i < f.self.size(); ++i) {
    const SelfCheck& s = f.self[i];
    // A comma goes before each object but the first, so none trails and an empty list stays valid.
    if (i) out += ',';
    // At rank 0 the rank, W and Wb all become null, so that 0 is not taken for a place or a score.
    out += "{\"record\":" + std::to_string(db.bacteria[s.bacterium].record) + ",\"name\":" +
           JsonString(Utf8Of(db.bacteria[s.bacterium].name)) + ",\"known\":" + std::to_string(s.known) +
           ",\"rank\":" + (s.rank ? std::to_string(s.rank) : "null") + ",\"W\":" + (s.rank ? JsonNumber(s.W) : "null") +
           ",\"Wb\":" + (s.rank ? JsonNumber(s.Wb) : "null") +
           ",\"identifies\":" + (s.identifies ? "true" : "false") + "}";
  }
  out += "],\"identical\":[";
  for (size_t g = 0; g < f.identical.size(); ++g) {
    // Each group is an array inside the array: two groups give [[...],[...]].
    out += g ? ",[" : "[";
    for (size_t i = 0; i < f.identical[g].size(); ++i) out += (i ? "," : "") + BacteriumJson(db, f.identical[g][i]);
    out += "]";
  }
  // The leading "]" ends the section before, and this array is left open for the next one to
  // close. The _count key gives the full number, so a reader can tell from it that the array was
  // cut short.
  auto pairs = [&](const char* key, const std::vector<PairFinding>& list, size_t count) {
    out += std::string("],\"") + key + "_count\":" + std::to_string(count) + ",\"" + key + "\":[";
    // A pair with no shared test gets null as its widest difference; 0 would read as tests that
    // agree.
    for (size_t i = 0; i < list.size(); ++i)
      out += (i ? ",{\"a\":" : "{\"a\":") + BacteriumJson(db, list[i].a) + ",\"b\":" + BacteriumJson(db, list[i].b) +
             ",\"shared\":" + std::to_string(list[i].shared) + ",\"widest\":" +
             (list[i].shared ? std::to_string(list[i].widest) : "null") + "}";
  };
  pairs("not_separated", f.not_separated, f.not_separated_count);
  pairs("few_shared", f.few_shared, f.few_shared_count);
  out += "],\"unknown_tests\":[";
  for (size_t i = 0; i < f.unknown_tests.size(); ++i)
    out += (i ? "," : "") + JsonString(Utf8Of(db.TestName(f.unknown_tests[i])));
  out += "],\"single_tests\":[";
  // In each entry, first is the test's number and second the index of the one bacterium that knows
  // it.
  for (size_t i = 0; i < f.single_tests.size(); ++i)
    out += (i ? ",{\"test\":" : "{\"test\":") + JsonString(Utf8Of(db.TestName(f.single_tests[i].first))) +
           ",\"bacterium\":" + BacteriumJson(db, f.single_tests[i].second) + "}";
  out += "],\"without_profile\":[";
  for (size_t i = 0; i < f.without_profile.size(); ++i) out += (i ? "," : "") + BacteriumJson(db, f.without_profile[i]);
  out += "],\"repeated_profiles\":[";
  for (size_t i = 0; i < f.repeated_profiles.size(); ++i) {
    const RepeatedRecord& r = f.repeated_profiles[i];
    out += (i ? ",{\"record\":" : "{\"record\":") + std::to_string(r.record) + ",\"lines\":[";
    for (size_t k = 0; k < r.lines.size(); ++k) out += (k ? "," : "") + std::to_string(r.lines[k]);
    out += "]}";
  }
  out += "],\"codes\":{\"present\":" + std::string(codes.present ? "true" : "false") + ",\"problems\":[";
  for (size_t i = 0; i < codes.problems.size(); ++i) out += (i ? "," : "") + JsonString(codes.problems[i]);
  out += "]";
  // The first brace closes "codes"; the two at the end close the summary and the whole object.
  // "findings" is the same sum that --strict tests in RunCheck.
  out += "},\"summary\":{\"bacteria\":" + std::to_string(db.bacteria.size()) + ",\"tests\":" +
         std::to_string(db.test_count()) + ",\"not_identifying\":" + std::to_string(f.NotIdentifying()) +
         ",\"identical_groups\":" + std::to_string(f.identical.size()) + ",\"not_separated\":" +
         std::to_string(f.not_separated_count) + ",\"few_shared\":" + std::to_string(f.few_shared_count) +
         ",\"unknown_tests\":" + std::to_string(f.unknown_tests.size()) + ",\"single_tests\":" +
         std::to_string(f.single_tests.size()) + ",\"without_profile\":" + std::to_string(f.without_profile.size()) +
         ",\"repeated_profiles\":" + std::to_string(f.repeated_profiles.size()) +
         ",\"code_problems\":" + std::to_string(codes.problems.size()) +
         ",\"findings\":" + std::to_string(f.Count() + codes.problems.size()) + "}}\n";
  return out;
}

}  // namespace

// Checks the options before opening the database, so a wrong call costs no reading. A status other
// than kOk from OpenDatabase is passed on as it is.
int RunCheck(int argc, char** argv) {
  Options opt = ParseOptions(argc, argv, {{"--data", "--format", "--jobs"}, {"--strict"}});
  if (!opt.error.empty()) return UsageError("check", opt.error);
  // An option error goes before --help, and --help before a stray argument or a bad value.
  if (opt.Has("--help")) {
    return PrintOut("vemko check", "help", kUsageText);
  }
  if (!opt.arguments.empty()) return UsageError("check", "unexpected argument " + QuotedText(opt.arguments[0]));
  std::string format = opt.Value("--format", "text");
  if (format != "text" && format != "json")
    return UsageError("check", "unknown format " + QuotedText(format) + " (text or json)");
  // Stands unless --jobs is given; ParseCount then puts its value, from 1 to 1024, in its place.
  long jobs = ProcessorCount();
  if (opt.values.count("--jobs") && !ParseCount(opt.Value("--jobs"), 1, 1024, &jobs))
    return UsageError("check", "--jobs needs a whole number from 1 to 1024");
  Database db;
  const std::string dir = opt.Value("--data", ".");
  if (int status = OpenDatabase("check", dir, &db); status != kOk) return status;

  CheckFindings findings = CheckDatabase(db, static_cast<int>(jobs));
  CodesCheck codes;
  // Without the file, codes keeps its defaults: no problems to count, and "present" false in the
  // JSON.
  if (db.has_codes) {
    codes.present = true;
    codes.problems = ReadOrganismCodes(db.codes_csv, db).problems;
  }
  // For show only; the database was opened by dir as given.
  const std::string label = DirectoryLabel(dir);
  Output out;
  out.Write(format == "json" ? Json(db, label, findings, codes) : Text(db, label, findings, codes));
  // Comes before the --strict test, so results that could not be written end in kUsage whatever
  // was found.
  if (!out.Finish()) {
    Message("check", "cannot write the results: " + out.Error());
    return kUsage;
  }
  // Reads as (strict and sum > 0) ? kRefused : kOk. With --strict, no findings and one problem in
  // codes.csv give kRefused; without it, findings leave the status at kOk.
  return opt.Has("--strict") && findings.Count() + codes.problems.size() > 0 ? kRefused : kOk;
}

}  // namespace vemko::cli
