// SPDX-License-Identifier: GPL-3.0-or-later
// A headless machine for the benchmarks: the real terminal writer into
// /dev/null, keys from a script whose waits are the measuring points, no
// sound, and a database of any size in a temporary data directory.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/outside_commands.h"
#include "console/console.h"
#include "database/tables.h"
#include "platform/terminal_display.h"
#include "platform/terminal_session.h"

namespace vemko::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The CPU time of this thread, in seconds: the measured time less the waits
// (mostly fsync of the files written).
inline double ThreadCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Thrown by the keys to end a run.
struct RunEnded {};

// Keys from a queue. Before every wait the hook runs (the screen is then
// as the user sees it); an empty queue ends the run.
class BenchKeys : public KeySource {
 public:
  std::string Poll() override { return {}; }
  std::string Wait() override {
    if (on_wait) on_wait(static_cast<int>(taken));
    if (keys.empty()) throw RunEnded{};
    std::string k = keys.front();
    keys.pop_front();
    ++taken;
    return k;
  }
  void Discard() override {}
  std::deque<std::string> keys;
  size_t taken = 0;
  // Called with the number of keys taken so far.
  std::function<void(int)> on_wait;
};

class QuietRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>&, std::string*) override { return 0; }
};

class NoPrinter : public Printer {
 public:
  bool Ready() override { return false; }
  bool Print(const std::string&, std::string*) override { return false; }
  bool PrintUtf8(const std::string&, std::string_view, std::string*) override { return false; }
};

