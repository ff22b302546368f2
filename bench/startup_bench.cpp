// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up until the first whole frame is written (the desktop and the menu
// bar, when the program first waits for a key):
// - BM_StartupInProcess: main()'s path in the process (machine, App,
//   RunStartup) into /dev/null; "x_frame" is its time over
//   BM_FirstFrameOnly, the encoding and writing of that frame alone.
// - BM_StartupBinary: the real program in a pty of 80x25 (exec, set-up,
//   first frame read back); "x_version" is its time over BM_VersionBinary,
//   "vemko --version" in the same pty until it ends: the cost of any start.
// - BM_StartupAtSize/N: the same at N bacteria, with and without the N
//   encyclopedia files, and against less's first page;
//   BM_StartupWithoutTexts/N without them, at 1,000,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench_machine.h"
#include "pty_program.h"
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
  PtyProgram program;
  if (!program.Start(args)) return -1;
  bool reached = program.ReadUntil(done, std::chrono::seconds(5));
  double seconds = reached ? program.SecondsSoFar() : program.ended() ? program.EndSeconds() : -1;
  *output = program.output();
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

std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// The real program at N bacteria until its first frame, in a data
// directory with the N encyclopedia files ("ms"), in turns with one without
// them ("ms_no_texts", "x_texts" the ratio) and with `less` showing its
// first page of "index" in the same pty ("ms_less", "x_less").
void BM_StartupAtSize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string less = FindInPath("less");
  if (less.empty()) return state.SkipWithError("less is not installed");
  std::string frame = CaptureFirstFrame().bytes;
  std::string tail = frame.substr(frame.size() > 64 ? frame.size() - 64 : 0);
  auto first_frame = [&](const std::string& got) {
    return got.size() >= frame.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0;
  };
  // A prompt of its own shows when less has drawn its first page.
  const std::string prompt = "first-page-drawn";
  auto first_page = [&](const std::string& got) { return got.find(prompt) != std::string::npos; };
  const std::filesystem::path& plain = SharedDatabase(n, false);
  const std::filesystem::path& texts = SharedDatabase(n, true);
  Paired by_texts, by_less;
  for (auto _ : state) {
    std::string out;
    double without, with, paged;
    {
      InDir in(plain);
      without = RunInPty({VEMKO_BIN}, first_frame, &out);
    }
    InDir in(texts);
    with = RunInPty({VEMKO_BIN}, first_frame, &out);
    paged = RunInPty({less, "-Ps" + prompt, "index"}, first_page, &out);
    if (without < 0 || with < 0 || tail.empty()) return state.SkipWithError("no first frame from the program");
    if (paged < 0) return state.SkipWithError("less drew no first page");
    state.SetIterationTime(with);
    by_texts.base.push_back(without);
    by_texts.measured.push_back(with);
    by_less.base.push_back(paged);
    by_less.measured.push_back(with);
  }
  by_texts.Counters(state, "ms_no_texts", "x_texts");
  by_less.Counters(state, "ms_less", "x_less");
}

// The same at sizes too big for the N texts: the program without them
// against less, in turns ("ms", "ms_less", "x_less").
void BM_StartupWithoutTexts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string less = FindInPath("less");
  if (less.empty()) return state.SkipWithError("less is not installed");
  std::string frame = CaptureFirstFrame().bytes;
  std::string tail = frame.substr(frame.size() > 64 ? frame.size() - 64 : 0);
  auto first_frame = [&](const std::string& got) {
    return got.size() >= frame.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0;
  };
  const std::string prompt = "first-page-drawn";
  auto first_page = [&](const std::string& got) { return got.find(prompt) != std::string::npos; };
  InDir in(SharedDatabase(n, false));
  Paired by_less;
  for (auto _ : state) {
    std::string out;
    const double drawn = RunInPty({VEMKO_BIN}, first_frame, &out);
    const double paged = RunInPty({less, "-Ps" + prompt, "index"}, first_page, &out);
    if (drawn < 0 || tail.empty()) return state.SkipWithError("no first frame from the program");
    if (paged < 0) return state.SkipWithError("less drew no first page");
    state.SetIterationTime(drawn);
    by_less.base.push_back(paged);
    by_less.measured.push_back(drawn);
  }
  by_less.Counters(state, "ms_less", "x_less");
}

BENCHMARK(BM_FirstFrameOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupInProcess)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersionBinary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StartupBinary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StartupAtSize)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_StartupWithoutTexts)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace vemko::bench
