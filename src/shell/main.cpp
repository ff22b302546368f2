// SPDX-License-Identifier: GPL-3.0-or-later
// vemko [--data DIR] [--help] [--version], or vemko COMMAND ...
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "app/app.h"
#include "cli/commands.h"
#include "cli/data_directory.h"
#include "cli/help.h"
#include "cli/output.h"
#include "console/console.h"
#include "database/database.h"
#include "database/recovery.h"
#include "platform/child_process.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "platform/terminal.h"
#include "shell/menu_bar.h"
#include "system/codepage.h"
#include "system/data_lock.h"
#include "system/files.h"
#include "system/program_version.h"

namespace {

#ifndef VEMKO_VERSION
#define VEMKO_VERSION "unknown"
#endif

// Output must be UTF-8: take the environment's locale, or C.UTF-8 when it
// is not a UTF-8 one (outside programs get the same).
void ChooseLocale() {
  std::setlocale(LC_ALL, "");
  // Numbers keep the decimal point of the files whatever the language.
  std::setlocale(LC_NUMERIC, "C");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) return;
  if (std::setlocale(LC_ALL, "C.UTF-8")) ::setenv("LC_ALL", "C.UTF-8", 1);
}

// While the screen is up, stderr goes to VEMKO_LOG or nowhere. Returns a
// copy of the old stderr for outside programs and for the way out.
int DivertStderr() {
  int saved = ::fcntl(2, F_DUPFD_CLOEXEC, 10);
  const char* log = std::getenv("VEMKO_LOG");
  int fd = -1;
  if (log && *log) fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // With stderr closed at the start, the open itself may give 2: keep it,
  // or the next file opened would take 2 and get the libraries' messages.
  if (fd >= 0 && fd != 2) {
    ::dup2(fd, 2);
    ::close(fd);
  }
  return saved;
}

// Where the command stands when only options come before it (an option
// "--NAME" without "=" takes the next argument as its value, but for the
// flags); 0 without one.
size_t CommandPosition(const std::vector<char*>& args) {
  size_t i = 1;
  while (i < args.size()) {
    std::string_view arg = args[i];
    if (arg.rfind("--", 0) != 0 || arg == "--") break;
    const bool flag = arg.find('=') != std::string_view::npos || arg == "--help" || arg == "--version" ||
                      arg == "--strict";
    i += flag ? 1 : 2;
  }
  return i > 1 && i < args.size() && vemko::FindSubcommand(args[i]) ? i : 0;
}

void RestoreStderr(int saved) {
  if (saved < 0) return;
  ::dup2(saved, 2);
  ::close(saved);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vemko;
  // "vemko help COMMAND" is "vemko COMMAND --help".
  std::vector<char*> args(argv, argv + argc);
  static char help_flag[] = "--help";
  if (argc > 1 && std::strcmp(argv[1], "help") == 0) {
    args.erase(args.begin() + 1);
    args.push_back(help_flag);
  }
  // Options before a command are its own: "vemko --data DIR identify ...".
  const size_t at = CommandPosition(args);
  if (at > 1) std::rotate(args.begin() + 1, args.begin() + static_cast<std::ptrdiff_t>(at), args.begin() + static_cast<std::ptrdiff_t>(at) + 1);
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  if (argc > 1 && argv[1][0] != '-') {
    const Subcommand* command = FindSubcommand(argv[1]);
    if (!command) {
      std::fprintf(stderr, "vemko: unknown command %s\nTry 'vemko --help'.\n", QuotedText(argv[1]).c_str());
      return kExitUsage;
    }
    return RunSubcommand(*command, argc - 1, argv + 1);
  }
  const char* data_dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      return cli::PrintOut("vemko", "help", VemkoHelp());
    } else if (arg == "--version") {
      return cli::PrintOut("vemko", "version", std::string("vemko " VEMKO_VERSION "\n") + kLicenceText);
    } else if (arg == "--data" || arg.rfind("--data=", 0) == 0) {
      if (arg == "--data") {
        data_dir = i + 1 < argc ? argv[++i] : "";
      } else {
        data_dir = argv[i] + 7;
      }
      if (!*data_dir) {
        std::fprintf(stderr, "vemko: --data needs a directory\nTry 'vemko --help'.\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "vemko: unknown argument %s\nTry 'vemko --help'.\n", QuotedText(argv[i]).c_str());
      return 2;
    }
  }
  ChooseLocale();
  if (data_dir && ::chdir(data_dir) != 0) {
    std::fprintf(stderr, "vemko: cannot use data directory %s: %s\n", ControlsAsGlyphs(data_dir).c_str(), std::strerror(errno));
    return 2;
  }
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  std::string unreadable;
  if (!HoldsDatabase(".", &unreadable)) {
    if (!unreadable.empty()) {
      std::fprintf(stderr, "vemko: cannot read the directory %s: %s\n", ControlsAsGlyphs(here).c_str(), unreadable.c_str());
    } else {
      std::fputs(NoDatabaseMessage(ControlsAsGlyphs(here)).c_str(), stderr);
    }
    return kExitUsage;
  }
  if (!::isatty(0) || !::isatty(1)) {
    std::fputs("vemko: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  TerminalCaps caps = TerminalCapsFromEnvironment();
  if (!caps.refusal.empty()) {
    std::fprintf(stderr, "vemko: %s\n", UnusableTerminalMessage(caps, "Vemko").c_str());
    return 2;
  }

  std::string unguarded;
  if (int holder = LockDataDirectory(&unguarded); holder != 0) {
    std::fprintf(stderr, "vemko: the data directory is in use by another Vemko (%s)\n",
                 holder > 0 ? ("process " + std::to_string(holder)).c_str() : "its process is not known");
    return 2;
  }
  // What killed runs left half written is removed beside the start (a big
  // folder's listing must not delay the first screen; only the leftovers
  // of ended processes are touched); an addition cut short is finished
  // first.
  try {
    std::thread(RemoveUnfinishedWrites).detach();
  } catch (const std::system_error&) {
    RemoveUnfinishedWrites();
  }
  std::string finished = FinishInterruptedAddition();

  int terminal_stderr = DivertStderr();
  std::string no_sound;
  auto sink = MakeToneSink(std::getenv("VEMKO_SOUND"), &no_sound);
  auto printer = MakePrinter();
  PosixProcessRunner runner(terminal_stderr);
  Persistent persistent;
  // One line at the start; what it finished of an earlier run comes first,
  // then a folder that the lock cannot guard, then bacteria without a
  // profile (counted once the first screen is up), then no sound.
  if (finished.empty()) finished = unguarded;
  persistent.notice = finished.empty() ? no_sound : finished;
  // A "bak.bak" cut short is told too, never used in silence.
  persistent.count_without_profile = finished.empty();

  TerminalSession session(0, 1, caps);
  TerminalDisplay display(session, caps);
  TerminalKeys keys(session, [&display] { display.Refresh(); });
  Console console(display, keys, *sink);
  Machine machine{console, runner, *printer, persistent};

  session.Start();
  const char* failure = nullptr;
  std::string what;
  try {
    for (;;) {
      App app(machine);
      try {
        RunStartup(app);
      } catch (RestartRequest&) {
        continue;
      } catch (ExitRequest&) {
        break;
      }
    }
  } catch (const std::exception& e) {
    what = e.what();
    failure = what.c_str();
  } catch (...) {
    failure = "unexpected failure";
  }
  session.Stop();
  RestoreStderr(terminal_stderr);
  if (failure) {
    std::fprintf(stderr, "vemko: %s\n", failure);
    return 1;
  }
  return 0;
}