// A fresh temporary directory that is the current directory while it lives.
class TempDir {
 public:
  TempDir() {
    // VEMKO_BENCH_DIR puts the data directory elsewhere (/dev/shm: no disk).
    const char* base = std::getenv("VEMKO_BENCH_DIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vemko-bench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::perror("mkdtemp");
    path_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, old_;
};

inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::string ReadBytes(const std::string& name) {
  std::string data;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return data;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.append(buf, n);
  std::fclose(f);
  return data;
}

inline constexpr int kSpecies = 50;

// The profile of a species: a third of the tests without a value, the rest
// percentages, mostly near the ends of the range.
inline const std::string& SpeciesProfile(int species) {
  static const std::vector<std::string> profiles = [] {
    static const int kCommon[] = {5, 10, 18, 82, 90, 95};
    std::vector<std::string> made;
    std::mt19937 rng(7919);
    for (int k = 0; k < kSpecies; ++k) {
      std::string p(kProfileLength, ' ');
      for (char& c : p) {
        unsigned r = rng() % 10;
        if (r < 3) continue;
        c = static_cast<char>(100 + kCommon[rng() % 6]);
      }
      made.push_back(p);
    }
    return made;
  }();
  return profiles[static_cast<size_t>(species % kSpecies)];
}

// A database of n bacteria in the sample's files ("index", "bak.bak",
// "ident", "sinir"): kSpecies species, each bacterium its species' profile
// with a few percent of noise, so that a sample of one species finds about
// n / kSpecies candidates.
inline void WriteDatabase(int n) {
  std::minstd_rand rng(4242);
  std::string index, bak;
  index.reserve(static_cast<size_t>(n) * 40);
  bak.reserve(static_cast<size_t>(n) * 72);
  for (int i = 1; i <= n; ++i) {
    int species = (i - 1) % kSpecies;
    // Appended piece by piece (GCC 12 warns falsely on " " + std::string).
    std::string number(1, ' ');
    number.append(std::to_string(i)).append(" \r\n");
    index.append(number).append(" Bacterium ").append(std::to_string(species));
    index.append(" strain ").append(std::to_string(i)).append("\r\n");
    std::string p = SpeciesProfile(species);
    for (char& c : p) {
      if (c == ' ') continue;
      int v = static_cast<unsigned char>(c) - 100 + static_cast<int>(rng() % 7) - 3;
      c = static_cast<char>(100 + std::clamp(v, 0, 100));
    }
    bak += number + p + "\r\n";
  }
  std::string ident;
  for (int t = 1; t <= kProfileLength; ++t) ident += "Test number " + std::to_string(t) + "\r\n";
  WriteBytes("index", index);
  WriteBytes("bak.bak", bak);
  WriteBytes("ident", ident);
  WriteBytes("sinir", " 80 \r\n");
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Times of two ways taken in turns within one benchmark, so that a load
// that comes and goes on the machine falls on both alike; the ratio is of
// the medians.
struct Paired {
  std::vector<double> base, measured;
  void Counters(benchmark::State& state, const char* base_name, const char* ratio_name) const {
    state.counters["ms"] = Median(measured) * 1e3;
    state.counters[base_name] = Median(base) * 1e3;
    if (Median(base) > 0) state.counters[ratio_name] = Median(measured) / Median(base);
  }
};

// A directory of the run's own that is removed when it ends; unlike
// TempDir it does not stay the current directory.
class KeptDir {
 public:
  KeptDir() {
    const char* base = std::getenv("VEMKO_BENCH_DIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vemko-bench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::perror("mkdtemp");
    path_ = tmpl;
  }
  ~KeptDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  KeptDir(const KeptDir&) = delete;
  KeptDir& operator=(const KeptDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The current directory while it lives.
class InDir {
 public:
  explicit InDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// The encyclopedia file of every bacterium 1..n, as an addition writes it.
inline void WriteEncyclopediaTexts(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    std::string name = "Bacterium " + std::to_string((i - 1) % kSpecies) + " strain " + std::to_string(i);
    text = "\r\r\r\r\r\r\n" + name + "\r\n This is a user file for certain encyclopedic informations of " +
           name + "\r\nNo data has been introduced.\r\n";
    std::string file = std::to_string(i) + ".bak";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    if (::write(fd, text.data(), text.size()) < 0) std::perror("write");
    ::close(fd);
  }
}

// A database of n bacteria (WriteDatabase), with the n encyclopedia files
// when `texts`, made once in the run and removed when it ends.
inline const std::filesystem::path& SharedDatabase(int n, bool texts) {
  static std::map<std::pair<int, bool>, std::unique_ptr<KeptDir>> made;
  auto& dir = made[{n, texts}];
  if (!dir) {
    dir = std::make_unique<KeptDir>();
    InDir in(dir->path());
    WriteDatabase(n);
    if (texts) WriteEncyclopediaTexts(n);
  }
  return dir->path();
}

// The grid keys of a sample of species 0: + or - by its percentages on
// every test that has one (Down between them), up to `tests` tests.
inline std::deque<std::string> SampleKeys(int tests) {
  std::string p = SpeciesProfile(0);
  std::deque<std::string> ks;
  for (int t = 1; t <= tests && t <= kProfileLength; ++t) {
    auto code = static_cast<unsigned char>(p[static_cast<size_t>(kProfileLength - t)]);
    if (code != ' ') ks.push_back(code >= 150 ? "+" : "-");
    ks.push_back(keys::Extended(keys::kDown));
  }
  return ks;
}

// The terminal writer, as main() sets it up, into /dev/null.
struct NullTerminal {
  NullTerminal(ColorMode mode = ColorMode::k256)
      : fd(::open("/dev/null", O_WRONLY | O_CLOEXEC)), session(0, fd), display(session, mode) {}
  ~NullTerminal() { ::close(fd); }
  int fd;
  TerminalSession session;  // never started: nothing of the real terminal changes
  TerminalDisplay display;
};

// One program run's machine.
struct BenchMachine {
  explicit BenchMachine(ColorMode mode = ColorMode::k256)
      : terminal(mode), console(terminal.display, keys, sink),
        machine{console, runner, printer, persistent} {}
  NullTerminal terminal;
  BenchKeys keys;
  SilentSink sink;
  QuietRunner runner;
  NoPrinter printer;
  Persistent persistent;
  Console console;
  Machine machine;
};

}  // namespace vemko::bench
