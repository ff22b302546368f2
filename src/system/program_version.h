// SPDX-License-Identifier: GPL-3.0-or-later
// The program's version, as `vemko --version` gives it.
#pragma once

#include <string_view>

namespace vemko {

std::string_view ProgramVersion();

// The lines after the version in `--version`: the licence, as GNU programs say it.
inline constexpr char kLicenceText[] =
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace vemko
