// Stub: replaced by the real screen.
#include "shell/about.h"

namespace vemko {
void ShowAbout(App&) {}
}  // namespace vemko
