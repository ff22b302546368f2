// Finding a file of the data directory without regard to letter case.
#pragma once

#include <string>
#include <string_view>

namespace vemko {

// The path of an existing entry whose name equals `name` in any letter case
// (the exact spelling first), else `name` itself, so new files get the
// spelling the program gives.
std::string DataPath(std::string_view name);

}  // namespace vemko
