// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include <cstdio>

#include "cli/init_command.h"
#include "cli/subcommands.h"

namespace vemko {
namespace {

// A row whose function is null is still listed and found by name; RunSubcommand is what refuses
// it.
constexpr Subcommand kSubcommands[] = {
    {"identify", "[--format text|csv|json|record|hl7|fhir] [--top K|all] INPUT...",
     "rank the bacteria for sample profiles (protocol files, CSV)", cli::RunIdentify},
    {"check", "[--format text|json] [--strict]", "check how well the tests tell the bacteria apart",
     cli::RunCheck},
    {"export", "[--output FILE] [--codes FILE]", "write the database as CSV (UTF-8)", cli::RunExport},
    {"import", "--data NEWDIR [--codes FILE] FILE.csv", "make a new database from such a CSV", cli::RunImport},
    {"init", "DIR", "make DIR a new database: a copy of the bundled sample", RunInit},
};

}  // namespace

std::span<const Subcommand> Subcommands() { return kSubcommands; }

// Compares the whole name, case included, so "Check" or a shortened "ident" finds nothing and
// gives null. The pointer leads into the static table and stays valid for the whole run.
const Subcommand* FindSubcommand(std::string_view name) {
  for (const auto& c : kSubcommands)
    if (name == c.name) return &c;
  return nullptr;
}

int RunSubcommand(const Subcommand& command, int argc, char** argv) {
  // Tested before the call, since calling through a null function pointer is undefined.
  if (!command.run) {
    std::fprintf(stderr, "vemko: the command '%s' is not part of this build\n", command.name);
    return kExitUsage;
  }
  return command.run(argc, argv);
}

}  // namespace vemko
