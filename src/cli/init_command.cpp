// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/init_command.h"


#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/commands.h"
#include "cli/output.h"
#include "database/database.h"
#include "system/codepage.h"
#include "system/display_width.h"
#include "system/files.h"
#include "system/program_path.h"

#ifndef VEMKO_SAMPLE_FROM_BIN
// Makes a new database folder as a copy of the sample database. RunInit reads the command line,
// FindSampleDatabase finds the sample from the program's own place, and CopySampleDatabase checks
// the target, stages the copy beside it and puts it in place. The helpers pass a failure back as a
// message and success as an empty string; RunInit prints it and picks the exit code. At the end
// InitDoneMessage gives a command that starts the program on the new folder. The path below is
// relative to the program's folder, and a build may define another.
#define VEMKO_SAMPLE_FROM_BIN "../share/vemko/sample"
#endif

namespace vemko {
namespace fs = std::filesystem;
namespace {

constexpr char kInitHelp[] =
    "usage: vemko init DIR\n"
    "Makes DIR a new database directory with a copy of the sample database that\n"
    "comes with Vemko (its bacteria, tests, encyclopedia texts and manual).\n"
    "DIR must not exist yet, or be empty. Then start Vemko on it with\n"
    "  vemko --data DIR\n"
    "The sample is for trying Vemko out; it is not a clinical reference.\n";


// Letter case does not matter: "README.md" and "Readme.MD" both match, "readme.txt" does not and
// is copied.
bool IsReadme(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "readme.md";
}

// Each file of the sample but its README, as a new file of the folder
// (mode 0666 less the umask).
std::string CopyInto(const fs::path& sample, StagedFolder& folder) {
  std::error_code ec;
  std::vector<fs::path> files;
  // The error_code forms do not throw. A failure while stepping ends the loop and is reported
  // after it, so a partly read folder is not taken for the whole sample.
  for (fs::directory_iterator it(sample, ec), end; !ec && it != end; it.increment(ec))
    if (!IsReadme(it->path().filename().string())) files.push_back(it->path());
  if (ec) return "cannot read the sample database " + sample.string() + ": " + ec.message();
  // A folder lists its entries in no fixed order; sorting makes the order of copying, and so the
  // first failure reported, the same each time.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // A subfolder in the sample stops the copy instead of being skipped. A link to a regular file
    // passes, since is_regular_file follows links.
    if (!fs::is_regular_file(file, ec)) return "the sample database holds " + file.string() + ", which is no file";
    std::string bytes;
    if (int err = ReadWholeFile(file.string(), &bytes); err != 0)
      return "cannot read " + file.string() + ": " + DosErrorText(err);
    const std::string name = file.filename().string();
    if (int err = folder.Add(name, bytes, 0666); err != 0)
      return "cannot write " + folder.path() + "/" + name + ": " + DosErrorText(err);
  }
  return {};
}

// A path as one word of a shell command line.
std::string ShellWord(const std::string& path) {
  // Bytes from 0x80 up count as plain, so a UTF-8 path such as "/veri/örnek" stays readable. An
  // empty path is not plain and becomes '' so that it remains a word.
  bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c >= 0x80;
  });
  if (plain) return path;
  const bool controls = std::any_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  if (!controls) {
    std::string word = "'";
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word opened again: it's becomes 'it'\''s'.
    for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
  }
  // Control characters as escapes, so that none of them acts on the terminal.
  std::string word = "$'";
  for (unsigned char c : path) {
    // A line feed becomes \x0a. This $'...' form is known to bash and similar shells, not to every
    // shell, so it is used only for paths with control characters.
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      word += hex;
    } else {
      // Within $'...' the backslash is special as well as the quote, so both get one before them.
      if (c == '\'' || c == '\\') word += '\\';
      word += static_cast<char>(c);
    }
  }
  return word + "'";
}

// "vemko" where that name runs this program; else its path (a build tree is
// not on PATH).
std::string StartCommand() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "vemko";
  std::string on_path = FindProgram("vemko");
  // equivalent compares the files themselves, not their paths, so a link on PATH to this program
  // counts as the same. If the comparison fails, the full path is given.
  if (!on_path.empty() && fs::equivalent(on_path, self, ec)) return "vemko";
  return ShellWord(self.string());
}

}  // namespace

