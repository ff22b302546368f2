// Stub: replaced by the real screen.
#include "shell/command_parts.h"

namespace vemko {
void RunViewer(App&, const std::string&) {}
void RunEditor(App&, const std::string&) {}
}  // namespace vemko
