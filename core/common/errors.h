#pragma once
// The one exception type for file-system failures inside an action. It carries
// the host's or the system's display text; the action decides whether it stops.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace halvorn {

class FileSystemError : public std::runtime_error {
public:
    explicit FileSystemError(const std::string& message) : std::runtime_error(message) {}
};

// The failure lies with the source (a file gone, unreadable or changed since
// the scan), not with the package being written.
class SourceReadError : public FileSystemError {
public:
    using FileSystemError::FileSystemError;
};

// The person running the action asked it to stop (a signal, a closed window):
// it ends where it is, and its package says it is incomplete.
class ActionStopped : public std::runtime_error {
public:
    explicit ActionStopped(const std::string& reason) : std::runtime_error(reason) {}
};

// Asked between steps: nothing while the action may go on, else why it must stop.
using StopRequest = std::function<std::optional<std::string>()>;

}  // namespace halvorn
