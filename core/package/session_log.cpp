/*
 * Builds log text in memory and returns it, writing no file itself. Lines stamped earlier are
 * passed in finished, and the package text merely strings them together ahead of the action's
 * messages.
 */
#include "core/package/session_log.h"

#include <cstdio>
#include <ctime>

namespace halvorn {

std::string openingLogLine(std::string_view message) {
    std::string line(kOpeningLogStamp);
    line += ' ';
    line += message;
    return line;
}

std::string stampedLogLine(std::string_view message, std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // "[23:59:59] " takes 11 characters and a terminator, so 16 bytes leave room.
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", local.tm_hour, local.tm_min, local.tm_sec);
    std::string line(stamp);
    line += message;
    return line;
}

std::string packageSessionLogText(const std::vector<std::string>& sessionLog,
                                  const std::vector<std::string>& actionMessages) {
    std::string text;
    bool first = true;
    for (const auto* lines : {&sessionLog, &actionMessages}) {
        // A flag, not text.empty(), decides the separator, so an empty first line still gets its
        // line feed.
        for (const auto& line : *lines) {
            if (!first) text += '\n';
            text += line;
            first = false;
        }
    }
    return text;
}

}  // namespace halvorn
