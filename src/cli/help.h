// SPDX-License-Identifier: GPL-3.0-or-later
// The help text of vemko: usage, commands, keys, environment, files and
// exit statuses.
#pragma once

#include <string>

namespace vemko {

// The first line of the help, also shown after a usage error.
inline constexpr char kVemkoUsage[] =
    "usage: vemko [--data DIR] [--help] [--version]\n"
    "       vemko COMMAND [ARGUMENT...]\n"
    "       (options of a command: vemko COMMAND --help, or vemko help COMMAND)\n";

std::string VemkoHelp();

}  // namespace vemko
