// Stub: replaced by the real screen.
#include "database/change_bacterium.h"

namespace vemko {
void ChangeBacterium(App&) { RestartProgram(); }
}  // namespace vemko
