// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommands that work without a terminal: each takes its arguments
// (argv[0] its own name) and returns the exit status: 0 success, 1 some
// input refused, 2 a usage error or a database that cannot be read.
#pragma once

namespace vemko::cli {

int RunIdentify(int argc, char** argv);
int RunCheck(int argc, char** argv);
int RunExport(int argc, char** argv);
int RunImport(int argc, char** argv);

}  // namespace vemko::cli
