// Stub: replaced by the real screen.
#include "ranking/rank.h"

namespace vemko {
void RankBacteria(App&, int& count) { count = 1; }
int Similarity(std::string_view, std::string_view) { return 0; }
}  // namespace vemko
