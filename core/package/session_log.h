#pragma once
// Session log lines: "[HH:MM:SS] message" in local time, except the two opening
// lines, which always carry the same fixed stamp.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace halvorn {

inline constexpr std::string_view kOpeningLogStamp = "[00:31:36]";

// "[00:31:36] " + message.
std::string openingLogLine(std::string_view message);

// "[" + local time of day (24-hour, with seconds) + "] " + message.
std::string stampedLogLine(std::string_view message,
                           std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// The content of logs/session_log.txt: the log as it stood when the action
// started, then the action's own messages unstamped; no final line feed.
std::string packageSessionLogText(const std::vector<std::string>& sessionLog,
                                  const std::vector<std::string>& actionMessages);

}  // namespace halvorn
