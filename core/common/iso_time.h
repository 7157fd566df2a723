#pragma once
// Times as they appear inside files: ISO-8601 UTC with milliseconds.

#include <cstdint>
#include <string>

namespace halvorn {

// Milliseconds since 1970-01-01 UTC (negative for earlier times) as
// "2026-05-16T22:30:00.000Z".
std::string isoUtcFromMillis(std::int64_t millis);

// The local wall-clock time given by its fields, as milliseconds since the epoch,
// using the machine's time zone (daylight saving decided by the zone).
std::int64_t millisFromLocalTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace halvorn
