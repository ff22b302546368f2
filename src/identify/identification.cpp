// Stub: replaced by the real screen.
#include "identify/identification.h"

namespace vemko {
void RunIdentification(App&) { RestartProgram(); }
}  // namespace vemko
