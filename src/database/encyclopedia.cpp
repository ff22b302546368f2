// Stub: replaced by the real screen.
#include "database/encyclopedia.h"

namespace vemko {
void RunEncyclopedia(App&) {}
}  // namespace vemko
