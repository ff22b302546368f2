#include "cli/subcommands.h"
namespace vemko::cli {
int RunCheck(int, char**) { return 2; }
}
