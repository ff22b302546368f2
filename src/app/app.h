// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the program from its start-up to the next restart, and what
// outlives it. RestartProgram throws; the main loop builds a fresh App.
#pragma once

#include <cstdint>
#include <string>

#include "app/error_handler.h"
#include "console/console.h"
#include "database/tables.h"

namespace vemko {

class ProcessRunner;
class Printer;

// Thrown to unwind to the start-up with all program state built afresh.
struct RestartRequest {};

// What survives a restart: the mode byte (the console keeps its tune
// settings itself), and a line for the user that the start-up shows once.
struct Persistent {
  uint8_t ModeByte = 0;
  std::string notice;
  // The first start counts the bacteria without a profile once its first
  // screen is drawn; their line, where there are some, replaces `notice`.
  bool count_without_profile = false;
};

// The machine pieces the screens reach besides the console.
struct Machine {
  Console& console;
  ProcessRunner& runner;
  Printer& printer;
  Persistent& persistent;
};

class App {
 public:
  explicit App(Machine& machine)
      : machine(machine), con(machine.console), errors(machine.console) {
    con.SetErrorReporter([this](int code) { errors.Handle(code); });
  }
  ~App() { con.SetErrorReporter(nullptr); }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  uint8_t& ModeByte() { return machine.persistent.ModeByte; }

  Machine& machine;
  Console& con;
  ErrorHandler errors;
  BacteriumTable table;
  TestCatalogue tests;
  TestProfile SampleProfile;
  // The protocol file that SampleProfile was last loaded from or saved to
  // ("127.HST"); empty when none. It may since have been changed.
  std::string SampleProtocol;
  // The protocol file that the analysis window's S saved the sample to;
  // while it holds the sample, Esc in the grid has nothing left to save.
  std::string SavedByRecord;
  int BarPosition = 0;
  int EncyclopediaMode = 0;
};

[[noreturn]] inline void RestartProgram() { throw RestartRequest{}; }
[[noreturn]] void ExitToDos(App& app);

// Removes a work file of the data folder; a missing one is no failure,
// any other goes to the error handler.
void RemoveWorkFile(App& app, const char* name);

}  // namespace vemko
