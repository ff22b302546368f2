// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_session.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace vemko {
namespace {

// Everything the signal handlers touch lives here, in plain static storage,
// so that setting up and restoring need only write(2) and tcsetattr(3).
struct UndoStep {
  bool termios;       // restore the saved terminal modes
  const char* bytes;  // else write these
};

constexpr int kMaxSteps = 8;  // the modes and the set-up steps
UndoStep g_steps[kMaxSteps];
volatile sig_atomic_t g_step_count = 0;
volatile sig_atomic_t g_wanted = 0;  // the program wants the terminal set up
volatile sig_atomic_t g_resized = 0;
// Counts the changes of the window size, so that Size asks once per change.
volatile sig_atomic_t g_size_changes = 0;
struct termios g_saved_modes, g_raw_modes;
bool g_have_modes = false;
int g_in_fd = 0, g_out_fd = 1;
bool g_handlers_installed = false;
alignas(16) char g_alt_stack[64 * 1024];

// Set-up steps: what is sent to take the terminal, and what gives it back,
// copied from the capabilities into plain storage for the handlers.
struct SetUpStep {
  char enter[96];
  char leave[96];
};
constexpr int kMaxSetUp = 4;
SetUpStep g_setup[kMaxSetUp];
int g_setup_count = 0;

void CopyBytes(char (&to)[96], const std::string& from) {
  size_t n = from.size() < sizeof to ? from.size() : 0;  // a longer one is not sent half
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// Alternate screen (or a clear at the end), block cursor, cursor hidden, no autowrap.
void SetSteps(const TerminalCaps& caps) {
  const std::string* steps[kMaxSetUp][2] = {
      {&caps.enter_screen, caps.enter_screen.empty() ? &caps.clear : &caps.leave_screen},
      {&caps.block_cursor, &caps.normal_cursor},
      {&caps.hide_cursor, &caps.cursor_at_end},
      {&caps.wrap_off, &caps.wrap_on},
  };
  g_setup_count = 0;
  for (const auto& step : steps) {
    if (step[0]->empty() && step[1]->empty()) continue;
    CopyBytes(g_setup[g_setup_count].enter, *step[0]);
    CopyBytes(g_setup[g_setup_count].leave, *step[1]);
    ++g_setup_count;
  }
}

// Signals whose handlers change the terminal; blocked while the program
// itself sets it up or restores it.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGALRM,   SIGUSR1,
                                  SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr int kAsyncSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1,
                                 SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF,
                                 SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP, SIGSYS};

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

void Emit(const char* bytes) { WriteAllSafe(g_out_fd, bytes, std::strlen(bytes)); }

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
      Emit(step.bytes);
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

// Async-signal-safe. Pre: nothing is set up (g_step_count == 0).
void SetUp() {
  int saved_errno = errno;
  if (g_have_modes) {
    Register({true, nullptr});
    ::tcsetattr(g_in_fd, TCSADRAIN, &g_raw_modes);
  }
  for (int i = 0; i < g_setup_count; ++i) {
    Register({false, g_setup[i].leave});
    Emit(g_setup[i].enter);
  }
  errno = saved_errno;
}

// Async-signal-safe: sets the modes again over whatever a shell left.
void SetUpAgain() {
  if (g_step_count == 0) {
    SetUp();
    return;
  }
  int saved_errno = errno;
  if (g_have_modes) ::tcsetattr(g_in_fd, TCSADRAIN, &g_raw_modes);
  for (int i = 0; i < g_setup_count; ++i) Emit(g_setup[i].enter);
  errno = saved_errno;
}

void OnEndingSignal(int sig) {
  RestoreTerminal();
  // The handler was installed with SA_RESETHAND: the signal, raised again,
  // takes its default action once this handler returns.
  ::raise(sig);
}

// Stop as the shell asks, with the terminal given back meanwhile.
void OnStop(int) {
  RestoreTerminal();
  struct sigaction dfl {}, mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, &mine);
  ::raise(SIGTSTP);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the process stops here
  ::sigprocmask(SIG_BLOCK, &tstp, nullptr);
  ::sigaction(SIGTSTP, &mine, nullptr);
  if (g_wanted) SetUpAgain();
  g_resized = 1;
  g_size_changes = g_size_changes + 1;
}

