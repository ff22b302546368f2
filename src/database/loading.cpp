// Stub: replaced by the real screen.
#include "database/loading.h"

namespace vemko {
void LoadProfiles(App&) {}
void LoadNames(App&, NameForm) {}
void LoadTests(App&) {}
int FindBacteriumNumber(App&, std::string_view) { return 0; }
int NextBacteriumNumber(App&) { return 1; }
std::string EncyclopediaFileName(int n) { return std::to_string(n) + ".bak"; }
}  // namespace vemko
