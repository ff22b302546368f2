// Stub: replaced by the real screen.
#include "shell/menu_bar.h"

namespace vemko {
void RunStartup(App& app) { app.con.WaitKey(); ExitToDos(app); }
}  // namespace vemko