void OnContinue(int) {
  if (g_wanted) SetUpAgain();
  g_resized = 1;
  g_size_changes = g_size_changes + 1;
}

void OnResize(int) {
  g_resized = 1;
  g_size_changes = g_size_changes + 1;
}

sigset_t AsyncSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kAsyncSignals) sigaddset(&set, sig);
  return set;
}

// Installs `handler` for sig, unless the signal was ignored when the program
// started (nohup, a background job): then it stays ignored.
void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN && sig != SIGCONT &&
      sig != SIGWINCH)
    return;
  struct sigaction sa {};
  sa.sa_mask = AsyncSignals();
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

void InstallHandlers() {
  stack_t ss{};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  ::sigaltstack(&ss, nullptr);

  for (int sig : kEndingSignals) Install(sig, OnEndingSignal, SA_RESETHAND | SA_ONSTACK);
  for (int sig : kFaultSignals) Install(sig, OnEndingSignal, SA_RESETHAND | SA_ONSTACK);
  Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  // poll(2) wakes with EINTR whatever the flags; the rest is restarted.
  Install(SIGWINCH, OnResize, SA_RESTART);
}

// Blocks the terminal's signals for the life of the object.
class SignalGuard {
 public:
  SignalGuard() {
    sigset_t set = AsyncSignals();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalGuard() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

TerminalSession::TerminalSession(int in_fd, int out_fd, TerminalCaps caps)
    : in_fd_(in_fd), out_fd_(out_fd), caps_(std::move(caps)) {
  SignalGuard guard;
  g_in_fd = in_fd;
  g_out_fd = out_fd;
  if (g_step_count == 0) SetSteps(caps_);  // never under a session that holds the terminal
}

TerminalSession::~TerminalSession() { Stop(); }

void TerminalSession::Start() {
  SignalGuard guard;
  g_wanted = 1;
  // The window may have changed while another program had the terminal.
  size_known_ = false;
  if (active()) return;
  if (!g_handlers_installed) {
    InstallHandlers();
    g_handlers_installed = true;
  }
  // The modes found at the first start are the ones every stop gives back,
  // whatever an outside program left behind.
  if (!g_have_modes && ::tcgetattr(in_fd_, &g_saved_modes) == 0) {
    g_raw_modes = g_saved_modes;
    g_raw_modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR |
                                                  IGNCR | ICRNL | IXON);
    // ISIG stays: Ctrl+C (SIGINT) and Ctrl+Z (SIGTSTP) work as on any
    // terminal program, and give the terminal back on the way.
    g_raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    g_raw_modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    g_raw_modes.c_cflag |= CS8;
    g_raw_modes.c_cc[VMIN] = 1;
    g_raw_modes.c_cc[VTIME] = 0;
    g_have_modes = true;
  }
  SetUp();
}

void TerminalSession::Stop() {
  SignalGuard guard;
  g_wanted = 0;
  RestoreTerminal();
}

bool TerminalSession::active() const { return g_step_count > 0; }

void TerminalSession::Size(int* rows, int* columns) const {
  // Only a started session hears of the changes.
  const long changes = g_size_changes;
  if (!active() || !size_known_ || size_changes_ != changes) {
    struct winsize ws {};
    if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      columns_ = ws.ws_col;
    } else {
      rows_ = 25;
      columns_ = 80;
    }
    size_known_ = true;
    size_changes_ = changes;
  }
  *rows = rows_;
  *columns = columns_;
}

bool TerminalSession::TakeResize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void TerminalSession::EndLost(int status) {
  Stop();
  std::exit(status);
}

}  // namespace vemko
