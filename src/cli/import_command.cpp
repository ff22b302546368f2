// SPDX-License-Identifier: GPL-3.0-or-later
// vemko import --data NEWDIR FILE.csv
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/data_directory.h"
#include "database/database.h"
#include "cli/import_csv.h"
#include "cli/options.h"
#include "cli/organism_codes.h"
#include "cli/output.h"
#include "cli/subcommands.h"
#include "database/journal.h"
#include "system/files.h"

namespace vemko::cli {
namespace {

// Makes a new database folder from a CSV file, whole or not at all. RunImport checks the arguments
// and the target folder, reads the CSV and the optional codes, and has ReadImportCsv build the
// database files in memory. A StagedFolder then collects them beside the target, together with the
// codes and a journal entry, and Place gives the folder its final name as the last step. While
// staging, err carries the first failure: later steps run only while it is 0, and failed names
// what the closing message blames.
constexpr char kUsageText[] =
    "usage: vemko import --data NEWDIR [--codes CODES.csv] FILE.csv\n"
    "  --data NEWDIR  the new database's folder: one that does not exist yet, or an\n"
    "                 empty one\n"
    "  FILE.csv       CSV (UTF-8) as export writes it: record (optional), name, then\n"
    "                 one column per test in catalogue order, each cell a whole\n"
    "                 percentage 0-100 or empty\n"
    "  --codes CODES.csv  the lab's organism codes (as export --codes writes them),\n"
    "                 checked against the new database and kept as its \"codes.csv\"\n"
    "Writes \"index\", \"bak.bak\", \"ident\", \"sinir\" (80) and an encyclopedia file per\n"
    "bacterium, in code page 857 with CR LF, as the screens write them. Nothing is\n"
    "written unless all is.\n";

// At most this many refusals are listed.
constexpr size_t kShownErrors = 50;
// The largest CSV an import takes, from a file or standard input alike.
constexpr size_t kMaxImportBytes = 64 << 20;

// On false, *error holds the whole message for the user, and the caller only prints it. The same
// function reads the CSV and the codes file.
bool ReadInput(const std::string& file, std::string* data, std::string* error) {
  // Standard input under the same size rule as a file, with the same answer.
  if (file == "-") {
    if (int err = ReadWholeStream(0, data, kMaxImportBytes); err != 0) {
      *error = "cannot read standard input: " + DosErrorText(err);
      return false;
    }
    return true;
  }
  // A bare name is opened in the current folder: "lab.csv" becomes "./lab.csv", while a name with
  // a slash goes unchanged. The message below shows the name as it was typed.
  std::string path = file.find('/') == std::string::npos ? "./" + file : file;
  if (int err = ReadWholeFile({}, path, data, kMaxImportBytes); err != 0) {
    *error = "cannot read " + file + ": " + DosErrorText(err);
    return false;
  }
  return true;
}

// Why the folder cannot take the new database; empty when it can (it does
// not exist, or it is an empty folder).
std::string TargetProblem(const std::string& dir) {
  struct stat st;
  // lstat does not follow a link, so a symbolic link is refused as no folder even when it leads to
  // an empty one. Only ENOENT means that the name is free; other errors, such as a parent that may
  // not be searched, are reported.
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return dir + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return dir + " exists and is not a folder";
  std::string error;
  if (HoldsDatabase(dir, &error)) return dir + " already holds a database";
  // A false answer with an error text means that the folder could not be judged, so it is refused
  // too.
  if (!error.empty()) return error;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return dir + ": " + std::strerror(errno);
  // The entries "." and ".." are in an empty folder as well and do not count; a hidden file does.
  bool empty = true;
  while (dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
  ::closedir(d);
  if (!empty) return dir + " is not empty; give a new folder";
  return {};
}

// 1 gives "1 bacterium"; 0 and 2 take the plural, "0 bacteria" and "2 bacteria".
std::string Counted(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

int RunImport(int argc, char** argv) {
  Options opt = ParseOptions(argc, argv, {{"--data", "--codes"}, {}});
  if (!opt.error.empty()) return UsageError("import", opt.error);
  if (opt.Has("--help")) {
    return PrintOut("vemko import", "help", kUsageText);
  }
  if (!opt.values.count("--data") || opt.Value("--data").empty())
    return UsageError("import", "give the new database's folder with --data NEWDIR");
  if (opt.arguments.size() != 1) return UsageError("import", "give one CSV file");
  // Trailing slashes are cut, so "new//" becomes "new" but "/" stays. With a slash left on, lstat
  // would follow a link and TargetProblem would judge the folder behind it.
  std::string dir = opt.Value("--data");
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string& file = opt.arguments[0];

  // What killed imports and inits left for this folder goes first.
  RemoveStagedLeftovers(dir);
  // Checked before any input is read, so that an unusable folder is reported without waiting for
  // standard input.
  if (std::string problem = TargetProblem(dir); !problem.empty()) {
    Message("import", problem);
    return kRefused;
  }
  std::string data, error;
  if (!ReadInput(file, &data, &error)) {
    Message("import", error);
    return kRefused;
  }
  std::string codes;
  const std::string codes_file = opt.Value("--codes");
  if (opt.values.count("--codes") && !ReadInput(codes_file, &codes, &error)) {
    Message("import", error);
    return kRefused;
  }
  ImportedDatabase db = ReadImportCsv(data, file == "-" ? "standard input" : file);
  if (!db.errors.empty()) {
    // With 53 refusals the first 50 are listed, then "... and 3 more".
    for (size_t i = 0; i < db.errors.size() && i < kShownErrors; ++i) Message("import", db.errors[i]);
    if (db.errors.size() > kShownErrors)
      Message("import", "... and " + std::to_string(db.errors.size() - kShownErrors) + " more");
    Message("import", "nothing was written");
    return kRefused;
  }

  // Built beside the new folder and renamed into place when whole.
  StagedFolder staged;
  if (int err = staged.Begin(dir); err != 0) {
    Message("import", "cannot make a folder beside " + dir + ": " + DosErrorText(err));
    return kRefused;
  }
  int err = 0;
  std::string failed;
  for (const auto& [name, bytes] : db.files) {
    err = staged.Add(name, bytes);
    if (err != 0) {
      failed = name;
      break;
    }
  }
  if (err == 0 && !codes_file.empty()) {
    // The codes are checked against the database as it was written.
    Database written;
    std::string load_error;
    std::vector<std::string> warnings;
    if (LoadDatabase(staged.path(), &written, &load_error, &warnings)) {
      const OrganismCodes read = ReadOrganismCodes(codes, written);
      if (!read.problems.empty()) {
        for (size_t i = 0; i < read.problems.size() && i < kShownErrors; ++i)
          Message("import", codes_file + ": " + read.problems[i]);
        Message("import", "nothing was written");
        return kRefused;
      }
    }
    // The codes are kept as the bytes that were read, not written anew from the parsed form.
    err = staged.Add(kCodesFile, codes);
    if (err != 0) failed = kCodesFile;
  }
  if (err == 0) {
    // The entry goes into the staged folder before Place, so the database appears under its name
    // with its journal already in it.
    JournalEntry entry{"import", 0, file, {Counted(db.bacteria, "bacterium", "bacteria"), Counted(db.tests, "test", "tests")}};
    err = AppendJournal(entry, staged.path());
    if (err != 0) failed = std::string(kJournalFile);
  }
  if (err == 0) {
    // Only here does the target name come to hold the database. The folder was checked much
    // earlier and may have changed since, so a failure is still possible and is reported under the
    // folder's name.
    err = staged.Place();
    if (err != 0) failed = dir;
  }
  if (err != 0) {
    staged.Abandon();
    Message("import", "cannot write " + failed + ": " + DosErrorText(err) + "; nothing was written");
    return kRefused;
  }
  Message("import", dir + ": " + Counted(db.bacteria, "bacterium", "bacteria") + ", " + Counted(db.tests, "test", "tests"));
  return kOk;
}

}  // namespace vemko::cli
