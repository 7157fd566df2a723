#pragma once
// The session log lines of a source load, in the current language: the two
// opening lines of a fresh log, and the messages a load adds (source selected,
// files discovered, one classification per file, the scan summary). Messages
// come back unstamped; the caller stamps them as it adds them.

#include <string>
#include <string_view>
#include <vector>

#include "core/intake/records.h"

namespace halvorn {

// "[00:31:36] " + the texts of log.ready and log.readOnly.
std::vector<std::string> openingLogLines(std::string_view language);

// "Source selected: folder|image|mock disk {label}" by the descriptor's kind.
std::string sourceSelectedMessage(std::string_view language, const SourceDescriptor& source);

std::string filesDiscoveredMessage(std::string_view language, std::size_t count);

// One line per file, in list order.
std::vector<std::string> fileClassificationMessages(std::string_view language, const std::vector<ScannedFile>& files);

// The counts line, then the deep-scan note when a .T-number All Data file is listed.
std::vector<std::string> scanSummaryMessages(std::string_view language, const std::vector<ScannedFile>& files);

// Everything a completed load adds, in the order of its kind: a folder gets the
// scan summary, an image and the mock disk do not.
std::vector<std::string> sourceLoadMessages(std::string_view language, const SourceDescriptor& source,
                                            const std::vector<ScannedFile>& files);

}  // namespace halvorn
