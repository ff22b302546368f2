// Stub: replaced by the real screen.
#include "console/menu_select.h"

namespace vemko {
void MenuSelect(Console&, const SlotList&, int, int, int& count) { count = 0; }
}  // namespace vemko
