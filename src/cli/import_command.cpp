#include "cli/subcommands.h"
namespace vemko::cli {
int RunImport(int, char**) { return 2; }
}
