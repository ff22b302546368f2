// Stub: replaced by the real screen.
#include "ranking/report.h"

namespace vemko {
void WriteIdentificationReport(App&, int, int) {}
}  // namespace vemko
