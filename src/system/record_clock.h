// SPDX-License-Identifier: GPL-3.0-or-later
// The time a record or a result is stamped with: now, or the time that
// SOURCE_DATE_EPOCH gives (seconds since 1970), so that a run can be made
// again to the byte.
#pragma once

#include <ctime>
#include <string>

namespace vemko {

std::time_t RecordClock();

// The local time in strftime's `format`, then the zone's offset from UTC as
// +HHMM, or +HH:MM with `zone_colon`.
std::string LocalTimeWithZone(std::time_t when, const char* format, bool zone_colon);

}  // namespace vemko
