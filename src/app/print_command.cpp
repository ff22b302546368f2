// SPDX-License-Identifier: GPL-3.0-or-later
// "type FILE>lpt1": the file goes to the printer unchanged. Like the DOS
// command, a failure is told on the screen in the command's own words.
#include "app/command_parts.h"
#include "app/outside_commands.h"
#include "system/codepage.h"
#include "system/files.h"

namespace vemko {
namespace {

// Two screen rows at most.
constexpr size_t kMessageLimit = 158;

// The complaint goes on a line of its own, below what the caller wrote.
void Complain(App& app, const std::string& text) {
  if (app.con.CurrentColumn() != 1) app.con.PrintText("", true);
  ShowCommandMessage(app, text);
}

}  // namespace

void TypeToPrinter(App& app, const std::string& file) {
  app.con.Flush();
  if (file.empty() || !DataFileExists(file)) {
    Complain(app, "File not found - " + file);
    return;
  }
  std::string message;
  if (!app.machine.printer.Print(DataPath(file), &message)) {
    std::string text = OneScreenLine(message, kMessageLimit);
    Complain(app, text.empty() ? std::string("Error writing device PRN") : text);
  }
}

}  // namespace vemko
