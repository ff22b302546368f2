// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/record_clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vemko {

// Supplies time stamps: RecordClock picks the moment, and LocalTimeWithZone writes a moment out in
// local time.
std::time_t RecordClock() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    errno = 0;
    long long seconds = std::strtoll(epoch, &end, 10);
    // Text after the number, as in "12x", or a negative number falls back to the clock.
    if (errno == 0 && *end == '\0' && seconds >= 0) return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

std::string LocalTimeWithZone(std::time_t when, const char* format, bool zone_colon) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  size_t n = std::strftime(text, sizeof text, format, &local);
  long offset = local.tm_gmtoff / 60;
  const char sign = offset < 0 ? '-' : '+';
  // The sign is printed apart, so both parts must be positive: -12600 seconds is -210 minutes,
  // printed -0330.
  if (offset < 0) offset = -offset;
  std::snprintf(text + n, sizeof text - n, zone_colon ? "%c%02ld:%02ld" : "%c%02ld%02ld", sign, offset / 60,
                offset % 60);
  return text;
}

}  // namespace vemko
