// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/record_clock.h"

#include <cerrno>
#include <cstdlib>

namespace vemko {

std::time_t RecordClock() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    errno = 0;
    long long seconds = std::strtoll(epoch, &end, 10);
    if (errno == 0 && *end == '\0' && seconds >= 0) return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

}  // namespace vemko
