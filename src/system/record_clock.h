// SPDX-License-Identifier: GPL-3.0-or-later
// The time a record or a result is stamped with: now, or the time that
// SOURCE_DATE_EPOCH gives (seconds since 1970), so that a run can be made
// again to the byte.
#pragma once

#include <ctime>

namespace vemko {

std::time_t RecordClock();

}  // namespace vemko
