// The program's version, as `vemko --version` gives it.
#pragma once

#include <string_view>

namespace vemko {

std::string_view ProgramVersion();

}  // namespace vemko
