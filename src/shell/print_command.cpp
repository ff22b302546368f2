// Stub: replaced by the real screen.
#include "shell/command_parts.h"

namespace vemko {
void TypeToPrinter(App&, const std::string&) {}
}  // namespace vemko
