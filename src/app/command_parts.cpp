// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_parts.h"

#include "app/outside_commands.h"

namespace vemko {

int RunOutsideProgram(App& app, const std::vector<std::string>& argv) {
  app.con.Suspend();
  std::string message;
  int status = app.machine.runner.Run(argv, &message);
  app.con.Resume();
  // Printed only after Resume, once the console has the terminal back; -1 means the program never
  // started.
  if (status == -1) ShowCommandMessage(app, message);
  return status;
}

}  // namespace vemko
