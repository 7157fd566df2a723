/*
 * Turns a millisecond count into UTC date text, and local calendar fields into such a count.
 * Formatting splits the count into whole days and a remainder within the day, then works out the
 * date and the clock time separately. Only the local conversion consults the C library's time zone
 * data.
 */
#include "core/common/iso_time.h"

#include <cstdio>
#include <ctime>

namespace halvorn {

namespace {

// Howard Hinnant's days-to-civil conversion: exact for every day of the
// proleptic Gregorian calendar, and free of the C library's shared state.
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Moves day 0 from 1970-01-01 to 0000-03-01, so a leap day ends its counted year. January and
    // February then belong to the next civil year, hence the 1 added for month <= 2.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Division truncates toward zero, so an inexact negative quotient is lowered by one: -1 ms
    // gives day -1 and 86399999 ms of that day, printed as 1969-12-31T23:59:59.999Z.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::string isoUtcFromMillis(std::int64_t millis) {
    const std::int64_t days = floorDiv(millis, 86400000);
    const std::int64_t msOfDay = millis - days * 86400000;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, year, month, day);
    const auto hour = static_cast<int>(msOfDay / 3600000);
    const auto minute = static_cast<int>(msOfDay / 60000 % 60);
    const auto second = static_cast<int>(msOfDay / 1000 % 60);
    const auto ms = static_cast<int>(msOfDay % 1000);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(year), month,
                  day, hour, minute, second, ms);
    return buffer;
}

std::int64_t millisFromLocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&fields);
    return static_cast<std::int64_t>(seconds) * 1000;
}

}  // namespace halvorn
