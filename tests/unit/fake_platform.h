// SPDX-License-Identifier: GPL-3.0-or-later
// The headless machine for unit tests: scripted keys, recorded tones and
// commands, a data directory of its own, and a fresh App on top.
#pragma once

#include <unistd.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/outside_commands.h"
#include "console/console.h"
#include "database/addition_intent.h"
#include "system/files.h"

namespace vemko::test {

// Thrown when a screen waits for a key after the script has run out.
struct ScriptEnded {};

class ScriptedKeys : public KeySource {
 public:
  std::string Poll() override {
    if (keys.empty()) return {};
    return Take();
  }
  std::string Wait() override {
    if (on_wait) on_wait();
    if (keys.empty()) throw ScriptEnded{};
    return Take();
  }
  bool CapsLock() const override { return caps_lock; }
  std::chrono::steady_clock::time_point Now() const override {
    return clock ? *clock : std::chrono::steady_clock::now();
  }
  void Discard() override {
    // Keys typed "before" a discard are those queued ahead of the marker.
    while (!keys.empty() && keys.front() != kBarrier) keys.pop_front();
    if (!keys.empty()) keys.pop_front();
  }
  // Queues keys; an extended key is Ext(scan).
  void Type(std::initializer_list<std::string> ks) {
    for (auto& k : ks) keys.push_back(k);
  }
  void TypeText(const std::string& text) {
    for (char c : text) keys.push_back(std::string(1, c));
  }
  // Keys queued after a barrier survive the next Discard (they are typed
  // "after" the screen emptied the keyboard).
  void Barrier() { keys.push_back(kBarrier); }

  static inline const std::string kBarrier = std::string("\x01\x02\x03" "barrier");
  std::deque<std::string> keys;
  bool caps_lock = false;
  // The time the keys are typed at, when a test sets it.
  std::optional<std::chrono::steady_clock::time_point> clock;
  // Called as a screen waits for a key (to see what it shows then).
  std::function<void()> on_wait;
  std::vector<std::string> taken;

 private:
  std::string Take() {
    while (!keys.empty() && keys.front() == kBarrier) keys.pop_front();
    if (keys.empty()) throw ScriptEnded{};
    std::string k = keys.front();
    keys.pop_front();
    taken.push_back(k);
    return k;
  }
};

inline std::string Ext(char scan) { return std::string{'\0', scan}; }

class RecordingSink : public ToneSink {
 public:
  void Play(const ToneEvent& tone) override { events.push_back(tone); }
  bool Audible() const override { return audible; }
  std::vector<ToneEvent> events;
  // False: as with the sound off, the tones go nowhere.
  bool audible = true;
};

class NullDisplay : public Display {
 public:
  void Present(const Screen& screen, const CursorInfo&) override {
    ++frames;
    if (on_present) on_present(screen);
  }
  // Called with each frame (to see what it showed).
  std::function<void(const Screen&)> on_present;
  void Bell() override { ++bells; }
  void Flash() override { ++flashes; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  int frames = 0, bells = 0, flashes = 0, suspends = 0, resumes = 0;
};

class FakeRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv, std::string* message) override {
    runs.push_back(argv);
    if (hook) return hook(argv, message);
    return 0;
  }
  std::vector<std::vector<std::string>> runs;
  std::function<int(const std::vector<std::string>&, std::string*)> hook;
};

class FakePrinter : public Printer {
 public:
  bool Ready() override { return ready; }
  bool Print(const std::string& path, std::string* message) override {
    printed.push_back(path);
    if (!print_ok) *message = "lp: no default destination";
    return print_ok;
  }
  bool PrintUtf8(const std::string& name, std::string_view utf8, std::string* message) override {
    printed.push_back(name);
    printed_texts.emplace_back(utf8);
    if (!print_ok) *message = "lp: no default destination";
    return print_ok;
  }
  bool ready = true, print_ok = true;
  std::vector<std::string> printed;
  std::vector<std::string> printed_texts;  // of PrintUtf8
};

// A temporary data directory that is the current directory while it lives.
class TempDataDir {
 public:
  TempDataDir() {
    char tmpl[] = "/tmp/vemko-test-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDataDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, old_;
};

void WriteFile(const std::string& name, const std::string& bytes);
std::string ReadFile(const std::string& name);
// What Add reads of "index" and "bak.bak" in the data directory: the
// numbers in use (the next bacterium gets the highest + 1), whether a
// record of "index" is cut short.
inline NumbersInUse AddReads() {
  return ReadNumbersInUse(TextPart(ReadFile("index")), TextPart(ReadFile("bak.bak")), "\x01");
}
bool FileExists(const std::string& name);

// Everything a screen needs, headless.
struct Harness {
  Harness() : console(display, keys, sink), machine{console, runner, printer, persistent} {
    Fresh();
  }
  // A new App, as after a restart.
  App& Fresh() {
    app.reset();
    app = std::make_unique<App>(machine);
    return *app;
  }
  // The text of row r (UTF-8), trailing blanks removed.
  std::string Row(int r) const;
  std::string RowBytes(int r) const { return console.screen().RowBytes(r); }
  uint8_t Attr(int r, int c) const { return console.screen().at(r, c).attr; }

  TempDataDir dir;
  ScriptedKeys keys;
  RecordingSink sink;
  NullDisplay display;
  FakeRunner runner;
  FakePrinter printer;
  Persistent persistent;
  Console console;
  Machine machine;
  std::unique_ptr<App> app;
};

// The analysis window's top frame row (its title is on the next), 0 when
// it is not shown; and its text row r (1: the title), columns 5-74,
// trailing blanks removed.
int WindowTop(const Harness& h);
std::string WindowText(const Harness& h, int r);

}  // namespace vemko::test
