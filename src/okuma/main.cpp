// okuma [--help] [--version] FILE: shows a code page 857 text file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "okuma/pager.h"
#include "platform/codepage.h"
#include "platform/terminal.h"

namespace {

constexpr char kUsage[] =
    "usage: okuma FILE\n"
    "  Shows a text file in code page 857 with CR LF lines.\n"
    "  Keys: Up, Down, PgUp, PgDn, Home, End, Left, Right; Esc or q to leave.\n";

// No text file of the system comes near this.
constexpr off_t kMaxBytes = 64 << 20;

// Reads the whole file; 0, or the errno of the failure.
int ReadFile(const char* path, std::string* bytes) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return err;
  }
  if (st.st_size > kMaxBytes) {
    ::close(fd);
    return EFBIG;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    bytes->append(buf, static_cast<size_t>(n));
    if (bytes->size() > static_cast<size_t>(kMaxBytes)) {
      ::close(fd);
      return EFBIG;
    }
  }
  ::close(fd);
  return 0;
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
      std::puts("okuma 1.0");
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
  int err = ReadFile(path, &bytes);
  std::string message;
  if (err != 0) message = std::string("cannot open ") + path + ": " + std::strerror(err);

  // Not on a terminal: the text as UTF-8, like cat.
  if (!::isatty(0) || !::isatty(1)) {
    if (err != 0) {
      std::fprintf(stderr, "okuma: %s\n", message.c_str());
      return 1;
    }
    return WriteOut(TextToUtf8(bytes)) ? 0 : 1;
  }

  TerminalSession session(0, 1);
  TerminalDisplay display(session, DetectColorMode(std::getenv("COLORTERM"), std::getenv("TERM")));
  TerminalKeys keys(session, [&display] { display.Refresh(); });
  SilentSink sink;
  Console console(display, keys, sink);
  session.Start();
  if (err != 0) {
    ShowViewerMessage(console, TextFromUtf8(message));
  } else {
    Pager pager(console, TextFromUtf8(path), ViewText(std::move(bytes)));
    pager.Run();
  }
  session.Stop();
  return err != 0 ? 1 : 0;
}
