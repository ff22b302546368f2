// Stub: replaced by the real screen.
#include "database/add_bacterium.h"

namespace vemko {
void AddBacterium(App&) {}
}  // namespace vemko
