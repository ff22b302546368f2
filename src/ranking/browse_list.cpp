// Stub: replaced by the real screen.
#include "ranking/browse_list.h"

namespace vemko {
void BrowseList(App&, ListView& view, int&, int*) { view.Current = 0; }
}  // namespace vemko
