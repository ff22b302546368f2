// SPDX-License-Identifier: GPL-3.0-or-later
// okuma [--help] [--version] FILE: shows a code page 857 (or UTF-8) text file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "console/console.h"
#include "okuma/pager.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "system/codepage.h"
#include "system/folder_links.h"
#include "system/program_version.h"

namespace {

constexpr char kUsage[] =
    "usage: okuma FILE\n"
    "  Shows a text file in code page 857 with CR LF lines, or in UTF-8 (a record\n"
    "  file N.REC); where standard input or output is not a terminal, writes it in\n"
    "  UTF-8 with LF line ends.\n"
    "  Keys: Up, Down, PgUp, PgDn, Home, End, Left, Right; / and a text, then\n"
    "  Enter, to search (n the next match, N the one before); P to print the file\n"
    "  (lp to the default CUPS queue, or the command in VEMKO_PRINT); Esc or q to\n"
    "  leave.\n";

// No text file of the system comes near this.
constexpr off_t kMaxBytes = 64 << 20;

// Reads the whole file. Returns an empty text, or what went wrong.
std::string ReadFile(const char* path, std::string* bytes) {
  auto failed = [path](const char* why) { return std::string("cannot open ") + path + ": " + why; };
  // A link only as the rule for links in a shared folder lets; a pipe or
  // a device in the file's place is never opened.
  int code = 0;
  int fd = vemko::OpenFolderFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, &code);
  if (fd < 0 && code == vemko::kLinkNotFollowed) return failed("a link of another user, not followed");
  if (fd < 0 && code == 75) fd = ::open(path, O_PATH | O_CLOEXEC);  // told below what it is
  if (fd < 0) return failed(std::strerror(errno));
  struct stat st;
  const char* refused = nullptr;
  if (::fstat(fd, &st) != 0) {
    refused = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    refused = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    refused = "not a regular file";
  } else if (st.st_size > kMaxBytes) {
    refused = std::strerror(EFBIG);
  }
  if (refused) {
    ::close(fd);
    return failed(refused);
  }
  bytes->reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string message = failed(std::strerror(errno));
      ::close(fd);
      return message;
    }
    if (n == 0) break;
    bytes->append(buf, static_cast<size_t>(n));
    if (bytes->size() > static_cast<size_t>(kMaxBytes)) {
      ::close(fd);
      return failed(std::strerror(EFBIG));
    }
  }
  ::close(fd);
  return {};
}

bool WriteOut(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vemko;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs("okuma 1.0\n", stdout);
      std::fputs(kLicenceText, stdout);
      return 0;
    }
    if (arg == "--" && i + 1 < argc) {
      path = argv[++i];
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      std::fprintf(stderr, "okuma: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    } else {
      path = argv[i];
    }
  }
  if (!path) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::string bytes;
  std::string message = ReadFile(path, &bytes);
  bool failed = !message.empty();

  // Not on a terminal: the text as the screen would show it, like cat.
  if (!::isatty(0) || !::isatty(1)) {
    if (failed) {
      std::fprintf(stderr, "okuma: %s\n", ControlsAsGlyphs(message).c_str());
      return 1;
    }
    return WriteOut(TextForReading(bytes)) ? 0 : 1;
  }

  TerminalCaps caps = TerminalCapsFromEnvironment();
  if (!caps.refusal.empty()) {
    std::fprintf(stderr, "okuma: %s\n", UnusableTerminalMessage(caps, "okuma").c_str());
    return 2;
  }
  TerminalSession session(0, 1, caps);
  TerminalDisplay display(session, caps);
  Pager* pager = nullptr;
  // After a resize the page is fitted to the rows first, then drawn again.
  TerminalKeys keys(session, [&display, &pager] {
    if (pager) pager->Fit();
    display.Refresh();
  });
  SilentSink sink;
  Console console(display, keys, sink);
  session.Start();
  std::string failure;
  try {
    if (failed) {
      ShowViewerMessage(console, TextFromUtf8(message));
    } else {
      // The printer gets the text in UTF-8 once, with LF line ends.
      const std::string printed = TextForReading(bytes);
      Pager view(console, TextFromUtf8(path), ViewText(ShownBytes(std::move(bytes))));
      view.SetTerminalRows([&session] {
        int rows = 0, columns = 0;
        session.Size(&rows, &columns);
        return rows;
      });
      std::unique_ptr<Printer> printer = MakePrinter();
      const std::string job = std::filesystem::path(path).filename().string();
      view.SetPrint([&printer, &printed, job] {
        if (!printer->Ready()) return std::string(kNoPrinterText);
        std::string why;
        if (printer->PrintUtf8(job, printed, &why)) return std::string("Printed");
        // The printer's own words, as far as they fit.
        return "Not printed: " + OneScreenLine(why, 40);
      });
      pager = &view;
      view.Run();
      pager = nullptr;
    }
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unexpected failure";
  }
  session.Stop();
  // Told after the terminal is back, where the user can read it.
  if (!failure.empty()) {
    std::fprintf(stderr, "okuma: %s\n", failure.c_str());
    return 1;
  }
  return failed ? 1 : 0;
}
