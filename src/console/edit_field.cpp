// Stub: replaced by the real screen.
#include "console/edit_field.h"

namespace vemko {
void EditField(Console&, std::string& text, int&, int&, int) { text = "\x1b"; }
}  // namespace vemko
