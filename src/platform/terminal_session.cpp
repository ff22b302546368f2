#include "platform/terminal_session.h"

#include <cerrno>
#include <initializer_list>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vemko {
namespace {

// Everything the signal handlers touch lives here, in plain static storage,
// so that restoring needs only write(2) and tcsetattr(3).
struct UndoStep {
  bool termios;      // restore the saved terminal modes
  const char* bytes;  // else write these
};

constexpr int kMaxSteps = 8;
UndoStep g_steps[kMaxSteps];
volatile sig_atomic_t g_step_count = 0;
volatile sig_atomic_t g_resized = 0;
struct termios g_saved_modes;
bool g_have_saved_modes = false;
int g_in_fd = 0, g_out_fd = 1;
bool g_handlers_installed = false;
alignas(16) char g_alt_stack[64 * 1024];

void WriteAllSafe(int fd, const char* bytes, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, bytes, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: runs the undo steps in reverse, each at most once.
void RestoreTerminal() {
  int saved_errno = errno;
  while (g_step_count > 0) {
    int i = g_step_count - 1;
    g_step_count = i;
    const UndoStep& step = g_steps[i];
    if (step.termios) {
      ::tcsetattr(g_in_fd, TCSADRAIN, &g_saved_modes);
    } else {
      WriteAllSafe(g_out_fd, step.bytes, std::strlen(step.bytes));
    }
  }
  errno = saved_errno;
}

void Register(UndoStep step) {
  if (g_step_count < kMaxSteps) {
    g_steps[g_step_count] = step;
    g_step_count = g_step_count + 1;
  }
}

void OnEndingSignal(int sig) {
  RestoreTerminal();
  // The handler was installed with SA_RESETHAND: the signal, raised again,
  // takes its default action once this handler returns.
  ::raise(sig);
}

void OnResize(int) { g_resized = 1; }

void InstallHandlers() {
  stack_t ss{};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  ::sigaltstack(&ss, nullptr);

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndingSignal;
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL})
    ::sigaction(sig, &sa, nullptr);

  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = OnResize;
  winch.sa_flags = 0;  // poll(2) must wake with EINTR
  ::sigaction(SIGWINCH, &winch, nullptr);
}

void Emit(const char* bytes) { WriteAllSafe(g_out_fd, bytes, std::strlen(bytes)); }

}  // namespace

TerminalSession::TerminalSession(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  g_in_fd = in_fd;
  g_out_fd = out_fd;
}

TerminalSession::~TerminalSession() { Stop(); }

void TerminalSession::Start() {
  if (active()) return;
  if (!g_handlers_installed) {
    InstallHandlers();
    g_handlers_installed = true;
  }
  // The modes found at the first start are the ones every stop gives back,
  // whatever an outside program left behind.
  if (!g_have_saved_modes && ::tcgetattr(in_fd_, &g_saved_modes) == 0) g_have_saved_modes = true;
  if (g_have_saved_modes) {
    struct termios raw = g_saved_modes;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    Register({true, nullptr});
    ::tcsetattr(in_fd_, TCSADRAIN, &raw);
  }
  Register({false, "\x1b[0m\x1b[?1049l"});
  Emit("\x1b[?1049h");
  Register({false, "\x1b[?25h"});
  Emit("\x1b[?25l");
  Register({false, "\x1b[?7h"});
  Emit("\x1b[?7l");
}

void TerminalSession::Stop() { RestoreTerminal(); }

bool TerminalSession::active() const { return g_step_count > 0; }

void TerminalSession::Size(int* rows, int* columns) const {
  struct winsize ws {};
  if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    *rows = ws.ws_row;
    *columns = ws.ws_col;
  } else {
    *rows = 25;
    *columns = 80;
  }
}

bool TerminalSession::TakeResize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void TerminalSession::EndLost() {
  Stop();
  std::exit(128 + SIGHUP);
}

}  // namespace vemko
