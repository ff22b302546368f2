// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer and the editor: real programs on the terminal.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/command_parts.h"
#include "app/screen_journal.h"
#include "app/unheld_characters.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/program_path.h"

namespace vemko {
namespace {

// A command from the environment, split into words the way a shell would
// split it, and no further: blanks separate words, '...' and "..." keep
// blanks, a backslash keeps the next character. Nothing is expanded or run.
std::vector<std::string> SplitCommand(const char* text) {
  std::vector<std::string> words;
  if (!text) return words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else if (c == '\\' && quote == '"' && (p[1] == '"' || p[1] == '\\')) {
        word += *++p;
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      in_word = true;
      if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '\\' && p[1]) {
        word += *++p;
      } else {
        word += c;
      }
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// A file name as one argument that no program takes for an option.
std::string FileArgument(std::string path) {
  if (!path.empty() && path[0] == '-') path.insert(0, "./");
  return path;
}

// Where an installed okuma lies, seen from the directory of vemko.
#ifndef VEMKO_OKUMA_FROM_BIN
#define VEMKO_OKUMA_FROM_BIN "../libexec/vemko/okuma"
#endif

// A private folder for the copies handed to outside programs, removed
// with everything in it when it goes.
class WorkFolder {
 public:
  WorkFolder() {
    if (folder_.BeginTemporary("vemko-copy") != 0) error_ = errno;
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  bool ok() const { return !folder_.path().empty(); }
  // Leaves the folder and what is in it when the object goes.
  void Keep() { folder_.Keep(); }
  std::string error() const { return std::strerror(error_); }
  // A path in the folder with the file name of `file`, so that the
  // program shows the name the user knows.
  std::string PathFor(const std::string& file) const { return folder_.path() + "/" + BaseName(file); }
  // The copy of `file`: false (errno set) when it could not be written.
  bool Write(const std::string& file, const std::string& bytes) {
    return folder_.Add(BaseName(file), bytes, 0666) == 0;
  }

 private:
  static std::string BaseName(const std::string& file) {
    std::string base = std::filesystem::path(file).filename().string();
    return base.empty() || base == "." || base == ".." ? std::string("file") : base;
  }

  StagedFolder folder_;
  int error_ = 0;
};

bool ReadPath(const std::string& path, std::string* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

std::vector<std::string> ViewerCommand() {
  auto words = SplitCommand(std::getenv("VEMKO_VIEWER"));
  if (!words.empty()) return words;
  // Built beside vemko, or installed in libexec.
  std::string dir = ProgramDirectory();
  if (!dir.empty()) {
    for (const char* relative : {"okuma", VEMKO_OKUMA_FROM_BIN}) {
      std::string candidate = (std::filesystem::path(dir) / relative).lexically_normal().string();
      if (ProgramExists(candidate)) return {candidate};
    }
  }
  return {"okuma"};
}

static bool ReadsCodePage857(const std::vector<std::string>& viewer) {
  return !viewer.empty() && std::filesystem::path(viewer[0]).filename() == "okuma";
}

std::vector<std::string> EditorCommand() {
  // The first one set is the user's choice; a missing program is reported
  // when it is run, not replaced by another editor.
  for (const char* name : {"VEMKO_EDITOR", "VISUAL", "EDITOR"}) {
    auto words = SplitCommand(std::getenv(name));
    if (!words.empty()) return words;
  }
  if (ProgramExists("editor")) return {"editor"};
  return {"vi"};
}

void RunViewer(App& app, const std::string& file) {
  auto argv = ViewerCommand();
  std::string path = DataPath(file);
  std::string bytes;
  // okuma reads the file itself; another viewer gets a UTF-8 copy. A file
  // that cannot be read is given as it is, for the viewer to say why; a
  // link that the rule for links refuses is never given.
  const int read = ReadsCodePage857(argv) ? 0 : ReadWholeFile(file, &bytes);
  if (read == kLinkNotFollowed) {
    app.errors.Handle(read);
    return;
  }
  if (ReadsCodePage857(argv) || read != 0) {
    argv.push_back(FileArgument(path));
    RunOutsideProgram(app, argv);
    return;
  }
  WorkFolder folder;
  std::string copy = folder.ok() ? folder.PathFor(path) : std::string();
  if (!folder.ok() || !folder.Write(path, TextForReading(bytes))) {
    ShowCommandMessage(app, "viewer: cannot make a readable copy: " +
                                (folder.ok() ? std::string(std::strerror(errno)) : folder.error()));
    return;
  }
  argv.push_back(copy);
  RunOutsideProgram(app, argv);
}

// Database texts have CR LF line ends, whatever the editor saved.
static std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// The journal line of a text written back: a bacterium's by its number.
static void JournalEditedText(App& app, const std::string& file) {
  int record = 0;
  size_t digits = file.find_first_not_of("0123456789");
  if (digits > 0 && digits != std::string::npos && digits < 8 && file.size() == digits + 4) {
    std::string tail = file.substr(digits);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (tail == ".bak") record = std::stoi(file.substr(0, digits));
  }
  Journal(app, {"text", record, record ? JournalNameOf(record) : JournalText(file), {}});
}

void RunEditor(App& app, const std::string& file) {
  // The editor works on a UTF-8 copy under the same name in a private
  // folder; the code page 857 file is written back only if the copy changed.
  std::string original;
  int read_code = ReadWholeFile(file, &original);
  if (read_code != 0 && read_code != 53) {
    // A file that is there but cannot be read must not be replaced by
    // whatever the editor saves from an empty copy.
    app.errors.Handle(read_code);
    return;
  }
  bool existed = read_code == 0;
  std::string utf8 = existed ? TextToUtf8(original) : std::string();

  WorkFolder folder;
  std::string copy = folder.ok() ? folder.PathFor(file) : std::string();
  if (!folder.ok() || (existed && !folder.Write(file, utf8))) {
    ShowCommandMessage(app, "editor: cannot make a working copy: " +
                                (folder.ok() ? std::string(std::strerror(errno)) : folder.error()));
    return;
  }
  auto argv = EditorCommand();
  argv.push_back(copy);
  for (;;) {
    RunOutsideProgram(app, argv);
    std::string edited;
    if (!ReadPath(copy, &edited) || (existed && edited == utf8)) return;
    // A character without a byte would come back as "?": the user edits
    // the copy again, or the old text stays.
    bool more = false;
    auto unheld = FindUnheldCharacters(edited, 6, &more);
    if (!unheld.empty()) {
      if (AskEditAgain(app, unheld, more)) continue;
      return;
    }
    int code = WriteFileAtomic(file, TextFromUtf8(WithCrLf(edited)));
    if (code != 0) {
      // The edit is not lost with its copy: the copy stays, and says where.
      folder.Keep();
      app.errors.Handle(code);
      app.errors.Tell(" The edited text is kept in " + TextFromUtf8(copy));
    } else {
      JournalEditedText(app, file);
    }
    return;
  }
}

}  // namespace vemko
