// SPDX-License-Identifier: GPL-3.0-or-later
// The options of a subcommand: "--name VALUE", "--name=VALUE", flags, and
// the other arguments in order ("-" among them: standard input).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace vemko::cli {

// Exit statuses of every subcommand.
inline constexpr int kOk = kExitOk;
inline constexpr int kRefused = kExitRefused;  // some input was refused
inline constexpr int kUsage = kExitUsage;      // a usage error, or a database that cannot be read

struct OptionNames {
  std::set<std::string> with_value;  // e.g. "--data"
  std::set<std::string> flags;       // e.g. "--strict"
};

struct Options {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::vector<std::string> arguments;
  std::string error;  // empty when the command line was understood

  bool Has(const std::string& flag) const { return flags.count(flag) > 0; }
  std::string Value(const std::string& name, const std::string& fallback = {}) const {
    auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
  }
};

// argv[0] is the subcommand's name. "--help" is always a flag; "--"
// ends the options.
Options ParseOptions(int argc, char** argv, const OptionNames& known);

// A whole number from min to max, for --top and --jobs.
bool ParseCount(const std::string& text, long min, long max, long* out);

// Prints "vemko NAME: MESSAGE" and TryHelpLine to standard error; returns
// kUsage.
int UsageError(const std::string& command, const std::string& message);
// "Try 'vemko NAME --help'." and a line end ("vemko --help" without a name).
std::string TryHelpLine(const std::string& command);

}  // namespace vemko::cli