// Returns the first folder that holds a regular file "index", or an empty string. Each folder
// tried is added to looked, which must not be null, so that the caller can list them.
std::string FindSampleDatabase(std::vector<std::string>* looked) {
  std::error_code ec;
  std::string dir = ProgramDirectory();
  auto holds_sample = [&](const fs::path& p) {
    looked->push_back(p.string());
    return fs::is_regular_file(p / "index", ec);
  };
#if defined(VEMKO_BUILD_DIR) && defined(VEMKO_SOURCE_SAMPLE)
  // Only a program that runs from its build folder uses the sample of the source tree; an
  // installed one goes on to the next place.
  if (!dir.empty() && fs::equivalent(dir, VEMKO_BUILD_DIR, ec) && holds_sample(VEMKO_SOURCE_SAMPLE))
    return VEMKO_SOURCE_SAMPLE;
#endif
  if (!dir.empty()) {
    // With the default path a program in /usr/bin looks in /usr/share/vemko/sample; the ".." is
    // resolved in the text of the path alone.
    fs::path installed = (fs::path(dir) / VEMKO_SAMPLE_FROM_BIN).lexically_normal();
    if (holds_sample(installed)) return installed.string();
  }
  return {};
}

std::string CopySampleDatabase(const std::string& sample, const std::string& target) {
  std::error_code ec;
  fs::path to = fs::absolute(target, ec).lexically_normal();
  if (ec) return "cannot use " + target + ": " + ec.message();
  // "lab/" has an empty last part, so the slash is dropped; otherwise parent_path below would give
  // the folder itself, not the one that holds it.
  if (!to.has_filename()) to = to.parent_path();
  // What killed imports and inits left for this folder goes first.
  RemoveStagedLeftovers(to.string());
  // symlink_status sees the link itself, so a link that leads nowhere counts as existing and is
  // then refused as no directory.
  if (fs::exists(fs::symlink_status(to, ec))) {
    if (!fs::is_directory(to, ec)) return target + " exists and is not a directory";
    if (!fs::is_empty(to, ec)) return target + " is not empty; give a new directory";
  }
  fs::path parent = to.parent_path();
  // Only the last folder of the path is made: for "a/b", "a" must be there already.
  if (!fs::is_directory(parent, ec)) return "there is no directory " + parent.string() + " to make " + target + " in";

  StagedFolder folder;
  if (int err = folder.Begin(to.string()); err != 0)
    return "cannot make a directory in " + parent.string() + ": " + DosErrorText(err);
  // A failed copy skips Place, so a partial copy does not get the target's name.
  std::string failure = CopyInto(sample, folder);
  // Over an empty directory, or where there is none.
  if (failure.empty())
    if (int err = folder.Place(); err != 0) failure = "cannot make " + target + ": " + DosErrorText(err);
  return failure;
}

int RunInit(int argc, char** argv) {
  const char* target = nullptr;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options && (arg == "--help" || arg == "-h")) {
      return cli::PrintOut("vemko init", "help", kInitHelp);
    } else if (options && arg == "--") {
      // After "--" a name may begin with a dash, as in "vemko init -- -lab". A lone "-" is taken
      // as a directory name even without it.
      options = false;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vemko init: unknown option %s\nTry 'vemko init --help'.\n", QuotedText(argv[i]).c_str());
      return kExitUsage;
    } else if (target) {
      std::fprintf(stderr, "vemko init: one directory only\nTry 'vemko init --help'.\n");
      return kExitUsage;
    } else {
      target = argv[i];
    }
  }
  // An empty argument, as from an unset shell variable in quotes, is refused like a missing one.
  if (!target || !*target) {
    std::fprintf(stderr, "vemko init: which directory?\nTry 'vemko init --help'.\n");
    return kExitUsage;
  }
  std::vector<std::string> looked;
  std::string sample = FindSampleDatabase(&looked);
  if (sample.empty()) {
    std::fputs("vemko init: the sample database that comes with Vemko is not there; looked in:\n", stderr);
    for (const auto& place : looked) std::fprintf(stderr, "  %s\n", ControlsAsGlyphs(place).c_str());
    return kExitUsage;
  }
  if (std::string failure = CopySampleDatabase(sample, target); !failure.empty()) {
    std::fprintf(stderr, "vemko init: %s\n", ControlsAsGlyphs(failure).c_str());
    return kExitRefused;
  }
  std::error_code ec;
  std::string where = fs::absolute(target, ec).lexically_normal().string();
  if (where.size() > 1 && where.back() == '/') where.pop_back();
  // The sentence shows control characters as glyphs, but the command quotes the real path, so that
  // it still names the folder when pasted into a shell.
  std::fputs(InitDoneMessage(ControlsAsGlyphs(where), StartCommand() + " --data " + ShellWord(where)).c_str(), stderr);
  return kExitOk;
}

// Only the sentence is wrapped at 80 columns; a long command runs past them, since a break inside
// it would spoil the copy.
std::string InitDoneMessage(const std::string& where, const std::string& start) {
  constexpr size_t kTerminalColumns = 80;
  std::string text;
  for (const std::string& line :
       WrapAtBlanks("vemko: a new database is in " + where +
                        ", a copy of the sample database (for trying Vemko out; not a clinical reference)."
                        " Start Vemko on it with:",
                    kTerminalColumns))
    text += line + "\n";
  // The command stays on a line of its own, to be copied whole.
  return text + "  " + start + "\n";
}

}  // namespace vemko
