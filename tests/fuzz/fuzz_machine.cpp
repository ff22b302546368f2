// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/outside_commands.h"
#include "scratch_dir.h"

namespace vemko::fuzz {
namespace {

class EndlessKeys : public KeySource {
 public:
  std::string Poll() override { return {}; }
  // Every wait is answered with Enter, so a screen that blocks for a key gets one at once, while
  // Poll reports nothing pending.
  std::string Wait() override { return "\r"; }
};

class NoDisplay : public Display {
 public:
  void Present(const Screen&, const CursorInfo&) override {}
};

class NoRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>&, std::string*) override { return 0; }
};

class NoPrinter : public Printer {
 public:
  bool Ready() override { return false; }
  bool Print(const std::string&, std::string*) override { return false; }
  bool PrintUtf8(const std::string&, std::string_view, std::string*) override { return false; }
};

struct Machinery;
Machinery& M();

struct Machinery {
  // Members initialise in declaration order, so the devices must stay declared above console, and
  // console above machine.
  Machinery() : console(display, keys, sink), machine{console, runner, printer, persistent} {
    dir = ScratchDir("vemko-fuzz");
    std::filesystem::current_path(dir);
  }
  std::filesystem::path dir;
  EndlessKeys keys;
  SilentSink sink;
  NoDisplay display;
  NoRunner runner;
  NoPrinter printer;
  Persistent persistent;
  Console console;
  Machine machine;
  std::unique_ptr<App> app;
};

Machinery& M() {
  // Built on the first call and never deleted, so one instance serves every run and no destructor
  // runs at exit.
  static Machinery* m = new Machinery();
  return *m;
}

}  // namespace

App& FreshApp() {
  Machinery& m = M();
  // The old App goes before its files are removed and before its successor is built on the same
  // machine.
  m.app.reset();
  for (auto& entry : std::filesystem::directory_iterator(m.dir)) {
    std::error_code ec;
    std::filesystem::remove_all(entry.path(), ec);
  }
  // The console outlives each App, so a row count left by an earlier run would otherwise carry
  // over.
  m.console.SetScreenRows(25);
  m.app = std::make_unique<App>(m.machine);
  return *m.app;
}

// A relative name lands in the scratch directory only after FreshApp has run; an existing file is
// replaced.
void PutFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vemko::fuzz
