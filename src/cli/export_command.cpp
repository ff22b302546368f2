#include "cli/subcommands.h"
namespace vemko::cli {
int RunExport(int, char**) { return 2; }
}
