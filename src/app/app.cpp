// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app.h"

#include "system/files.h"

namespace vemko {

void ExitToDos(App& app) {
  app.con.SetColor(7, 0);
  app.con.ClearScreen();
  // Flushed before the throw, which leaves no later step here to draw the cleared screen.
  app.con.Flush();
  throw ExitRequest{};
}

void RemoveWorkFile(App& app, const char* name) {
  int err = RemoveDataFile(name);
  // 53 means a missing file.
  if (err != 0 && err != 53) app.errors.Handle(err);
}

}  // namespace vemko
