/*
 * Sends the cleared screen out before throwing, as the throw skips whatever follows.
 */
#include "app/app.h"

namespace vemko {

void ExitToDos(App& app) {
  app.con.SetColor(7, 0);
  app.con.ClearScreen();
  app.con.Flush();
  throw ExitRequest{};
}

}  // namespace vemko
