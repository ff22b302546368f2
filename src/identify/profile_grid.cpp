// Stub: replaced by the real screen.
#include "identify/profile_grid.h"

namespace vemko {
void EditProfileGrid(App&, ListView& view) { view.Current = 0; }
void DrawTestLine(App&, const std::string&) {}
}  // namespace vemko
