// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommands of vemko that work without a terminal: a table of names,
// each with its one-line summary for the help text and its function.
#pragma once

#include <span>
#include <string_view>

namespace vemko {

struct Subcommand {
  const char* name;
  const char* arguments;  // as the help text shows them after the name
  const char* summary;
  // Takes argv[0] = the name; returns the exit status. Null: not in this build.
  int (*run)(int argc, char** argv);
};

std::span<const Subcommand> Subcommands();
const Subcommand* FindSubcommand(std::string_view name);

// Runs a subcommand; one that is not in this build is refused (2).
int RunSubcommand(const Subcommand& command, int argc, char** argv);

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0, kExitRefused = 1, kExitUsage = 2;

}  // namespace vemko
