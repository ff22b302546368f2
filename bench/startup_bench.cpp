// Start-up until the first whole frame is written (the desktop and the menu
// bar, when the program first waits for a key):
// - BM_StartupInProcess: main()'s path in the process (machine, App,
//   RunStartup) into /dev/null; "x_frame" is its time over
//   BM_FirstFrameOnly, the encoding and writing of that frame alone.
// - BM_StartupBinary: the real program in a pty of 80x25 (exec, set-up,
//   first frame read back); "x_version" is its time over BM_VersionBinary,
//   "vemko --version" in the same pty until it ends: the cost of any start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "bench_machine.h"
#include "shell/menu_bar.h"

namespace vemko::bench {
namespace {

double& FrameSeconds() {
  static double seconds = 0;
  return seconds;
}
double& VersionSeconds() {
  static double seconds = 0;
  return seconds;
}

// The screen and the terminal bytes of the start-up up to its first key
// wait, as main() would write them (after the terminal's set-up).
struct FirstFrame {
  Screen screen;
  std::string bytes;
};

FirstFrame CaptureFirstFrame() {
  FirstFrame first;
  int fds[2];
  if (::pipe(fds) != 0) return first;
  {
    TerminalSession session(0, fds[1]);
    TerminalDisplay display(session, ColorMode::k256);
    BenchKeys keys;
    SilentSink sink;
    QuietRunner runner;
    NoPrinter printer;
    Persistent persistent;
    Console console(display, keys, sink);
    Machine machine{console, runner, printer, persistent};
    keys.on_wait = [&](int) { first.screen = console.screen(); };
    App app(machine);
    try {
      RunStartup(app);
    } catch (const RunEnded&) {
    }
  }
  ::close(fds[1]);
  char buf[65536];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) first.bytes.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  return first;
}

void BM_FirstFrameOnly(benchmark::State& state) {
  TempDir dir;
  WriteDatabase(450);
  FirstFrame first = CaptureFirstFrame();
  NullTerminal terminal;
  std::string out;
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    FrameEncoder encoder(ColorMode::k256);
    out.clear();
    encoder.Encode(first.screen, 1, 25, CursorInfo{}, &out);
    if (::write(terminal.fd, out.data(), out.size()) < 0) state.SkipWithError("write");
    double s = Seconds(start, Clock::now());
    state.SetIterationTime(s);
    total += s;
  }
  FrameSeconds() = total / static_cast<double>(state.iterations());
  state.counters["frame_bytes"] = static_cast<double>(out.size());
}

void BM_StartupInProcess(benchmark::State& state) {
  TempDir dir;
  WriteDatabase(450);
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    Clock::time_point drawn;
    {
      BenchMachine m;
      m.keys.on_wait = [&](int) { drawn = Clock::now(); };
      App app(m.machine);
      try {
        RunStartup(app);
      } catch (const RunEnded&) {
      }
    }
    double s = Seconds(start, drawn);
    state.SetIterationTime(s);
    total += s;
  }
  double mean = total / static_cast<double>(state.iterations());
  state.counters["ms"] = mean * 1e3;
  if (FrameSeconds() > 0) state.counters["x_frame"] = mean / FrameSeconds();
}

// The real program in a fresh pty of 80x25; reads its output until `done`
// says so or it ends. Returns the seconds from fork, or -1.
double RunInPty(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& done,
                std::string* output) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  std::string slave_name = ::ptsname(master);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ::ioctl(master, TIOCSWINSZ, &ws);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0) ::_exit(127);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (slave > 2) ::close(slave);
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("COLORTERM");
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("VEMKO_SOUND", "off", 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) {
    ::close(master);
    return -1;
  }
  double seconds = -1;
  char buf[65536];
  auto deadline = start + std::chrono::seconds(5);
  for (;;) {
    pollfd pfd{master, POLLIN, 0};
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0 || ::poll(&pfd, 1, left) <= 0) break;
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) {  // the program ended (EIO once the slave side is closed)
      seconds = Seconds(start, Clock::now());
      break;
    }
    output->append(buf, static_cast<size_t>(n));
    if (done && done(*output)) {
      seconds = Seconds(start, Clock::now());
      break;
    }
  }
  ::kill(pid, SIGTERM);
  // Keep reading while it restores the terminal, so it never blocks.
  for (;;) {
    pollfd pfd{master, POLLIN, 0};
    if (::poll(&pfd, 1, 200) <= 0 || ::read(master, buf, sizeof buf) <= 0) break;
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return seconds;
}

void BM_VersionBinary(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    std::string out;
    double s = RunInPty({VEMKO_BIN, "--version"}, nullptr, &out);
    if (s < 0 || out.find("vemko") == std::string::npos) {
      state.SkipWithError("vemko --version gave no answer");
      break;
    }
    state.SetIterationTime(s);
    total += s;
  }
  if (state.iterations() > 0) VersionSeconds() = total / static_cast<double>(state.iterations());
}

void BM_StartupBinary(benchmark::State& state) {
  TempDir dir;
  WriteDatabase(450);
  // The program's output ends, at its first key wait, with the bytes of the
  // in-process path (the same colour mode, screen and encoder).
  std::string frame = CaptureFirstFrame().bytes;
  std::string tail = frame.substr(frame.size() > 64 ? frame.size() - 64 : 0);
  double total = 0;
  for (auto _ : state) {
    std::string out;
    double s = RunInPty({VEMKO_BIN}, [&](const std::string& got) {
      return got.size() >= frame.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0;
    }, &out);
    if (s < 0 || tail.empty()) {
      state.SkipWithError("no first frame from the program");
      break;
    }
    state.SetIterationTime(s);
    total += s;
  }
  if (state.iterations() == 0) return;
  double mean = total / static_cast<double>(state.iterations());
  state.counters["ms"] = mean * 1e3;
  state.counters["frame_bytes"] = static_cast<double>(frame.size());
  if (VersionSeconds() > 0) state.counters["x_version"] = mean / VersionSeconds();
}

BENCHMARK(BM_FirstFrameOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupInProcess)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersionBinary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StartupBinary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace vemko::bench
