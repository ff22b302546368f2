// Stub: replaced by the real screen.
#include "shell/command_parts.h"
#include "shell/outside_commands.h"

namespace vemko {
void SortCommand(App&, const std::string&, const std::string&, bool) {}
void CopyCommand(App&, const std::string&, const std::string&, const std::string&) {}
bool SortLess(std::string_view a, std::string_view b) { return a < b; }
void SortLines(std::vector<std::string>&, bool) {}
}  // namespace vemko
